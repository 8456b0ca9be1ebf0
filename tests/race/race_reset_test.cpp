// Race reset: who rides each slot, the roster and its order, the grid, the
// gate drop, the bikes on the ground of the default track, the time trial's
// start and what a bad reset leaves behind.
#include "race_fixture.h"

#include "bike/bike_collide.h"
#include "bike/bike_hooks.h"
#include "bike/bike_settings.h"
#include "bike/bike_table.h"
#include "bike/rider_progress.h"
#include "engine/model.h"
#include "engine/rng.h"
#include "engine/texture.h"
#include "race/net_client.h"
#include "race/play_state.h"
#include "race/race_slots.h"
#include "race/roster.h"
#include "race/standings.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// The lists in a case cover only the first slots. The viewed slot before the call is 9 or 7, a
// slot without a rider, so a view that was kept can be told from one that was chosen.
TEST(SlotKinds, TheFirstHumanIsViewedAndTheRestFollowTheRules) {
    struct Case {
        const char* what;
        std::vector<RiderSlotKind> in;
        int demo_riders, viewed_before;
        std::vector<RiderSlotKind> out;
        int viewed;
    };
    // Kind 1 is the local human and 2 a robot. In the second case slot 2 holds the first human and
    // is viewed, and the human in slot 3 is emptied. In the last case the unknown kinds become
    // empty first, so the rule for an all-empty field then puts a robot in slot 0.
    const Case cases[] = {
        {"several humans keep the first", {1, 1, 0, 1}, 0, 9, {1, 0, 0, 0}, 0},
        {"a human behind robots is viewed", {2, 2, 1, 1}, 0, 9, {2, 2, 1, 0}, 2},
        {"without a human the first rider", {0, 0, 4, 1003}, 0, 9, {0, 0, 4, 1003}, 2},
        {"all empty: one robot, the view stays", {}, 0, 7, {2}, 7},
        {"all empty with demo riders: slot 0", {}, 3, 7, {0}, 0},
        {"unknown kinds are empty", {6, -1, 999, 0}, 0, 7, {2, 0, 0, 0}, 7},
    };
    for (const Case& c : cases) {
        // The zeros in the input stand for empty slots. The output starts uninitialised, so the
        // function has to write each of its slots, also those past the case's list.
        RiderSlotKind in[kRiderSlots] = {}, out[kRiderSlots];
        for (size_t s = 0; s < c.in.size(); s++) in[s] = c.in[s];
        EXPECT_EQ(race_resolve_kinds(in, c.demo_riders, c.viewed_before, out), c.viewed) << c.what;
        for (int s = 0; s < kRiderSlots; s++)
            EXPECT_EQ(out[s], size_t(s) < c.out.size() ? c.out[size_t(s)] : kSlotEmpty) << c.what << ", slot " << s;
    }
}

TEST(Roster, EveryRiderHasABikeOfTheTableAndTheNumbersRunFrom20To99) {
    int small = 0;
    for (int i = 0; i < kRosterRiders; i++) {
        const RosterRider& r = kRobotRoster[i];
        // A rider's index is its number less 20. The identity test below relies on this when it
        // turns a number into an index.
        EXPECT_EQ(r.number, 20 + i);
        // The roster's model name goes through the alias before the table is asked; a name without
        // an alias comes back unchanged, as "kx125" does below.
        EXPECT_NE(bike_model_lookup(race_model_alias(r.model)), nullptr) << r.model;
        small += std::strstr(r.model, "125") != nullptr;
    }
    // The pick test below needs exactly this count: twenty picks of a "125" succeed and the next
    // finds none left.
    EXPECT_EQ(small, 20);
    EXPECT_STREQ(race_model_alias("kx250f"), "kx250f(2008)");
    EXPECT_STREQ(race_model_alias("kx125"), "kx125");
}

