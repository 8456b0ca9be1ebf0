#include "tools/series_default.h"

#include <string>
#include <vector>

namespace {

// Points by finishing position (events) and by round rank (championship):
// the usual motocross scale over the first 20 places.
constexpr int kPoints[40] = {25, 22, 20, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
constexpr int kNoPoints[40] = {};

struct Event {
    const char* name;
    int minutes, laps;
    bool closes_round;
};

// Two motos make round 1, a timed final makes round 2.
constexpr Event kEvents[] = {
    {"Round 1 - Moto 1", 0, 2, false},
    {"Round 1 - Moto 2", 0, 2, true},
    {"Round 2 - Final", 6, 1, true},
};

// Roster numbers of the opponents.
constexpr int kOpponents[] = {20, 27, 33, 41, 48, 55, 62, 71, 88};

std::string row(const int (&values)[40]) {
    std::string s;
    for (int i = 0; i < 40; i++) s += std::to_string(values[i]) + (i % 20 == 19 ? "\n" : " ");
    return s;
}

}  // namespace

std::string series_default_text() {
    std::string s = "\"Rabbit Hill Cup\"\n";
    s += std::to_string(sizeof kOpponents / sizeof kOpponents[0]) + " Amateur\n";
    for (int n : kOpponents) s += std::to_string(n) + " ";
    s += "\n" + std::to_string(sizeof kEvents / sizeof kEvents[0]) + "\n";
    for (const Event& e : kEvents) {
        s += "\n\"" + std::string(e.name) + "\" rabbithill " + std::to_string(e.minutes) + " " + std::to_string(e.laps) + "\n";
        s += row(kPoints);
        s += row(e.closes_round ? kPoints : kNoPoints);
    }
    return s;
}

void series_default_write(DataSet* set) { data_add_member(set, "rabbithill_cup.series", series_default_text()); }
