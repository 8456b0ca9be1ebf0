// The same scripted ride in two fresh worlds gives bit-identical bodies, tick
// for tick, also after an unrelated world came and went in between.
#include "ride_fixture.h"
#include "support/body_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using State = std::vector<double>;

// Appends to out without clearing it, so one State holds both bikes back to back. A float widened
// to double keeps its exact value, so storing doubles hides no difference between two rides.
void snapshot(const Bike* b, State* out) {
    append_body_states(b, out);
    out->push_back(b->engine_speed);
    out->push_back(b->crank_angle);
    out->push_back(b->gear);
    out->push_back(b->landing_factor);
    out->push_back(b->wheels[0].depth);
    out->push_back(b->wheels[1].depth);
}

// Controls as a fixed function of the tick: throttle waves, gentle steering,
// a shift now and then, braking and clutch pulls.
void controls(Bike* b, int t, float phase) {
    float s = float(t) / 128 + phase;
    bike_set_throttle(b, 0.5f + 0.5f * std::sin(s * 1.3f));
    bike_set_steer(b, 0.08f * std::sin(s * 0.7f));
    // Front brake on for ticks 600 to 799 of every 800, rear for 600 to 749 of every 750, clutch
    // pulled for 600 to 699 of every 700. The first cycles overlap, so all three act together.
    bike_set_front_brake(b, (t / 200) % 4 == 3 ? 0.8f : 0);
    bike_set_rear_brake(b, (t / 150) % 5 == 4 ? 1.0f : 0);
    bike_set_clutch(b, (t / 100) % 7 == 6 ? 0 : 1);
    bike_set_sit_dab(b, t < 128 ? 1 : 0);
    // Asks up on ticks 0 to 2 and down on 151 and 152 of every 300. The zeros in between re-arm
    // the shifter, which gives one gear per press.
    bike_shift(b, (t % 300) < 3 ? 1 : ((t % 300) > 150 && (t % 300) < 153 ? -1 : 0));
}

std::vector<State> scripted_ride(int ticks) {
    PhysWorld* w = phys_world_create();
    TestGround ground(2.0f, bumpy_ground(1.5f, 37));
    bike_ground_use(ground.get());
    BikeTestShapes shapes;
    // The race clock is global and counted up in the loop, so both rides must start it from the
    // same value.
    g_race.tick = 0;
    g_race.start_tick = 0;
    Bike* bikes[2] = {bike_create(w, "crf450(2013)", 0, "1", nullptr, nullptr, nullptr, nullptr),
                      bike_create(w, "kx125", 1, "2", nullptr, nullptr, nullptr, nullptr)};
    bike_set_direct_steering(bikes[0], 0);
    bike_set_arcade_physics(bikes[1], 1);
    bike_set_auto_shift(bikes[1], 1);
    for (int i = 0; i < 2; i++) {
        shapes.give(bikes[i]);
        bike_place_on_ground(bikes[i], 60 + 30.0f * i, 200, 0.3f * i);
    }
    std::vector<State> states;
    for (int t = 0; t < ticks; t++) {
        for (int i = 0; i < 2; i++) controls(bikes[i], t, 0.5f * i);
        for (Bike* b : bikes) bike_collide_world(b);
        phys_world_step(w);
        for (Bike* b : bikes) bike_step(b, 1);
        g_race.tick++;
        State s;
        for (Bike* b : bikes) snapshot(b, &s);
        states.push_back(std::move(s));
    }
    for (Bike* b : bikes) bike_free(b);
    phys_world_destroy(w);
    // ground is a local, so its use is ended before it goes out of scope.
    bike_ground_use(nullptr);
    return states;
}

// Something else that uses the library in between.
void unrelated_world() {
    PhysWorld* w = phys_world_create();
    Bike* b = bike_create(w, "rm125", 0, "9", nullptr, nullptr, nullptr, nullptr);
    bike_translate(b, 3, 40, 7);
    for (int i = 0; i < 50; i++) {
        bike_step(b, 1);
        phys_world_step(w);
    }
    bike_free(b);
    phys_world_destroy(w);
}

TEST(Determinism, ScriptedRidesAreBitIdenticalTickForTick) {
    const int ticks = 8 * 128;
    std::vector<State> first = scripted_ride(ticks);
    unrelated_world();
    std::vector<State> second = scripted_ride(ticks);
    ASSERT_EQ(first.size(), second.size());
    for (int t = 0; t < ticks; t++) {
        ASSERT_EQ(first[t].size(), second[t].size());
        // Bytes are compared, not values, so even 0.0 against -0.0 fails. Identical NaNs would
        // pass, which the finite check on the last tick covers.
        ASSERT_EQ(std::memcmp(first[t].data(), second[t].data(), first[t].size() * sizeof(double)), 0) << "tick " << t;
    }
    // The ride went somewhere: the bikes moved and stayed finite.
    const State& last = first.back();
    for (double v : last) ASSERT_TRUE(std::isfinite(v));
    // Halfway is where the second bike starts, as long as both append equally many values.
    const size_t second_bike = last.size() / 2;
    for (size_t at : {size_t(0), second_bike})
        EXPECT_GT(std::hypot(last[at] - first.front()[at], last[at + 2] - first.front()[at + 2]), 50) << "rode off";
    phys_close();
}

}  // namespace
