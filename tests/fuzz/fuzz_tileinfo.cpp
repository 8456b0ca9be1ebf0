// The tile types of "tileinfo", then what the bikes do with them: a wheel on
// each tile type throwing its roost and digging its ruts on a small terrain.
// Whatever the bytes: at most 256 tile types, particles that stay finite or go
// back to the pool without losing a node, and heights that stay finite and
// within the terrain's bounds.
#include "bike/bike.h"
#include "bike/bike_ground.h"
#include "bike/roost.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/rng.h"
#include "engine/scan.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/tileinfo.h"
#include "world/track_objects.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct Scene {
    PhysWorld* world;
    Bike* bike;
};

Scene& scene() {
    static Scene s = [] {
        Scene n;
        g_lighting = lighting_defaults();
        track_objects_init();
        for (int i = 0; i < kParticleSprites; i++) track_billboard_add(0, 0, 0, 1, 1, nullptr);
        n.world = phys_world_create();
        n.bike = bike_create(n.world, "crf450(2013)", 0, "1", nullptr, nullptr, nullptr, nullptr);
        return n;
    }();
    return s;
}

float number_at(const uint8_t* data, size_t size, size_t i) {
    if (size < 4) return 0;
    float v;
    std::memcpy(&v, data + (i * 4) % (size - 3), 4);
    return v;
}

void check_pool() {
    if (g_roost.live_count < 0 || g_roost.free_count < 0 || g_roost.live_count + g_roost.free_count != kRoostParticles)
        std::abort();
    for (int i = 0; i < g_roost.live_count; i++) {
        const RoostParticle& n = g_roost.live[i];
        if (!std::isfinite(n.position.x) || !std::isfinite(n.velocity.y)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scene& s = scene();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ScanMemory m = scan_memory(bytes);
    static TileTable tiles;
    tile_parse_tileinfo_from(&tiles, scan_source_memory(&m), 2, nullptr);
    if (tiles.count < 0 || tiles.count > kMaxTileTypes) std::abort();
    if (tiles.count == 0) return 0;

    TerrainRecord* t = &g_terrain;
    if (!terrain_create(t, 6, 2.0f)) std::abort();
    t->texture_method = 1;
    t->tiles = tiles;
    int64_t map = int64_t(1) << (2 * t->k);
    for (int64_t i = 0; i < map; i++) t->tile_map[i] = uint8_t(size ? data[i % int64_t(size)] % tiles.count : 0);
    g_race.terrain = t;
    bike_ground_from_terrain(t);
    g_render.erode_strength = 100;
    g_render.roost_frequency = 1000;
    rng_seed(uint32_t(size));
    roost_pool_reset();

    Bike* b = s.bike;
    bike_reset(b);
    bike_translate(b, 60, 0, 60);
    for (int step = 0; step < 8; step++) {
        // Both wheels on the ground somewhere, slipping and moving as the bytes say.
        for (int w = 0; w < 2; w++) {
            WheelContact& c = b->wheels[w];
            size_t k = size_t(step * 16 + w * 8);
            float x = std::fmod(std::fabs(number_at(data, size, k)), t->world_size);
            float z = std::fmod(std::fabs(number_at(data, size, k + 1)), t->world_size);
            if (!std::isfinite(x)) x = 0;
            if (!std::isfinite(z)) z = 0;
            c.point = {x, 0, z};
            c.normal = {0, 1, 0};
            c.depth = 0.05f;
            c.velocity = {number_at(data, size, k + 2), 0, number_at(data, size, k + 3)};
            if (!std::isfinite(c.velocity.x) || !std::isfinite(c.velocity.z)) c.velocity = {0, 0, 0};
            dBodySetLinearVel(c.body, std::fmod(number_at(data, size, k + 4), 200.0f), 0, -30);
            dBodySetAngularVel(c.body, std::fmod(number_at(data, size, k + 5), 400.0f), 0, 0);
            c.feedback.f1[0] = std::fmod(number_at(data, size, k + 6), 5000.0f);
            c.feedback.f1[2] = std::fmod(number_at(data, size, k + 7), 5000.0f);
            if (!std::isfinite(c.feedback.f1[0]) || !std::isfinite(c.feedback.f1[2])) c.feedback.f1[0] = c.feedback.f1[2] = 0;
        }
        roost_emit(b, 1);
        // The bike away from its marks, so that they are dug at once.
        bike_translate(b, 0, 0, 40);
        rut_apply(b);
        bike_translate(b, 0, 0, -40);
        for (int i = 0; i < 16; i++) roost_update();
        check_pool();
    }
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++)
        if (!(std::fabs(t->heights[i]) <= kTerrainMaxHeight)) std::abort();
    bike_ground_use(nullptr);
    g_race.terrain = nullptr;
    terrain_free(t);
    return 0;
}
