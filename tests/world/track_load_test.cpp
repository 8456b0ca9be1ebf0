// The generated default track through the program's own track load.
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/rmd160.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "platform/vorn_log.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_objects.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct GeneratedTrack : ::testing::Test {
    TempDir xdg;
    std::string log = xdg.path() + "lastlog.txt";

    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        vorn_log_reset_for_tests();
        vorn_log_directive(log.c_str());
        util_clear_messages();
    }
    void TearDown() override {
        track_free();
        std::free(g_race.track_folder);
        g_race.track_folder = nullptr;
        vorn_log_close();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    int load(const char* folder) {
        std::free(g_race.track_folder);
        g_race.track_folder = strdup(folder);
        return track_load();
    }
    std::string log_text() {
        vorn_log("\f");
        return read_file(log);
    }
};

TEST_F(GeneratedTrack, RabbithillLoadsWithoutAWarning) {
    ASSERT_EQ(load("rabbithill"), 1) << log_text();
    std::string text = log_text();
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
    EXPECT_EQ(text.find("warning"), std::string::npos) << text;
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    EXPECT_EQ(text.find("Can't"), std::string::npos) << text;
    ASSERT_EQ(g_race.terrain, &g_terrain);
    EXPECT_EQ(g_terrain.n, 513);
    // Dirt, grass and the fourteen transitions between them; the track bed is dirt.
    EXPECT_EQ(g_terrain.tiles.count, 16);
    for (int i = 0; i < g_race.gate_count; i++) {
        int tx = int(g_race.gates[i].x / g_terrain.tile_size), tz = int(g_race.gates[i].z / g_terrain.tile_size);
        EXPECT_EQ(g_terrain.tile_map[tz * (1 << g_terrain.k) + tx], 0) << "gate " << i;
    }
    // Every picture the track's files name is in the data: tile images, their
    // roost textures and the sky.
    for (int i = 0; i < g_terrain.tiles.count; i++) {
        EXPECT_NE(g_terrain.tiles.types[i].image, nullptr) << "tile " << i;
        EXPECT_NE(g_terrain.tiles.types[i].roost[0].texture, 0u) << "tile " << i;
    }
    for (uint32_t sky : g_race.sky_textures) EXPECT_NE(sky, 0u);
    EXPECT_NE(g_race.sky_env_texture, 0u);
    int transitions = 0;
    for (int i = 0; i < (1 << (2 * g_terrain.k)); i++) transitions += g_terrain.tile_map[i] >= 2;
    EXPECT_GT(transitions, 1000);
    EXPECT_STREQ(g_race.track_name, "rabbithill");
    EXPECT_GE(g_race.gate_count, 8);
    EXPECT_EQ(g_race.start_gate_count, 8);
    // Particle sprites first, then the five flaggers' billboards (start, lap
    // and three marshals), then the track's own.
    EXPECT_EQ(g_race.first_editable_billboard, kParticleSprites + 5);
    EXPECT_EQ(g_objects.flaggers.count, 3);
    EXPECT_GT(g_objects.billboards.count, g_race.first_editable_billboard + 100);
    EXPECT_EQ(g_race.first_editable_statue, 8);
    for (int g = 0; g < g_race.start_gate_count; g++) EXPECT_NE(track_statue(g_race.start_gate_statue[g])->shape, nullptr);
}

