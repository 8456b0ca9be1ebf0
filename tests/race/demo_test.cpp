// Demos on the generated default track: a race of the local human and two
// robots recorded and played back, seeking in it, cut and compressed copies,
// an old-version copy, the save name, and the time trial's ghost.
//
// The human is moved by hand: every 16 ticks its bike is put just beyond the
// next gate it has to pass, so it passes one gate every 16 ticks.
#include "race_fixture.h"

#include "bike/bike_frame.h"
#include "bike/bike_step.h"
#include "bike/rider_progress.h"
#include "engine/vfs.h"
#include "race/cmdline.h"
#include "race/demo.h"
#include "race/demo_file.h"
#include "race/demo_seek.h"
#include "race/standings.h"
#include "world/timing_gates.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

int g_ridden = 0;  // the slot moved by hand

void put_beyond_next_gate(Bike* b) {
    int p = race_gates_passed(b);
    const Gate& g = g_race.gates[track_gate_sequence_entry(p) % kLapEntryNoSegment];
    float l = std::hypot(g.nx, g.nz);
    // Placing stands the bike afresh, progress and all: its gates are put back.
    std::vector<int> stamps;
    for (int k = 0; k < p; k++) stamps.push_back(race_get_gate_time(b, k));
    race_place_bike(b, g.x + g.nx / l * 4, g.z + g.nz / l * 4, std::atan2(-g.nx, -g.nz));  // the front wheel about 2 ft beyond
    for (int k = 0; k < p; k++) race_set_gate_time(b, k, stamps[size_t(k)]);
    b->next_gate = p;
}

void step_by_hand(Bike* b, int simulate) {
    if (b->rider_slot != g_ridden || g_race.control_kind[b->rider_slot] == 1) {
        bike_step(b, simulate);
        return;
    }
    if (g_race.tick % 16 == 0) put_beyond_next_gate(b);
}

using Frames = std::vector<std::array<uint8_t, kBikeFrameBytes>>;  // one tick: the riders in slot order

struct Recorded {
    std::vector<Frames> ticks;                 // frame of each recorded rider, tick 0 on
    std::vector<std::vector<Vec3f>> positions; // their frame bodies
    std::vector<int> stamps;                   // the human's gate ticks
};

struct Demo : RaceWorld {
    std::string demos() const { return home.path() + "Skarvo/demos/"; }

    void SetUp() override {
        RaceWorld::SetUp();
        g_ridden = 0;
        g_race_ops.step_bike = step_by_hand;
    }

    static std::vector<int> recorded_slots() {
        std::vector<int> s;
        for (int i = 0; i < kRiderSlots; i++)
            if (g_race.bikes[i] && g_race.control_kind[i] != 1) s.push_back(i);
        return s;
    }
    static std::vector<int> stamps(int slot) {
        std::vector<int> s;
        for (int k = 0; k < race_gates_passed(g_race.bikes[slot]); k++) s.push_back(race_get_gate_time(g_race.bikes[slot], k));
        return s;
    }
    static void capture(Recorded* r, const std::vector<int>& slots) {
        Frames f;
        std::vector<Vec3f> p;
        for (int s : slots) {
            BikeFrame bf;
            bike_frame_encode(g_race.bikes[s], &bf);
            f.push_back({});
            std::memcpy(f.back().data(), bf.bytes, sizeof bf.bytes);
            p.push_back(frame_pos(s));
        }
        r->ticks.push_back(f);
        r->positions.push_back(p);
    }

    // The human and two robots over `ticks` ticks, recorded to the default demo.
    Recorded record(int ticks) {
        RiderSlotKind all[kRiderSlots] = {kSlotLocalHuman, kSlotRobot, kSlotRobot};
        race_reset(all, 0, 1, 0, 5, 0);
        EXPECT_EQ(demo_recording(), 1);
        std::vector<int> slots = recorded_slots();
        EXPECT_EQ(slots, (std::vector<int>{0, 1, 2}));
        Recorded r;
        capture(&r, slots);
        for (int i = 0; i < ticks; i++) {
            race_tick();
            capture(&r, slots);
        }
        r.stamps = stamps(0);
        demo_record_close();
        return r;
    }

