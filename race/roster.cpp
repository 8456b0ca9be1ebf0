/*
 * Holds the fixed table of robot riders and turns its rows into a race line-up. The shuffle fills
 * an index array owned by the caller, picks take table indices from it, and the identity function
 * expands an index into names and texture names. Shuffle and pick only swap entries, so the array
 * stays a permutation of the table, and picks for rising r from 0 repeat no rider until the roster
 * wraps. The model alias lookup stands apart: identities carry the table's own model name.
 */
#include "race/roster.h"

#include "engine/rng.h"

#include <cstdio>
#include <cstring>

// number, personality, bike, then the variants of riding gear, helmet, bike
// graphics and wheels (0: the default texture).
const RosterRider kRobotRoster[kRosterRiders] = {
    {20, "vexa", "kx125", 1, 1, 0, 0},
    {21, "vexa", "kx125", 2, 2, 0, 0},
    {22, "vexa", "kx125", 3, 3, 0, 0},
    {23, "vexa", "kx125", 1, 0, 1, 1},
    {24, "vexa", "kx125", 1, 0, 0, 0},
    {25, "vexa", "yz125", 2, 1, 0, 0},
    {26, "vexa", "yz125", 3, 2, 0, 0},
    {27, "vexa", "yz125", 1, 2, 1, 1},
    {28, "vexa", "yz125", 1, 3, 0, 0},
    {29, "vexa", "yz125", 2, 1, 0, 0},
    {30, "vexa", "cr125", 3, 0, 0, 0},
    {31, "vexa", "cr125", 1, 1, 1, 1},
    {32, "vexa", "cr125", 1, 2, 0, 0},
    {33, "vexa", "cr125", 2, 3, 0, 0},
    {34, "vexa", "cr125", 3, 1, 0, 0},
    {35, "vexa", "rm125", 1, 0, 1, 1},
    {36, "vexa", "rm125", 1, 1, 0, 0},
    {37, "vexa", "rm125", 2, 2, 0, 0},
    {38, "vexa", "rm125", 3, 3, 0, 0},
    {39, "vexa", "rm125", 0, 1, 0, 0},
    {40, "tolo", "crf250", 1, 1, 0, 0},
    {41, "tolo", "crf250", 2, 2, 0, 0},
    {42, "tolo", "crf250", 3, 3, 0, 0},
    {43, "tolo", "crf250", 0, 0, 0, 0},
    {44, "tolo", "crf250", 1, 2, 0, 0},
    {45, "tolo", "kx250f", 2, 3, 0, 0},
    {46, "tolo", "kx250f", 3, 1, 0, 0},
    {47, "tolo", "kx250f", 0, 1, 0, 0},
    {48, "tolo", "kx250f", 1, 3, 0, 0},
    {49, "tolo", "kx250f", 2, 1, 0, 0},
    {50, "tolo", "rmz250", 3, 2, 0, 0},
    {51, "tolo", "rmz250", 0, 0, 0, 0},
    {52, "tolo", "rmz250", 1, 1, 0, 0},
    {53, "tolo", "rmz250", 2, 2, 0, 0},
    {54, "tolo", "yz250f", 3, 3, 0, 0},
    {55, "tolo", "yz250f", 0, 1, 0, 0},
    {56, "tolo", "yz250f", 1, 2, 0, 0},
    {57, "tolo", "yz250f", 2, 3, 0, 0},
    {58, "tolo", "yz250f", 3, 1, 0, 0},
    {59, "tolo", "yz250f_se(2006)", 0, 0, 0, 0},
    {60, "vexa", "crf250", 1, 3, 0, 0},
    {61, "vexa", "crf250", 2, 1, 0, 0},
    {62, "vexa", "crf250", 3, 2, 0, 0},
    {63, "vexa", "crf250", 0, 1, 0, 0},
    {64, "vexa", "crf250", 1, 1, 0, 0},
    {65, "vexa", "kx250f", 2, 2, 0, 0},
    {66, "vexa", "kx250f", 3, 3, 0, 0},
    {67, "vexa", "kx250f", 0, 0, 0, 0},
    {68, "vexa", "kx250f", 1, 2, 0, 0},
    {69, "vexa", "kx250f", 2, 3, 0, 0},
    {70, "vexa", "rmz250", 3, 1, 0, 0},
    {71, "vexa", "rmz250", 0, 1, 0, 0},
    {72, "vexa", "rmz250", 1, 3, 0, 0},
    {73, "vexa", "rmz250", 2, 1, 0, 0},
    {74, "vexa", "rmz250", 3, 2, 0, 0},
    {75, "vexa", "yz250f", 0, 0, 0, 0},
    {76, "vexa", "yz250f", 1, 1, 0, 0},
    {77, "vexa", "yz250f", 2, 2, 0, 0},
    {78, "vexa", "yz250f", 3, 3, 0, 0},
    {79, "vexa", "yz250f_se(2006)", 0, 0, 0, 0},
    {80, "quen", "crf250", 1, 1, 1, 1},
    {81, "quen", "crf250", 2, 2, 2, 2},
    {82, "quen", "crf250", 1, 1, 1, 1},
    {83, "quen", "crf250", 2, 2, 2, 2},
    {84, "quen", "crf250", 1, 1, 1, 1},
    {85, "quen", "kx250f", 2, 2, 2, 2},
    {86, "quen", "kx250f", 1, 1, 1, 1},
    {87, "quen", "kx250f", 2, 2, 2, 2},
    {88, "quen", "kx250f", 1, 1, 1, 1},
    {89, "quen", "kx250f", 2, 2, 2, 2},
    {90, "quen", "yz250f", 1, 1, 1, 1},
    {91, "quen", "yz250f", 2, 2, 2, 2},
    {92, "quen", "yz250f", 1, 1, 1, 1},
    {93, "quen", "yz250f", 2, 2, 2, 2},
    {94, "quen", "yz250f", 1, 1, 1, 1},
    {95, "quen", "rmz250", 2, 2, 2, 2},
    {96, "quen", "rmz250", 1, 1, 1, 1},
    {97, "quen", "rmz250", 2, 2, 2, 2},
    {98, "quen", "rmz250", 1, 1, 1, 1},
    {99, "quen", "rmz250", 2, 2, 2, 2},
};

