#pragma once
// A flat terrain of the race state, headless track assets that load every
// texture and give every named shape a 2 ft instance, and the messages shown.
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/scan.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/timing_gates.h"
#include "world/track_assets.h"
#include "world/track_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Every message shown since the last clear.
inline std::vector<std::string> shown_messages() {
    std::vector<std::string> out;
    for (int i = 0; i < kMessageRingLines; i++) out.emplace_back(g_messages.lines[i]);
    return out;
}

inline bool shown(const std::string& part) {
    for (const std::string& m : shown_messages())
        if (m.find(part) != std::string::npos) return true;
    return false;
}

struct FakeAssets {
    static uint32_t texture(const char* name) {
        // Names containing "missing" do not load.
        if (std::strstr(name, "missing")) return 0;
        return uint32_t(std::strlen(name) + 1000);
    }
    static CollisionShape* shape(const char* name) {
        if (std::strstr(name, "missing")) return nullptr;
        return static_cast<CollisionShape*>(std::malloc(8));
    }
    static void shape_free(CollisionShape* s) { std::free(s); }
    static float radius(const CollisionShape*) { return 2.0f; }
};

struct WorldFixture : ::testing::Test {
    TerrainRecord* t = &g_terrain;
    TrackAssets saved_assets = g_track_assets;

    void SetUp() override {
        util_clear_messages();
        util_clear_messages();
        ASSERT_EQ(terrain_create(t, 6, 2.0f), 1);
        for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) t->heights[i] = 10.0f;
        g_race.terrain = t;
        g_track_assets.texture_load = FakeAssets::texture;
        g_track_assets.shape_instance = FakeAssets::shape;
        g_track_assets.shape_free = FakeAssets::shape_free;
        g_track_assets.shape_radius = FakeAssets::radius;
        track_objects_init();
    }
    void TearDown() override {
        track_timing_gates_free();
        track_objects_free();
        terrain_free(t);
        g_race.terrain = nullptr;
        g_track_assets = saved_assets;
    }
};

// Runs a reader over text in memory.
template <class F>
void read_text(const std::string& text, F reader) {
    ScanMemory m = scan_memory(text);
    ScanSource src = scan_source_memory(&m);
    reader(src);
}