    // A race of nothing but the demo's riders.
    static void play(const char* file = nullptr) {
        demo_set_play_file(file);
        RiderSlotKind none[kRiderSlots] = {};
        race_reset(none, 1, 0, 0, 5, 0);
    }

    // Every demo rider's frame body within a step of what was recorded at tick k.
    static void expect_at(const Recorded& r, size_t k, const char* what, size_t riders = 3) {
        ASSERT_LT(k, r.positions.size()) << what;
        double q = bike_frame_space().size / 16777215.0 * 1.01 + 1e-4;
        for (size_t d = 0; d < r.positions[k].size() && d < riders; d++) {
            Vec3f p = frame_pos(int(d)), want = r.positions[k][d];
            EXPECT_NEAR(p.x, want.x, q) << what << " rider " << d << " tick " << k;
            EXPECT_NEAR(p.y, want.y, q) << what << " rider " << d << " tick " << k;
            EXPECT_NEAR(p.z, want.z, q) << what << " rider " << d << " tick " << k;
        }
    }
};

TEST_F(Demo, ARecordedRacePlaysBackFrameForFrameAndPassesTheSameGates) {
    const int ticks = 420;
    Recorded r = record(ticks);
    ASSERT_GE(r.stamps.size(), 20u);
    EXPECT_FALSE(home.exists("Skarvo/demos/default.qvdemo" + std::string(kVfsTempSuffix)));

    // The file: the header of the three riders, then exactly the frames the bikes encoded.
    std::string bytes = read_file(demos() + "default.qvdemo");
    auto h = demo_header_new();
    VfsFile* f = vfs_open_memory(bytes.data(), bytes.size(), 0);
    ASSERT_EQ(demo_read_header(f, h.get()), 1);
    vfs_fclose(f);
    EXPECT_EQ(h->version, 5);
    EXPECT_EQ(h->riders, 3);
    EXPECT_EQ(h->laps, 5);
    EXPECT_EQ(h->track, "rabbithill");
    EXPECT_STREQ(h->rider[0].model, g_race.bikes[0]->model.model_name);
    ASSERT_EQ(bytes.size(), size_t(h->frame_offset) + size_t(ticks + 1) * 3 * kBikeFrameBytes);
    for (size_t k = 0; k <= size_t(ticks); k++)
        for (size_t d = 0; d < 3; d++)
            ASSERT_EQ(std::memcmp(bytes.data() + h->frame_offset + (k * 3 + d) * kBikeFrameBytes, r.ticks[k][d].data(),
                                  kBikeFrameBytes),
                      0)
                << "tick " << k << " rider " << d;

    play();
    ASSERT_EQ(demo_playing(), 1);
    ASSERT_EQ(bikes(), 3);
    for (int s = 0; s < 3; s++) EXPECT_EQ(g_race.control_kind[s], 1);
    EXPECT_EQ(g_race.start_tick, h->start_tick);
    expect_at(r, 0, "reset");
    for (int k = 1; k <= ticks; k++) {
        race_tick();
        if (k % 7 == 0 || k == ticks) expect_at(r, size_t(k), "playback");
        EXPECT_EQ(demo_ghost_visibility(0), 1.0f);
    }
    std::vector<int> replayed = stamps(0);
    ASSERT_EQ(replayed.size(), r.stamps.size());
    for (size_t i = 0; i < replayed.size(); i++) EXPECT_NEAR(replayed[i], r.stamps[i], 1) << "gate " << i;
}

