#pragma once
// The robot roster: the 80 built-in robot riders, numbers "20" to "99", each
// with its personality, bike and graphics; the order race reset draws them in,
// shuffled by the race's random generator; and the bike model aliases.
#include "race/lineup.h"
#include "race/rider_identity.h"

constexpr int kRosterRiders = 80;

struct RosterRider {
    int number;               // 20..99
    const char* personality;  // "vexa", "tolo" or "quen"
    const char* model;        // bike model name, before its alias
    // Variant K (1..3) of each graphics texture; 0 for the default texture.
    int gear, helmet, bike, wheels;
};

extern const RosterRider kRobotRoster[kRosterRiders];

// The model a bike model name stands for ("crf250" is "crf250(2008)"), else the name itself.
const char* race_model_alias(const char* model);

// The identity of a roster rider: "@rider_body-altK.png", "@rider_head-altK.png",
// "@<model>-altK.png", "@wheels-altK.png" for the variants it has.
void race_roster_identity(int rider, RiderIdentity* out);

// The roster in a fresh order: order[i] = i shuffled from the end with 79
// draws of the race's random generator (seeded by the caller), each
// j = (draw >> 16) mod i.
void race_roster_shuffle(int order[kRosterRiders]);

// The roster rider for the r-th robot of a race (r counts from 0; past the
// 80th the roster wraps) of the given kind: kSlotRobot takes order[r]; the
// kinds for a "125" or "250" bike and a rider number first look for such a
// rider from the end of the order down to r + 1 and swap it into place r.
// Without one the rider at r rides whatever bike it has.
int race_roster_pick(int order[kRosterRiders], int r, RiderSlotKind kind);
