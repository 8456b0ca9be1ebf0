#include "race/standings.h"

#include "ai/ai_hooks.h"
#include "bike/rider_progress.h"

StandingsEntry g_standings[kRiderSlots];
int g_standings_count = 0;

Bike* race_standings_bike(int row) {
    if (row < 0 || row >= g_standings_count || row >= kRiderSlots) return nullptr;
    int slot = g_standings[row].slot;
    return slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
}

// The rows are not built yet: the standings stay as race reset left them.
void race_update_standings() {}

void race_standings_hooks_install() {
    g_ai_race_hooks.leader_gates_passed = [] {
        if (g_standings_count <= 0) return -1;
        const Bike* leader = race_standings_bike(0);
        return leader ? race_gates_passed(leader) : g_standings[0].gates;
    };
    g_ai_race_hooks.update_standings = race_update_standings;
}