TEST_F(Demo, SeekingJumpsToTheTickAndBackTakesBackTheGatesPassedSince) {
    Recorded r = record(420);
    play();
    for (int k = 0; k < 300; k++) race_tick();
    Bike* b = g_race.bikes[0];
    int passed = race_gates_passed(b);
    b->finished = 1;
    g_results_final = 1;

    demo_seek(-1);
    EXPECT_EQ(g_race.tick, 172);
    expect_at(r, 171, "back");
    std::vector<int> left = stamps(0);
    ASSERT_LT(int(left.size()), passed);
    for (int t : left) EXPECT_LE(t, 172);
    EXPECT_EQ(b->finished, 0);
    EXPECT_EQ(g_results_final, 0);

    demo_seek(+1);
    EXPECT_EQ(g_race.tick, 300);
    expect_at(r, 299, "forward");
    demo_seek(-10);  // before the first frame: from tick 0
    EXPECT_EQ(g_race.tick, 2);
    for (int t : stamps(0)) EXPECT_LE(t, 2);
    expect_at(r, 1, "start");

    // Accurate: the ticks are run (a jump shows the frame before its tick).
    g_cmdline.accurate_skip = 1;
    demo_seek(+1);
    EXPECT_EQ(g_race.tick, 130);
    expect_at(r, 129, "accurate");
    g_cmdline.accurate_skip = 0;

    // Beyond the end of the file the reads come short and every ghost hides; the race goes on.
    demo_seek(+10);
    EXPECT_EQ(g_race.tick, 1410);
    for (int s = 0; s < 3; s++) EXPECT_EQ(demo_ghost_visibility(s), 0.0f);
    race_tick();
    EXPECT_EQ(bikes(), 3);

    // A robot racing the demo: seeking does nothing.
    RiderSlotKind kinds[kRiderSlots] = {kSlotEmpty, kSlotEmpty, kSlotEmpty, kSlotRobot};
    race_reset(kinds, 1, 0, 0, 5, 0);
    ASSERT_EQ(bikes(), 4);
    for (int k = 0; k < 200; k++) race_tick();
    demo_seek(-1);
    EXPECT_EQ(g_race.tick, 200);
}

