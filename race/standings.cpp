#include "race/standings.h"

#include "ai/ai_hooks.h"
#include "bike/rider_progress.h"
#include "engine/util_sort.h"

StandingsEntry g_standings[kRiderSlots];
int g_standings_count = 0;
int g_results_final = 0;

int race_cmp_standing(const void* a, const void* b) {
    const auto* x = static_cast<const StandingsEntry*>(a);
    const auto* y = static_cast<const StandingsEntry*>(b);
    if (x->gates != y->gates) return x->gates > y->gates ? -1 : 1;
    if (x->last_tick != y->last_tick) return x->last_tick < y->last_tick ? -1 : 1;
    return x->slot < y->slot ? -1 : (x->slot > y->slot ? 1 : 0);
}

void race_update_standings() {
    if (g_results_final) return;
    int n = 0;
    for (int s = 0; s < kRiderSlots; s++) {
        const Bike* b = g_race.bikes[s];
        if (!b) continue;
        int gates = race_gates_passed(b);
        g_standings[n++] = {s, gates, gates > 0 ? race_get_gate_time(b, gates - 1) : 0};
    }
    g_standings_count = n;
    util_heapsort(g_standings, size_t(n), sizeof(StandingsEntry), race_cmp_standing);
}

Bike* race_standings_bike(int row) {
    if (row < 0 || row >= g_standings_count || row >= kRiderSlots) return nullptr;
    int slot = g_standings[row].slot;
    return slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
}

void race_standings_hooks_install() {
    g_ai_race_hooks.leader_gates_passed = [] {
        if (g_standings_count <= 0) return -1;
        const Bike* leader = race_standings_bike(0);
        return leader ? race_gates_passed(leader) : g_standings[0].gates;
    };
    g_ai_race_hooks.update_standings = race_update_standings;
    g_ai_race_hooks.standings_bike = race_standings_bike;
}