// The trees and banners stand on the ground off the track beds, each with its
// picture; the flaggers have every texture, the start flagger walks off the
// bed, and the marshals watch gates of the lap.
TEST_F(GeneratedTrack, RabbithillBillboardsAndFlaggersStandOffTheBeds) {
    ASSERT_EQ(load("rabbithill"), 1);
    const int tiles = 1 << g_terrain.k;
    auto tile_at = [&](float x, float z) {
        return g_terrain.tile_map[int(z / g_terrain.tile_size) * tiles + int(x / g_terrain.tile_size)];
    };
    int trees = 0, banners = 0, tinted = 0;
    for (int i = g_race.first_editable_billboard; i < g_objects.billboards.count; i++) {
        const Billboard* b = track_billboard(i);
        ASSERT_NE(b->texture, 0u) << b->name;
        EXPECT_NE(tile_at(b->x, b->z), 0) << "billboard " << i << " on the bed";
        EXPECT_NEAR(b->y, terrain_height(b->x, b->z) + b->y_offset, 1e-3f);
        EXPECT_GT(b->height, 5.0f);
        const std::string name = b->name;
        trees += name.find("tree-") != std::string::npos;
        banners += name.find("banner-") != std::string::npos;
        tinted += b->tint[0] != 255 || b->tint[1] != 255 || b->tint[2] != 255;
        EXPECT_EQ(b->tint[3], 255);
    }
    EXPECT_GT(trees, 80);
    EXPECT_GE(banners, 10);
    EXPECT_GT(tinted, 10);

    const StartFlagger& s = g_objects.start_flagger;
    ASSERT_GE(s.billboard, 0);
    for (uint32_t t : s.textures) EXPECT_NE(t, 0u);
    EXPECT_EQ(tile_at(s.a[0], s.a[2]), 0) << "the start flagger begins on the start chute";
    EXPECT_NE(tile_at(s.b[0], s.b[2]), 0) << "and walks off it";
    EXPECT_GT(s.walk_time, 1.0f);
    const LapFlagger& l = g_objects.lap_flagger;
    ASSERT_GE(l.billboard, 0);
    for (uint32_t t : l.textures) EXPECT_NE(t, 0u);
    for (int i = 0; i < g_objects.flaggers.count; i++) {
        const ExtraFlagger* f = static_cast<const ExtraFlagger*>(vorn_array_at(&g_objects.flaggers, i));
        EXPECT_NE(f->texture_a, 0u);
        EXPECT_NE(f->texture_b, f->texture_a);
        EXPECT_GE(f->gates[0], 0);
        EXPECT_NE(tile_at(track_billboard(f->billboard)->x, track_billboard(f->billboard)->z), 0);
    }
}

// Gates in order around a closed lap; a first lap that leaves the starting
// gates down a chute of its own and joins the lap; the starting gates behind
// its first gate, facing it, on the ground, and well off the lap.
TEST_F(GeneratedTrack, RabbithillLapIsClosed) {
    ASSERT_EQ(load("rabbithill"), 1);
    const RaceState& r = g_race;
    const int* first = r.lap_entries;
    const int* lap = r.lap_entries + r.first_lap_count;
    int laps = r.normal_lap_count;
    ASSERT_GT(laps, 2);
    std::vector<int> seen(size_t(r.gate_count), 0);
    // Each gate of a list leads to the next one ahead of it, not crossed in the same sweep.
    auto leads_on = [&](int a, int next) {
        const Gate& g = r.gates[a];
        const Gate& h = r.gates[next];
        float dx = h.x - g.x, dz = h.z - g.z;
        EXPECT_GT(dx * g.nx + dz * g.nz, 0.0f) << "gate " << a;
        EXPECT_GT(std::hypot(dx, dz), g.radius + h.radius) << "gate " << a;
        EXPECT_NEAR(std::hypot(g.nx, g.nz), 1.0f, 1e-4);
    };
    for (int i = 0; i < laps; i++) {
        ASSERT_LT(lap[i], r.gate_count);
        seen[size_t(lap[i])]++;
        leads_on(lap[i], lap[(i + 1) % laps]);
    }
    // The first lap: gates of the chute alone, then the lap's from where the chute joins it to the finish.
    int join = 0;
    while (join < r.first_lap_count && seen[size_t(first[join])] == 0) join++;
    ASSERT_GT(join, 0) << "the first lap starts off the lap";
    int from = int(std::find(lap, lap + laps, first[join]) - lap);
    ASSERT_EQ(r.first_lap_count - join, laps - from) << "then rides the rest of the lap to the finish";
    for (int i = join; i < r.first_lap_count; i++) EXPECT_EQ(first[i], lap[from + i - join]);
    for (int i = 0; i + 1 < r.first_lap_count; i++) leads_on(first[i], first[i + 1]);
    for (int s : seen) EXPECT_LE(s, 1);

    const Gate& start = r.gates[first[0]];
    for (int s = 0; s < r.start_gate_count; s++) {
        float x = r.start_gate_pos[s][0], z = r.start_gate_pos[s][2];
        float a = r.start_gate_angle[s];
        float to_x = start.x - x, to_z = start.z - z;
        EXPECT_LT((x - start.x) * start.nx + (z - start.z) * start.nz, 0.0f) << "behind the first gate";
        float facing = (-std::sin(a) * to_x - std::cos(a) * to_z) / std::hypot(to_x, to_z);
        EXPECT_GT(facing, 0.99f) << "facing the first gate";
        // Square on the ground across the start chute.
        float h = terrain_height(x, z);
        EXPECT_LT(std::fabs(terrain_height(x + 2, z) - h), 0.2f);
        EXPECT_LT(std::fabs(terrain_height(x, z + 2) - h), 0.2f);
        // No lap rides into the gates or over them: far from every leg between its gates.
        for (int i = 0; i < laps; i++) {
            const Gate& g = r.gates[lap[i]];
            const Gate& h2 = r.gates[lap[(i + 1) % laps]];
            float ex = h2.x - g.x, ez = h2.z - g.z;
            float t = std::clamp(((x - g.x) * ex + (z - g.z) * ez) / (ex * ex + ez * ez), 0.0f, 1.0f);
            EXPECT_GT(std::hypot(x - g.x - t * ex, z - g.z - t * ez), 60.0f) << "starting gate " << s << ", leg " << i;
        }
    }
}