TEST_F(Demo, ACutLastFrameHidesItsGhostAndACompressedDemoPlaysWithoutSeeking) {
    const int ticks = 200;
    Recorded r = record(ticks);
    std::string bytes = read_file(demos() + "default.qvdemo");
    home.write("Skarvo/demos/cut.qvdemo", bytes.substr(0, bytes.size() - 10));

    play("@demos/cut.qvdemo");
    ASSERT_EQ(bikes(), 3);
    for (int k = 1; k <= ticks; k++) race_tick();
    EXPECT_EQ(demo_ghost_visibility(0), 1.0f);
    EXPECT_EQ(demo_ghost_visibility(1), 1.0f);
    EXPECT_EQ(demo_ghost_visibility(2), 0.0f);
    expect_at(r, size_t(ticks), "the last whole frames", 2);
    race_tick();
    EXPECT_EQ(demo_ghost_visibility(0), 0.0f);
    EXPECT_EQ(bikes(), 3);

    // The same demo gzipped.
    std::string packed = demos() + "packed.qvdemo.gz";
    gzFile gz = gzopen(packed.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
    gzclose(gz);
    play("@demos/packed.qvdemo");
    ASSERT_EQ(bikes(), 3);
    for (int k = 1; k <= 150; k++) race_tick();
    expect_at(r, 150, "compressed");
    demo_seek(-1);
    demo_seek(+1);
    EXPECT_EQ(g_race.tick, 150);
    race_tick();
    expect_at(r, 151, "compressed, after the refused seeks");
}

TEST_F(Demo, AnOldVersionDemoPlaysAndSeeksByItsShorterFrames) {
    const int ticks = 300;
    Recorded r = record(ticks);
    std::string bytes = read_file(demos() + "default.qvdemo");
    auto h = demo_header_new();
    VfsFile* f = vfs_open_memory(bytes.data(), bytes.size(), 0);
    ASSERT_EQ(demo_read_header(f, h.get()), 1);
    vfs_fclose(f);
    // Version 4: the first 20 bytes, a slide byte, the wheels, the state, the engine speed.
    std::string old = "QV04 3 0 5\n" + bytes.substr(bytes.find('\n') + 1, size_t(h->frame_offset) - bytes.find('\n') - 1);
    for (const Frames& t : r.ticks)
        for (const auto& fr : t) {
            old.append(reinterpret_cast<const char*>(fr.data()), 20);
            old.push_back(0);
            old.append(reinterpret_cast<const char*>(fr.data()) + 34, 5);
        }
    home.write("Skarvo/demos/old.qvdemo", old);

    play("@demos/old.qvdemo");
    ASSERT_EQ(demo_version(), 4);
    ASSERT_EQ(bikes(), 3);
    EXPECT_EQ(g_race.start_tick, kDemoDefaultStartTick);
    for (int k = 1; k <= 250; k++) race_tick();
    expect_at(r, 250, "version 4");
    demo_seek(-1);
    EXPECT_EQ(g_race.tick, 122);
    expect_at(r, 121, "version 4 seek");
}

TEST_F(Demo, TheSaveNameRenamesTheNextRecordingAndForeignTracksAreNotPlayed) {
    EXPECT_EQ(demo_set_save_name("../escape.qvdemo"), 0);
    EXPECT_EQ(demo_set_save_name("mine.qvdemo"), 1);
    record(10);
    EXPECT_TRUE(home.exists("Skarvo/demos/mine.qvdemo"));
    EXPECT_FALSE(home.exists("Skarvo/demos/default.qvdemo"));
    record(10);  // the name was used once
    EXPECT_TRUE(home.exists("Skarvo/demos/default.qvdemo"));

    std::string bytes = read_file(demos() + "default.qvdemo");
    home.write("Skarvo/demos/elsewhere.qvdemo", "QV05 3 0 5 1700\n../../outside\n" + bytes.substr(bytes.find("rabbithill\n") + 11));
    demo_set_play_file("@demos/elsewhere.qvdemo");
    EXPECT_EQ(demo_play_open(), 0);
    EXPECT_EQ(demo_playing(), 0);
    demo_set_play_file("@demos/mine.qvdemo");
    EXPECT_EQ(demo_play_open(), 1);
    EXPECT_STREQ(demo_track_folder(), "rabbithill");
    EXPECT_EQ(demo_riders_to_read(), 3);
    demo_play_close();
}

TEST_F(Demo, ATimeTrialKeepsItsFastLapAndRacesItsGhostTheNextAttempt) {
    race_reset(nullptr, 0, 0, 0, 5, 0);
    ASSERT_EQ(g_time_trial, 1);
    int first = g_race.first_lap_count, per_lap = g_race.normal_lap_count;
    ASSERT_GE(first, 2);
    Bike* rider = g_race.bikes[0];
    // The run-up through the last two first-lap gates: no lap to keep, no ghost yet.
    for (int k = 0; k < 16 * 2; k++) race_tick();
    EXPECT_EQ(race_gates_passed(rider), first);
    EXPECT_EQ(g_race.bikes[1], nullptr);
    EXPECT_FALSE(home.exists("Skarvo/rabbithill/fastlap.qvdemo"));
    EXPECT_EQ(demo_recording(), 1);
    // One whole lap: it is kept, and every attempt starts again at the lap's start.
    int guard = 0;
    while (!g_race.bikes[1] && guard++ < 16 * (per_lap + 2)) race_tick();
    EXPECT_EQ(race_gates_passed(rider), first);
    EXPECT_TRUE(home.exists("Skarvo/rabbithill/fastlap.qvdemo"));
    EXPECT_GT(g_race_control.last_lap, 0);
    EXPECT_EQ(g_race_control.best_lap, g_race_control.last_lap);
    ASSERT_NE(g_race.bikes[1], nullptr);
    EXPECT_EQ(g_race.control_kind[1], 1);
    EXPECT_EQ(demo_playing(), 1);
    EXPECT_EQ(demo_recording(), 1);

    // The ghost rides the kept lap beside the rider.
    Bike* ghost = g_race.bikes[1];
    int ghost_start = race_gates_passed(ghost);
    for (int k = 0; k < 16 * per_lap - 8; k++) race_tick();
    EXPECT_EQ(g_race.bikes[1], ghost);
    EXPECT_GE(race_gates_passed(ghost), ghost_start + per_lap - 1);
    EXPECT_EQ(demo_ghost_visibility(1), 1.0f);
    float dx = frame_pos(0).x - frame_pos(1).x, dz = frame_pos(0).z - frame_pos(1).z;
    EXPECT_LT(std::hypot(dx, dz), 40.0f);
}

}  // namespace