namespace {

struct ModelAlias {
    const char* name;
    const char* model;
};

constexpr ModelAlias kModelAliases[] = {
    {"crf250", "crf250(2008)"},
    {"kx250f", "kx250f(2008)"},
    {"rmz250", "rmz250(2008)"},
    {"yz250f", "yz250f(2008)"},
};

// The buffer must hold kIdentityTextureChars characters. Stem "crf250" with k = 2 gives
// "@crf250-alt2.png"; k = 0 leaves an empty name, which stands for the default texture.
void variant_name(char* out, const char* stem, int k) {
    if (k > 0)
        std::snprintf(out, kIdentityTextureChars, "@%s-alt%d.png", stem, k);
    else
        out[0] = 0;
}

// The two class kinds match by substring, so "yz250f_se(2006)" also counts as a 250. A numbered
// kind carries the rider number as its offset: kSlotNumberedRobot + 43 fits rider 43 alone, since
// the table's numbers are unique.
bool rider_fits(const RosterRider& r, RiderSlotKind kind) {
    if (kind == kSlotRobot125) return std::strstr(r.model, "125") != nullptr;
    if (kind == kSlotRobot250) return std::strstr(r.model, "250") != nullptr;
    // The roster's number texts are the decimal forms of its numbers.
    return kind >= kSlotNumberedRobot && kind - kSlotNumberedRobot == r.number;
}

}  // namespace

const char* race_model_alias(const char* model) {
    if (!model) return model;
    // Whole names are compared, so the 125 models and "yz250f_se(2006)" come back unchanged, as
    // the caller's own pointer.
    for (const ModelAlias& a : kModelAliases)
        if (std::strcmp(a.name, model) == 0) return a.model;
    return model;
}

void race_roster_identity(int rider, RiderIdentity* out) {
    // The argument is a table index from 0 to 79, not a race number: index 0 is rider 20.
    const RosterRider& r = kRobotRoster[rider];
    std::snprintf(out->model, sizeof out->model, "%s", r.model);
    std::snprintf(out->number, sizeof out->number, "%d", r.number);
    variant_name(out->rider_texture, "rider_body", r.gear);
    variant_name(out->helmet_texture, "rider_head", r.helmet);
    variant_name(out->bike_texture, r.model, r.bike);
    variant_name(out->wheel_texture, "wheels", r.wheels);
}

void race_roster_shuffle(int order[kRosterRiders]) {
    for (int i = 0; i < kRosterRiders; i++) order[i] = i;
    for (int i = kRosterRiders - 1; i >= 1; i--) {
        // j stays below i, so each step moves an entry and no rider ends up at its own index. At i
        // = 1 the result can only be 0, but the draw is still made, which keeps the number of
        // draws fixed at 79.
        int j = int((rng_next() >> 16) % uint32_t(i));
        int t = order[i];
        order[i] = order[j];
        order[j] = t;
    }
}

// The double remainder also brings a negative r into range: 83 becomes 3 and -1 becomes 79.
int race_roster_pick(int order[kRosterRiders], int r, RiderSlotKind kind) {
    // A race may hold more robots than the roster has riders: they come round again.
    int at = ((r % kRosterRiders) + kRosterRiders) % kRosterRiders;
    if (kind == kSlotRobot125 || kind == kSlotRobot250 || kind >= kSlotNumberedRobot) {
        // Stopping above the wanted place leaves the riders already given out at lower places
        // untouched. The rider at the place itself isn't tested; it is simply kept when the search
        // finds nobody.
        for (int k = kRosterRiders - 1; k > at; k--) {
            if (!rider_fits(kRobotRoster[order[k]], kind)) continue;
            // A swap rather than an overwrite keeps the displaced rider available: with at = 2 and
            // a fit at k = 77, the rider from place 2 can still be picked later from place 77.
            int t = order[k];
            order[k] = order[at];
            order[at] = t;
            break;
        }
    }
    return order[at];
}