TEST(Roster, IdentitiesNameTheirGraphicsVariants) {
    struct Case {
        int number;
        const char *gear, *helmet, *bike, *wheels;
    };
    const Case cases[] = {
        {20, "@rider_body-alt1.png", "@rider_head-alt1.png", "", ""},
        {23, "@rider_body-alt1.png", "", "@kx125-alt1.png", "@wheels-alt1.png"},
        {43, "", "", "", ""},
        {80, "@rider_body-alt1.png", "@rider_head-alt1.png", "@crf250-alt1.png", "@wheels-alt1.png"},
        {81, "@rider_body-alt2.png", "@rider_head-alt2.png", "@crf250-alt2.png", "@wheels-alt2.png"},
    };
    for (const Case& c : cases) {
        RiderIdentity id;
        race_roster_identity(c.number - 20, &id);
        EXPECT_EQ(std::string(id.number), std::to_string(c.number));
        EXPECT_STREQ(id.rider_texture, c.gear) << c.number;
        EXPECT_STREQ(id.helmet_texture, c.helmet) << c.number;
        EXPECT_STREQ(id.bike_texture, c.bike) << c.number;
        EXPECT_STREQ(id.wheel_texture, c.wheels) << c.number;
    }
}

TEST(Roster, KindsFindTheirRidersInTheRestOfTheOrder) {
    int order[kRosterRiders];
    rng_seed(12345);
    race_roster_shuffle(order);
    // Twenty riders on a "125"; the 21st asked for takes the next rider as it stands.
    bool taken[kRosterRiders] = {};
    for (int r = 0; r < 20; r++) {
        // Pick r looks only from position r on, so a rider found further back must change places
        // in the order, or a later pick could find it again.
        int rider = race_roster_pick(order, r, kSlotRobot125);
        EXPECT_NE(std::strstr(kRobotRoster[rider].model, "125"), nullptr) << r;
        EXPECT_FALSE(taken[rider]);
        taken[rider] = true;
    }
    // Read before the call, because a pick may reorder the array. The twenty picks have used up
    // the "125" riders, so the rider standing at position 20 is taken whatever its model.
    int next = order[20];
    EXPECT_EQ(race_roster_pick(order, 20, kSlotRobot125), next);
    EXPECT_EQ(std::strstr(kRobotRoster[next].model, "125"), nullptr);

    EXPECT_NE(std::strstr(kRobotRoster[race_roster_pick(order, 21, kSlotRobot250)].model, "250"), nullptr);
    race_roster_shuffle(order);
    EXPECT_EQ(kRobotRoster[race_roster_pick(order, 0, kSlotNumberedRobot + 42)].number, 42);
    next = order[1];
    EXPECT_EQ(race_roster_pick(order, 1, kSlotNumberedRobot + 5), next);  // there is no rider 5
    // A series may field more opponents than the roster has riders: they come round again.
    EXPECT_EQ(race_roster_pick(order, 85, kSlotRobot), order[5]);
    // The roster has 80 riders, so position 159 is the last of the second round: 159 - 80 = 79.
    EXPECT_EQ(race_roster_pick(order, 159, kSlotRobot), order[79]);
}

// These tests fill the global race state by hand, without a race world, and so must clear it again
// themselves.
TEST(Grid, RowsOfTheStartingGatesAndALineWithoutThem) {
    g_race.start_gate_count = 3;
    const float a = 0.3f;
    for (int k = 0; k < 3; k++) {
        g_race.start_gate_pos[k][0] = 100;
        g_race.start_gate_pos[k][2] = 200 + 5.0f * k;
        g_race.start_gate_angle[k] = a;
    }
    for (int g = 0; g < 6; g++) {
        GridSpot spot = race_grid_spot(g);
        // Spot g stands behind gate g % 3, and each further row is 10 ft back. Spot 4 is behind
        // gate 1 in the second row: x = 100 + sin(0.3) * 10.625, about 103.14, and z = 205 +
        // cos(0.3) * 10.625, about 215.15.
        float behind = g < 3 ? 0.625f : 10.625f;
        const float* gate = g_race.start_gate_pos[g % 3];
        EXPECT_NEAR(spot.x, gate[0] + std::sin(a) * behind, 1e-4) << g;
        EXPECT_NEAR(spot.z, gate[2] + std::cos(a) * behind, 1e-4) << g;
        EXPECT_EQ(spot.heading, a);
    }
    // Without gates the line starts at the middle of the terrain, 1024 / 2 = 512, and runs along x
    // in steps of 5 ft, so spot 7 is at x = 547.
    g_race.start_gate_count = 0;
    g_terrain.world_size = 1024;
    g_race.terrain = &g_terrain;
    for (int g : {0, 1, 7}) {
        GridSpot spot = race_grid_spot(g);
        EXPECT_EQ(spot.x, 512 + 5.0f * g);
        EXPECT_EQ(spot.z, 512);
        EXPECT_EQ(spot.heading, 0);
    }
    g_race.terrain = nullptr;
}

