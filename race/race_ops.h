#pragma once
// What the race tick calls, one entry each, in the order of its steps. Every
// entry runs the real operation unless a test or a benchmark sets its own
// (a recording spy, a timer); setting NULL brings the real one back and
// `g_race_ops = RaceOps{}` all of them.
#include "ai/gates_and_lines.h"
#include "ai/robot.h"
#include "bike/bike_collide.h"
#include "bike/bike_step.h"
#include "bike/roost.h"
#include "engine/hook.h"
#include "race/demo.h"
#include "race/net_client.h"

// The steps of one tick, as the step observer numbers them.
enum RaceTickStep {
    kTickRemoteRiders = 1,  // online: remote riders brought up to date
    kTickTimeTrialLaps,     // time trial: laps before the tick
    kTickCollisions,
    kTickRoost,
    kTickSaveVelocities,    // online
    kTickWorldStep,
    kTickRestoreVelocities, // online
    kTickRuts,
    kTickRiders,            // auto pilot, false start, force step, gates and lines
    kTickRoostUpdate,
    kTickStartingGates,
    kTickCounter,
    kTickRecord,
    kTickPlayback,
    kTickTimeTrial,
    kTickDone,              // after the last step
};

struct RaceOps {
    // Called as each step begins, and with kTickDone at the end (no default).
    Hook<void(int step)> step_begun;

    Hook<void()> remote_riders{net_remote_riders_step};
    Hook<int(Bike*)> collide_none{bike_collide_none};
    Hook<void(Bike*)> collide_world{bike_collide_world};
    Hook<int(Bike*, Bike*, int)> collide_bikes{bike_collide_bikes};
    Hook<void(Bike*, int)> emit_roost{roost_emit};
    Hook<void(PhysWorld*)> step_world{phys_world_step};  // the world step, then the contacts emptied
    Hook<void(Bike*)> cut_ruts{rut_apply};
    Hook<void(Bike*)> drive_robot{ai_control_tick};
    Hook<void(Bike*, int)> step_bike{bike_step};
    Hook<void(Bike*)> gates_and_lines{ai_gates_and_lines_step};
    Hook<void()> update_roost{roost_update};
    Hook<void()> record_frames{demo_record_frames};
    Hook<void()> play_frames{demo_play_frames};
};

extern RaceOps g_race_ops;
