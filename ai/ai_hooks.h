#pragma once
// What the gate bookkeeping needs from race control above it: the live
// standings. Race control sets the entries at start-up (race_world_create);
// unset, there are no standings and nothing is rebuilt.
#include "engine/hook.h"

struct Bike;

inline int ai_no_standings_leader() { return -1; }
inline Bike* ai_no_standings_bike(int) { return nullptr; }

struct AiRaceHooks {
    // Gates passed by the leader of the live standings; -1 with no standings.
    Hook<int()> leader_gates_passed{ai_no_standings_leader};
    // Rebuilds the live standings; called after every gate a bike passes.
    Hook<void()> update_standings;
    // The bike of a row of the live standings (0 the leader); NULL past the last row.
    Hook<Bike*(int)> standings_bike{ai_no_standings_bike};
};

extern AiRaceHooks g_ai_race_hooks;