TEST(Grid, OnlineTheServersGridPositionIsTakenOnlyWhenItIsASlot) {
    g_race.start_gate_count = 2;
    g_race.start_gate_pos[0][0] = 10;
    g_race.start_gate_pos[1][0] = 20;
    g_race_control.online = 1;
    auto same = [](GridSpot p, GridSpot q) { return p.x == q.x && p.z == q.z && p.heading == q.heading; };
    // The first three are no slots and fall back to spot 0; the last is spot 0 itself. Taken as
    // given, 160 would be gate 0 eighty rows back, so the comparison would notice it.
    for (int grid : {-1, 160, 1000, 0}) {
        g_net.grid = grid;
        EXPECT_TRUE(same(race_start_spot(4, kSlotLocalHuman), race_grid_spot(0))) << grid;
    }
    g_net.grid = 3;
    EXPECT_TRUE(same(race_start_spot(4, kSlotLocalHuman), race_grid_spot(3)));
    // A remote rider gets a fixed place, whatever grid position the server gave the local one.
    GridSpot remote = race_start_spot(3, kSlotRemote);
    EXPECT_EQ(remote.x, 100);
    EXPECT_EQ(remote.z, 25);
    // Offline the slot itself is the grid position, even though the server's 3 is still stored.
    g_race_control.online = 0;
    EXPECT_TRUE(same(race_start_spot(4, kSlotLocalHuman), race_grid_spot(4)));
    g_race.start_gate_count = 0;
}

// The race's numbers, read back from the robots' plates, in slot order.
std::vector<int> plate_numbers(int n) {
    std::vector<int> v;
    // An empty slot reads as -1, which is no roster number.
    for (int s = 0; s < n; s++) v.push_back(g_race.bikes[s] ? std::atoi(bike_get_number_text(g_race.bikes[s])) : -1);
    return v;
}

TEST_F(RaceWorld, TheTickBeforeTheResetSeedsTheRosterOrderAndTheGateDrop) {
    const int32_t tick = 4321;
    const std::vector<RiderSlotKind> robots(12, kSlotRobot);
    // The helper writes the tick into the race just before the reset, which takes it as the seed
    // and then sets the counter to 0.
    reset(robots, tick);
    std::vector<int> numbers = plate_numbers(12);
    int32_t drop = g_race.start_tick;

    // The same order from the reference generator: 79 draws for the shuffle, the next for the drop.
    std::mt19937 mt{uint32_t(tick)};
    int order[kRosterRiders];
    for (int i = 0; i < kRosterRiders; i++) order[i] = i;
    // The remainder is by i, not i + 1, so an entry is never swapped with itself. The step at i =
    // 1 can only choose 0 but still uses a draw; leaving it out would shift the draw for the gate
    // drop.
    for (int i = kRosterRiders - 1; i >= 1; i--) std::swap(order[i], order[(mt() >> 16) % uint32_t(i)]);
    for (int s = 0; s < 12; s++) EXPECT_EQ(numbers[size_t(s)], kRobotRoster[order[s]].number) << s;
    // This draw must come straight after the shuffle's. It is scaled to at least 0 and below 1, so
    // the drop falls 13 to just under 15 seconds into the race at 128 ticks a second: a half gives
    // 128 * 14 = 1792, and the largest value truncates to 1919.
    EXPECT_EQ(drop, int32_t(128 * (13 + 2 * double(mt() & 0x7fffffffu) / 2147483648.0)));
    EXPECT_GE(drop, 1664);
    EXPECT_LE(drop, 1919);
    EXPECT_EQ(g_race.tick, 0);

    reset(robots, tick);
    EXPECT_EQ(plate_numbers(12), numbers);
    EXPECT_EQ(g_race.start_tick, drop);
    reset(robots, tick + 1);
    EXPECT_NE(plate_numbers(12), numbers);
}

