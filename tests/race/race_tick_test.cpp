// The race tick: its steps in order, the starting gates falling, the online
// false start, and races that replay bit for bit.
#include "race_fixture.h"
#include "support/body_state.h"

#include "bike/bike_settings.h"
#include "engine/render_options.h"
#include "race/net_client.h"
#include "world/terrain_query.h"
#include "world/track_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace {

std::vector<std::string> g_calls;

int slot_of(const Bike* b) { return b->rider_slot; }
void note(const char* what, const Bike* b, int extra = -1) {
    std::string s = std::string(what) + " " + std::to_string(slot_of(b));
    if (extra >= 0) s += " " + std::to_string(extra);
    g_calls.push_back(s);
}

// Every operation of the tick recorded, then run as it would be.
void spy_on_the_tick() {
    RaceOps& op = g_race_ops;
    op.step_begun = [](int step) { g_calls.push_back("step " + std::to_string(step)); };
    op.remote_riders = [] { g_calls.push_back("remote riders"); };
    op.collide_none = [](Bike* b) {
        note("none", b);
        return bike_collide_none(b);
    };
    op.collide_world = [](Bike* b) {
        note("world", b);
        bike_collide_world(b);
    };
    op.collide_bikes = [](Bike* a, Bike* b, int online) {
        note("pair", a, slot_of(b));
        return bike_collide_bikes(a, b, online);
    };
    op.emit_roost = [](Bike* b, int fresh) { note("roost", b, fresh); };
    op.step_world = [](PhysWorld* w) {
        g_calls.push_back("world step");
        phys_world_step(w);
    };
    op.cut_ruts = [](Bike* b) { note("ruts", b); };
    op.drive_robot = [](Bike* b) { note("robot", b); };
    op.step_bike = [](Bike* b, int simulate) {
        note("force", b, simulate);
        bike_step(b, simulate);
    };
    op.gates_and_lines = [](Bike* b) { note("gates", b); };
    op.update_roost = [] { g_calls.push_back("roost update"); };
    op.record_frames = [] { g_calls.push_back("record"); };
    op.play_frames = [] { g_calls.push_back("play"); };
}

TEST_F(RaceWorld, ATickRunsItsStepsInOrder) {
    reset({kSlotRobot, kSlotLocalHuman, kSlotRobot});
    // Slot 2 replayed, slot 1 the fastest: it meets the others first.
    g_race.control_kind[2] = 1;
    bike_disable(g_race.bikes[2]);
    dBodySetLinearVel(g_race.bikes[1]->bodies[kBodyFrame], 4, 0, 0);
    g_race.tick = 7;  // roost starts at the bike 7 mod 3 = 1 of the three
    g_render.erode_strength = 10;
    spy_on_the_tick();
    race_tick();
    g_render.erode_strength = 0;
    const std::vector<std::string> expected = {
        "step 1", "step 2",
        "step 3", "world 0", "world 1", "none 2", "pair 1 0",
        "step 4", "roost 1 1", "roost 2 0", "roost 0 1",
        "step 5", "step 6", "world step", "step 7",
        "step 8", "ruts 0", "ruts 1",
        "step 9", "robot 0", "force 0 1", "gates 0", "force 1 1", "gates 1", "force 2 0", "gates 2",
        "step 10", "roost update", "step 11", "step 12", "step 13", "record", "step 14", "play", "step 15", "step 16",
    };
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(g_race.tick, 8);
}

// Orientation of a starting gate's statue for its fall state: the ground's
// orientation there, leaned back about its x axis by fall x 3 pi / 16.
void expect_gate_orientation(int gate, float fall) {
    const Statue* st = track_statue(g_race.start_gate_statue[gate]);
    float t[3][3];
    terrain_orient(t, st->x, st->z, st->angle);
    float a = fall * 3 * std::numbers::pi_v<float> / 16;
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(st->orientation[i][0], t[i][0], 1e-6);
        EXPECT_NEAR(st->orientation[i][1], t[i][1] * std::cos(a) - t[i][2] * std::sin(a), 1e-6);
        EXPECT_NEAR(st->orientation[i][2], t[i][1] * std::sin(a) + t[i][2] * std::cos(a), 1e-6);
    }
}

int g_touch_from, g_touch_to;