TEST_F(GeneratedTrack, LoadingTwiceAndFreeingLeavesNothingAndKeepsTheHash) {
    ASSERT_EQ(load("rabbithill"), 1);
    uint8_t hash[20];
    std::memcpy(hash, g_race.track_hash, 20);
    ASSERT_EQ(load("rabbithill"), 1);
    EXPECT_EQ(std::memcmp(hash, g_race.track_hash, 20), 0);
    // The hash covers the track's files in their fixed order, then the shape.
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    std::string dir = std::string(SKARVO_GAME_DIR) + "/rabbithill/";
    for (const char* f : {"terrain.hf", "terrain.png", "texturelist", "tilemap", "tileinfo", "timing_gates", "statues"}) {
        std::string bytes = read_file(dir + f);
        rmd160_update(&ctx, bytes.data(), bytes.size());
    }
    // Then each distinct shape file of the statues once, in the order they first
    // appear: the starting gates' first, then the trackside objects'.
    std::vector<std::string> shapes;
    for (int32_t i = 0; i < g_objects.statues.count; i++) {
        const char* name = track_statue(i)->shape_name;
        if (name && std::find(shapes.begin(), shapes.end(), name) == shapes.end()) shapes.push_back(name);
    }
    ASSERT_GE(shapes.size(), 2u);
    EXPECT_EQ(shapes[0], "@startgate.shp");
    for (const std::string& name : shapes) {
        VfsFile* shape = vfs_fopen(name.c_str(), "rb");
        ASSERT_NE(shape, nullptr) << name;
        char buf[4096];
        size_t got = vfs_read(shape, buf, sizeof buf);
        vfs_fclose(shape);
        rmd160_update(&ctx, buf, got);
    }
    rmd160_final(&ctx);
    EXPECT_EQ(std::memcmp(ctx.digest, hash, 20), 0);
    track_free();
    EXPECT_EQ(g_race.terrain, nullptr);
    EXPECT_EQ(g_race.gates, nullptr);
    EXPECT_EQ(g_race.gate_count, 0);
    EXPECT_EQ(g_objects.statues.count, 0);
    EXPECT_EQ(g_objects.billboards.data, nullptr);
    EXPECT_EQ(g_terrain.heights, nullptr);
    track_free();  // twice is harmless
}

