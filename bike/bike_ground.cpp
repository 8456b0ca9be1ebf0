#include "bike/bike_ground.h"

#include "world/terrain.h"

#include <cmath>

const GroundCells* g_bike_ground = nullptr;

namespace {

GroundCells g_terrain_ground;

// Grid coordinates beyond this are far outside any terrain (the terrain query's guard).
constexpr float kGridLimit = 1.0e9f;

float grid_guard(float u) {
    if (std::fabs(u) <= kGridLimit) return u;
    if (u > 0) return kGridLimit;
    if (u < 0) return -kGridLimit;
    return 0.0f;
}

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
    if (!g || !g->heights) return 0.0f;
    float inv = 1.0f / g->cell;
    float u = grid_guard(x * inv);
    float v = grid_guard(z * inv);
    int ix = int(std::floor(u));
    int iz = int(std::floor(v));
    float fu = u - float(ix);
    float fv = v - float(iz);
    auto h = [g](int i, int j) { return ground_sample(g, i, j); };
    if ((ix + iz) & 1) {
        if (fu + fv <= 1.0f) {
            float h00 = h(ix, iz);
            return h00 + fu * (h(ix + 1, iz) - h00) + fv * (h(ix, iz + 1) - h00);
        }
        float h11 = h(ix + 1, iz + 1);
        return h11 + (1.0f - fu) * (h(ix, iz + 1) - h11) + (1.0f - fv) * (h(ix + 1, iz) - h11);
    }
    if (fv <= fu) {
        float h10 = h(ix + 1, iz);
        return h10 + (1.0f - fu) * (h(ix, iz) - h10) + fv * (h(ix + 1, iz + 1) - h10);
    }
    float h01 = h(ix, iz + 1);
    return h01 + fu * (h(ix + 1, iz + 1) - h01) + (1.0f - fv) * (h(ix, iz) - h01);
}