TEST_F(RaceWorld, AStartingGateOpensInSixteenTicksAndATouchHoldsIt) {
    reset({kSlotRobot});
    race_tick();
    EXPECT_EQ(g_race.start_gate_fall[0], 1.0f) << "closed until the drop";
    expect_gate_orientation(0, 1.0f);
    g_race.start_tick = g_race.tick;
    // Gate 1 is touched by a bike in three of the ticks after the drop.
    g_touch_from = g_race.tick + 3;
    g_touch_to = g_race.tick + 5;
    g_race_ops.collide_world = [](Bike* b) {
        bike_collide_world(b);
        if (g_race.tick >= g_touch_from && g_race.tick <= g_touch_to)
            track_statue(g_race.start_gate_statue[1])->last_contact_tick = g_race.tick;
    };
    race_tick();  // the tick of the drop itself
    EXPECT_EQ(g_race.start_gate_fall[0], 1.0f);
    for (int t = 1; t <= 19; t++) {
        race_tick();
        float open = std::fmax(0.0f, 1 - t / 16.0f);
        EXPECT_EQ(g_race.start_gate_fall[0], open) << t;
        int held = std::clamp(t - 2, 0, 3);  // the ticks of the touch
        EXPECT_EQ(g_race.start_gate_fall[1], std::fmax(0.0f, 1 - float(t - held) / 16)) << t;
        if (t == 8) expect_gate_orientation(0, 0.5f);
    }
    EXPECT_EQ(g_race.start_gate_fall[0], 0.0f);
    EXPECT_EQ(g_race.start_gate_fall[1], 0.0f);
    expect_gate_orientation(0, 0.0f);
}

TEST_F(RaceWorld, OnlineALocalRiderRollingBeforeTheDropIsHeldFifteenSecondsAfterIt) {
    for (int online : {0, 1}) {
        reset({kSlotLocalHuman});
        g_race_control.online = online;
        g_net.own_slot = 0;
        Bike* b = g_race.bikes[0];
        g_race.tick = g_race.start_tick - 256;  // 2 s before the drop
        bike_translate(b, 3.5, 0, 0);
        race_tick();
        EXPECT_EQ(g_race_control.false_start, online ? 15 * 128 + 256 : 0) << online;
        bike_set_throttle(b, 1);
        bike_set_clutch(b, 1);
        race_tick();
        EXPECT_EQ(g_race_control.false_start, online ? 15 * 128 + 255 : 0) << online;
        EXPECT_EQ(bike_get_throttle(b), online ? 0.0f : 1.0f) << online;
        EXPECT_EQ(bike_get_clutch(b), online ? 0.0f : 1.0f) << online;
    }
    g_race_control.online = 0;
    g_net.own_slot = kRiderSlots;
}

using State = std::vector<double>;

void snapshot(State* out) {
    for (const Bike* b : g_race.bikes) {
        if (!b) continue;
        append_body_states(b, out);
        out->push_back(b->engine_speed);
        out->push_back(b->gear);
    }
}

// Controls as a fixed function of the tick and the slot, once the gates are down.
void scripted_controls(int t) {
    for (int s = 0; s < kRiderSlots; s++) {
        Bike* b = g_race.bikes[s];
        if (!b) continue;
        float u = float(t) / 128 + 0.7f * float(s);
        if (t == 0) {
            bike_set_auto_shift(b, 1);
            bike_set_direct_steering(b, 0);
        }
        bike_set_throttle(b, t < 160 ? 0 : 0.85f + 0.15f * std::sin(u * 1.3f));
        bike_set_clutch(b, t < 150 ? 0 : 1);
        bike_set_steer(b, 0.03f * std::sin(u * 0.9f));
        bike_set_rear_brake(b, (t / 180) % 4 == 3 ? 0.7f : 0);
    }
}

std::vector<State> scripted_race(int ticks) {
    RaceWorld::reset({kSlotLocalHuman, kSlotRobot, kSlotRobot125, kSlotRobot}, 777);
    g_race.start_tick = 128;  // the gates drop after a second
    g_race_ops.drive_robot = [](Bike*) {};  // every bike rides the script
    std::vector<State> states;
    for (int t = 0; t < ticks; t++) {
        scripted_controls(t);
        race_tick();
        State s;
        snapshot(&s);
        states.push_back(std::move(s));
    }
    return states;
}

TEST_F(RaceWorld, RacesResetAtTheSameTickReplayBitForBitAfterOtherRaces) {
    const int ticks = 5 * 128;
    std::vector<State> first = scripted_race(ticks);
    // Another race in between: other riders, another seed, ridden for a while.
    reset(std::vector<RiderSlotKind>(6, kSlotRobot250), 99);
    for (int t = 0; t < 200; t++) {
        scripted_controls(t + 300);
        race_tick();
    }
    std::vector<State> second = scripted_race(ticks);
    ASSERT_EQ(first.size(), second.size());
    for (int t = 0; t < ticks; t++) {
        ASSERT_EQ(first[size_t(t)].size(), second[size_t(t)].size());
        ASSERT_EQ(std::memcmp(first[size_t(t)].data(), second[size_t(t)].data(), first[size_t(t)].size() * sizeof(double)), 0)
            << "tick " << t;
    }
    // The riders went somewhere and stayed finite.
    const State& last = first.back();
    for (double v : last) ASSERT_TRUE(std::isfinite(v));
    const size_t per_bike = last.size() / 4;
    for (size_t at = 0; at < last.size(); at += per_bike)
        EXPECT_GT(std::hypot(last[at] - first.front()[at], last[at + 2] - first.front()[at + 2]), 30) << "rode off";
}

}  // namespace
