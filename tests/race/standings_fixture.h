#pragma once
// Riders of synthetic stamps on a course of F = 4 first-lap gates and N = 6
// gates a lap, without bodies: enough for the standings, the race end, the
// penalties, the results file and the series record.
#include "bike/rider_progress.h"
#include "engine/vfs_index.h"
#include "platform/vorn_array.h"
#include "race/net_client.h"
#include "race/race_world.h"
#include "race/series.h"
#include "race/standings.h"
#include "world/timing_gates.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct StandingsFixture : ::testing::Test {
    TempDir home;
    std::vector<Gate> gates = std::vector<Gate>(1);
    std::vector<int32_t> entries = std::vector<int32_t>(10);
    std::vector<std::unique_ptr<Bike>> riders;
    char folder[16] = "rabbithill";

    void SetUp() override {
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        vfs_reset_for_tests();
        g_race.gates = gates.data();
        g_race.gate_count = 1;
        g_race.lap_entries = entries.data();
        g_race.first_lap_count = 4;
        g_race.normal_lap_count = 6;
        g_race.laps = g_race.finish_lap = 3;
        g_race.half_race_lap = 2;
        g_race.time_limit = 0;
        g_race.start_tick = 0;
        g_race.tick = 20000;
        g_race.track_folder = folder;
        g_net = NetClientState();
        g_race_control = RaceControl();
        g_results_final = 0;
        race_standings_clear();
    }
    void TearDown() override {
        for (auto& r : riders) vorn_array_free(&r->gate_ticks);
        riders.clear();
        for (int s = 0; s < kRiderSlots; s++) g_race.bikes[s] = nullptr, g_race.control_kind[s] = 0;
        g_race.gates = nullptr;
        g_race.lap_entries = nullptr;
        g_race.track_folder = nullptr;
        g_race.gate_count = g_race.first_lap_count = g_race.normal_lap_count = 0;
        g_results_final = 0;
        race_standings_clear();
        vfs_reset_for_tests();
    }
    // A robot in the given slot with stamps of ticks (-1: missed).
    Bike* rider(int slot, const std::vector<int>& stamps, const char* number = "1", const char* model = "rm250(2005)") {
        riders.push_back(std::make_unique<Bike>());
        Bike* b = riders.back().get();
        vorn_array_init(&b->gate_ticks, sizeof(int32_t));
        for (size_t k = 0; k < stamps.size(); k++) race_set_gate_time(b, int(k), stamps[k]);
        b->next_gate = int(stamps.size());
        b->model.model_name = model;
        std::snprintf(b->number_text, sizeof b->number_text, "%s", number);
        g_race.bikes[slot] = b;
        g_race.control_kind[slot] = 2;
        return b;
    }
    std::string home_file(const std::string& name) { return home.read("Skarvo/" + name); }
};

// Stamps every `every` ticks from `from`, one per gate passed.
inline std::vector<int> steady(int passed, int every = 100, int from = 100) {
    std::vector<int> s;
    for (int p = 0; p < passed; p++) s.push_back(from + every * p);
    return s;
}