TEST_F(RaceWorld, FortyRidersStandOnTheGridAndRestOnTheGroundAfterTwoSeconds) {
    reset(std::vector<RiderSlotKind>(40, kSlotRobot));
    ASSERT_EQ(bikes(), 40);
    ASSERT_EQ(g_race.start_gate_count, 8);
    for (int s = 0; s < 40; s++) {
        Bike* b = g_race.bikes[s];
        ASSERT_EQ(g_race.control_kind[s], 2);
        EXPECT_EQ(bike_collide_terrain(b), 0) << "clear of the ground at the reset, slot " << s;
        // On its grid spot, facing as the gates do.
        GridSpot spot = race_grid_spot(s);
        EXPECT_LT(off_spot(s, spot.x, spot.z, spot.heading), 1e-3f) << s;
        const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
        // Elements 2 and 10 are the x and z of the body's own z axis in the world. The rider faces
        // against that axis, which is why "behind" on the grid is plus sine and cosine of the
        // heading.
        EXPECT_NEAR(std::atan2(r[2], r[10]), spot.heading, 1e-4) << s;
    }
    // The ground checks above may have left contacts in the world; the first tick should not start
    // with them.
    phys_world_empty_contacts(g_world);
    EXPECT_LT(frame_pos(8).x, frame_pos(0).x - 9.5f) << "the second row 10 ft behind the first";

    // Two seconds end well before the earliest possible gate drop at tick 1664, so the riders are
    // still held.
    for (int t = 0; t < 256; t++) race_tick();
    for (int s = 0; s < 40; s++) {
        Bike* b = g_race.bikes[s];
        for (dBodyID body : b->bodies) {
            const dReal* p = dBodyGetPosition(body);
            ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) << s;
            EXPECT_GT(p[1], terrain_height_of(g_race.terrain, float(p[0]), float(p[2]))) << "slot " << s;
        }
        EXPECT_GT(b->wheels[kWheelFront].depth, 0) << s;
        EXPECT_GT(b->wheels[kWheelRear].depth, 0) << s;
        // Standing on both wheels behind the closed gates, at most creeping towards them.
        const dReal* v = dBodyGetLinearVel(b->bodies[kBodyFrame]);
        EXPECT_LT(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0) << "slot " << s;
        // Element 5 is the cosine of the tilt from vertical; 0.95 allows about 18 degrees.
        EXPECT_GT(dBodyGetRotation(b->bodies[kBodyFrame])[5], 0.95) << "upright, slot " << s;
    }
}

TEST_F(RaceWorld, TheLocalHumanRidesTheSettingsBikeAndIsViewed) {
    // A slot without a rider, so that the view on slot 1 can only come from the reset.
    g_viewed_slot = 30;
    reset({kSlotRobot, kSlotLocalHuman, kSlotLocalHuman, kSlotRobot});
    EXPECT_EQ(bikes(), 3);
    EXPECT_EQ(g_viewed_slot, 1);
    EXPECT_EQ(g_race.control_kind[1], 0);
    // The second human's slot is emptied, and an empty slot has control kind 1.
    EXPECT_EQ(g_race.control_kind[2], 1);
    EXPECT_EQ(g_race.bikes[2], nullptr);
    EXPECT_STREQ(bike_get_model_name(g_race.bikes[1]), "450sxf(2013)");
    EXPECT_STREQ(bike_get_number_text(g_race.bikes[1]), "999");
    Vec3f p = frame_pos(1);
    EXPECT_EQ(g_race_control.start_position[0], p.x);
    EXPECT_EQ(g_race_control.start_position[2], p.z);
    EXPECT_EQ(g_standings_count, 3);
}

// The bikes' assists ask race control whether a rider has finished: the
// world installs the race's own test, so a rider past the leader's finish
// counts (and keeps its flag), one still on its lap does not.
TEST_F(RaceWorld, TheBikesSeeTheRacesFinish) {
    reset({kSlotRobot, kSlotRobot});
    ASSERT_EQ(g_standings_count, 2);
    const int finish = race_finish_gate();
    ASSERT_GT(finish, 0);
    Bike *leader = g_race.bikes[0], *behind = g_race.bikes[1];
    for (int k = 0; k <= finish; k++) race_set_gate_time(leader, k, 100 * (k + 1));
    leader->next_gate = finish + 1;
    for (int k = 0; k < 3; k++) race_set_gate_time(behind, k, 200 * (k + 1));
    behind->next_gate = 3;
    // Each entry must agree with the gate times set above: slot, gates passed, time at the last
    // one. The rider behind has passed 3 gates, the last at 200 * 3 = 600.
    g_standings[0] = {0, finish + 1, 100 * (finish + 1)};
    g_standings[1] = {1, 3, 600};
    EXPECT_EQ(g_bike_race_hooks.check_finished(behind), 0);
    EXPECT_EQ(behind->finished, 0);
    EXPECT_EQ(g_bike_race_hooks.check_finished(leader), 1);
    EXPECT_EQ(leader->finished, 1);
}