TEST_F(GeneratedTrack, MissingTerrainFailsAndNamesNoTrack) {
    EXPECT_EQ(load("no_such_track"), 0);
    EXPECT_EQ(g_race.track_folder, nullptr);
    EXPECT_EQ(g_race.track_name, nullptr);
    EXPECT_EQ(g_race.terrain, nullptr);
    EXPECT_NE(log_text().find("Can't open '@no_such_track/terrain.hf'"), std::string::npos);
}

// The writers of the gates and objects put files into the home copy of the
// track, and the next load takes them from there.
TEST_F(GeneratedTrack, SavedGatesAndObjectsLoadBackFromHome) {
    ASSERT_EQ(load("rabbithill"), 1);
    track_billboard_add(300, 1, 400, 12, 0.5f, "#40ff40#@tree.ppm");
    track_statue_add(320, 0, 410, 0.25f, "@hay.zm", "@hay.ppm", "@startgate.shp");
    std::string gates = track_timing_gates_text();
    std::string billboards = track_billboards_text();
    std::string statues = track_statues_text();
    ASSERT_EQ(track_timing_gates_save(), 1);
    ASSERT_EQ(track_billboards_save(), 1);
    ASSERT_EQ(track_statues_save(), 1);
    EXPECT_EQ(read_file(xdg.path() + "Skarvo/rabbithill/timing_gates"), gates);
    int statues_before = g_objects.statues.count;
    ASSERT_EQ(load("rabbithill"), 1);
    EXPECT_EQ(track_timing_gates_text(), gates);
    EXPECT_EQ(track_billboards_text(), billboards);
    EXPECT_EQ(track_statues_text(), statues);
    EXPECT_EQ(g_objects.statues.count, statues_before);
    EXPECT_NE(billboards.find("#40ff40#@tree.ppm"), std::string::npos);
}

TEST_F(GeneratedTrack, GzippedTrackLoadsTheSame) {
    ASSERT_EQ(load("rabbithill"), 1);
    uint8_t hash[20];
    std::memcpy(hash, g_race.track_hash, 20);
    std::vector<float> heights(g_terrain.heights, g_terrain.heights + int64_t(g_terrain.n) * g_terrain.n);
    std::string gates = track_timing_gates_text();
    track_free();
    // A data directory of the same files, every track file compressed by gzip(1).
    TempDir data;
    std::string game = SKARVO_GAME_DIR;
    data.write("zzzz.saf", read_file(game + "/zzzz.saf"));
    for (const char* f : {"desc", "terrain.hf", "shadingx2.ppm", "tilemap", "tileinfo", "lighting", "timing_gates", "statues"}) {
        std::string path = data.write(std::string("rabbithill/") + f, read_file(game + "/rabbithill/" + f));
        ASSERT_EQ(std::system(("gzip -n '" + path + "'").c_str()), 0);
    }
    setenv("QV_HOME", data.path().c_str(), 1);
    vfs_reset_for_tests();
    ASSERT_EQ(load("rabbithill"), 1);
    EXPECT_EQ(std::memcmp(hash, g_race.track_hash, 20), 0);
    EXPECT_EQ(std::memcmp(g_terrain.heights, heights.data(), heights.size() * 4), 0);
    EXPECT_EQ(track_timing_gates_text(), gates);
    EXPECT_FLOAT_EQ(g_race.fog_density, 0.0007f);
}

int g_frames_begun = 0;
int refuse_frame() {
    g_frames_begun++;
    return 0;
}

TEST_F(GeneratedTrack, LoadingScreenAsksForFramesAndEditorHooksRun) {
    static int starts = 0, stops = 0;
    g_track_hooks.begin_frame = refuse_frame;
    g_track_hooks.editor_start = [] { starts++; };
    g_track_hooks.editor_stop = [] { stops++; };
    g_track_editor_enabled = 1;
    ASSERT_EQ(load("rabbithill"), 1);
    track_free();
    g_track_editor_enabled = 0;
    g_track_hooks = TrackHooks{};
    EXPECT_GE(g_frames_begun, 2);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

}  // namespace
