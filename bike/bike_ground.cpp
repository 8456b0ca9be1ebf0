/*
 * Keeps the pointer to the ground the bikes collide with, set either to a caller's view or to a
 * file-local view over the terrain's own arrays, which are borrowed and must outlive its use.
 */
#include "bike/bike_ground.h"

#include "world/terrain.h"
#include "world/terrain_height_rule.h"

#include <cmath>

const GroundCells* g_bike_ground = nullptr;

namespace {

GroundCells g_terrain_ground;

}  // namespace

void bike_ground_use(const GroundCells* ground) { g_bike_ground = ground; }

void bike_ground_from_terrain(const TerrainRecord* t) {
    if (!t || !t->heights || t->n < 2) {
        g_bike_ground = nullptr;
        return;
    }
    int32_t count = t->tiles.count;
    g_terrain_ground = {t->heights, t->n, t->k, t->cell_size, t->tile_map, count > 0 ? t->tiles.types : nullptr, count};
    g_bike_ground = &g_terrain_ground;
}

float ground_height(const GroundCells* g, float x, float z) {
    // No ground reads as height 0.
    if (!g || !g->heights) return 0.0f;
    return terrain_height_rule(x, z, g->cell, [g](int i, int j) { return ground_sample(g, i, j); });
}