TEST_F(RaceWorld, ATimeTrialStartsTheRiderAloneAtTheLapsSecondLastFirstLapGate) {
    reset({kSlotRobot, kSlotRobot});
    ASSERT_EQ(g_race.first_lap_count, 10);
    g_race.tick = 50;
    // Null kinds ask for a time trial. The helper cannot do this, as it always passes an array.
    race_reset(nullptr, 0, 0, 0, 5, 0);
    EXPECT_EQ(g_time_trial, 1);
    EXPECT_EQ(g_race.tick, 300 * 128);
    ASSERT_EQ(bikes(), 1);
    EXPECT_EQ(g_race.control_kind[0], 0);
    // The first lap's gate F - 2 = 8, facing through it.
    auto starts_at = [](int entry) {
        // The remainder strips the mark a lap entry can carry on top of its gate index.
        const Gate& gate = g_race.gates[g_race.lap_entries[entry] % kLapEntryNoSegment];
        EXPECT_LT(off_spot(0, gate.x, gate.z, std::atan2(-gate.nx, -gate.nz)), 1e-3f) << entry;
        const dReal* r = dBodyGetRotation(g_race.bikes[0]->bodies[kBodyFrame]);
        EXPECT_NEAR(std::atan2(r[2], r[10]), std::atan2(-gate.nx, -gate.nz), 1e-4) << entry;
        // The entries before the starting one count as passed, so the rider's progress agrees with
        // its place on the lap.
        EXPECT_EQ(race_gates_passed(g_race.bikes[0]), entry);
    };
    starts_at(8);
    // A track whose first lap is a single gate starts the attempt at its entry 0.
    g_race.first_lap_count = 1;
    race_time_trial_restart();
    starts_at(0);
    g_race.first_lap_count = 10;
}

TEST_F(RaceWorld, ATrackThatDoesNotLoadLeavesNoRidersAndNoTrack) {
    reset({kSlotRobot});
    ASSERT_NE(g_race.track_folder, nullptr);
    int32_t textures = tex_generation(), models = model_generation();
    reset({kSlotRobot, kSlotRobot});
    EXPECT_EQ(tex_generation(), textures) << "the loaded track stays loaded";
    EXPECT_EQ(model_generation(), models);
    // Loaded again on request: a new generation, and what the new bikes use survives its purge.
    g_race_control.reload_requested = 1;
    reset({kSlotRobot, kSlotRobot});
    EXPECT_EQ(tex_generation(), textures + 1);
    EXPECT_EQ(model_generation(), models + 1);
    const ModelPart* frame = g_race.bikes[1]->assets.frame_model;
    ASSERT_NE(frame, nullptr);
    bool cached = false;
    // The cache is searched by address, so a model freed and loaded anew elsewhere would not count
    // as kept.
    for (int32_t i = 0; i < model_cache_count(); i++) cached = cached || model_cache_at(i) == frame;
    EXPECT_TRUE(cached) << "a bike's model outlives the purge after the load";

    // The list now names a track that cannot be loaded. The reset must drop the old track and its
    // riders rather than race on with them.
    g_tracks.tracks = {{"nowhere", "Nowhere"}};
    reset({kSlotRobot, kSlotRobot});
    EXPECT_EQ(g_race.track_folder, nullptr);
    EXPECT_EQ(g_race.terrain, nullptr);
    EXPECT_EQ(bikes(), 0);
    race_tick();  // a tick without a track or riders does nothing harmful
}

TEST_F(RaceWorld, ASlotWhoseBikeCannotBePlacedStaysEmpty) {
    reset({kSlotRobot});
    // The next reset keeps the loaded track, so this value is not overwritten by a fresh load.
    g_race.start_gate_pos[1][0] = NAN;  // grid position 1 comes from a broken gate
    reset({kSlotRobot, kSlotRobot, kSlotRobot});
    EXPECT_NE(g_race.bikes[0], nullptr);
    EXPECT_EQ(g_race.bikes[1], nullptr);
    EXPECT_EQ(g_race.control_kind[1], 1);
    // A failed placing costs only its own slot; the slots after it are still filled.
    EXPECT_NE(g_race.bikes[2], nullptr);
    EXPECT_EQ(race_place_bike(g_race.bikes[0], 10, INFINITY, 0), 0);
}

}  // namespace
