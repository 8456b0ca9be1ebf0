#include "bike/ground_cells.h"

namespace {

int32_t clamp_index(int32_t i, int32_t n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

Vec3f vertex(const GroundCells* g, int32_t i, int32_t j) {
    return {float(i) * g->cell, ground_sample(g, i, j), float(j) * g->cell};
}

// Index of the first point whose key is unused or above the value, 8 when none is.
int first_point_above(const float keys[kTilePoints], float value, bool squared) {
    int i = 0;
    while (i < kTilePoints) {
        float k = squared ? keys[i] * keys[i] : keys[i];
        if (keys[i] == 0 || value < k) break;
        i++;
    }
    return i;
}

// Fraction of the way from key lo to key hi; equal keys count as reached.
float fraction(float value, float lo, float hi) {
    float span = hi - lo;
    if (!(span > 0)) return 1;
    float f = (value - lo) / span;
    if (!(f > 0)) return 0;
    return f < 1 ? f : 1;
}

const TileType* default_tile() {
    static TileType t = [] {
        TileType d;
        tile_type_defaults(&d);
        return d;
    }();
    return &t;
}

}  // namespace

float ground_sample(const GroundCells* g, int32_t i, int32_t j) {
    int32_t n = g->samples;
    return g->heights[clamp_index(j, n) * n + clamp_index(i, n)];
}

void ground_cell_triangles(const GroundCells* g, int32_t ix, int32_t iz, GeomTriangle out[2]) {
    int32_t f = ((ix + iz) & 1) == 0 ? 1 : 0;
    out[0] = {{vertex(g, ix, iz), vertex(g, ix, iz + 1), vertex(g, ix + 1, iz + f)}};
    out[1] = {{vertex(g, ix + 1, iz + 1), vertex(g, ix + 1, iz), vertex(g, ix, iz + 1 - f)}};
}

const TileType* ground_tile_at(const GroundCells* g, float x, float z) {
    if (!g->tile_map || !g->tiles || g->tile_count <= 0) return default_tile();
    int32_t tiles = int32_t(1) << g->size_exponent;
    float inv = 1.0f / g->cell;
    float limit = float(tiles - 1);
    float u = x * inv * 0.5f, w = z * inv * 0.5f;
    // Not >= 0 (negative or not a number) is tile 0.
    u = u >= 0 ? (u < limit ? u : limit) : 0;
    w = w >= 0 ? (w < limit ? w : limit) : 0;
    int32_t type = g->tile_map[int32_t(w) * tiles + int32_t(u)];
    if (type >= g->tile_count) type = g->tile_count - 1;
    return &g->tiles[type];
}

float ground_friction(const TileType* t, float s2) {
    int i = first_point_above(t->friction_key, s2, true);
    if (i == 0) return t->friction[0];
    if (i == kTilePoints || t->friction_key[i] == 0) return t->friction[i - 1];
    float lo = t->friction_key[i - 1], hi = t->friction_key[i];
    float f = fraction(s2, lo * lo, hi * hi);
    return t->friction[i - 1] + f * (t->friction[i] - t->friction[i - 1]);
}

void ground_roll_resistance(const TileType* t, float s, float* a, float* b) {
    int i = first_point_above(t->roll_key, s, false);
    if (i == 0) {
        *a = t->roll_a[0];
        *b = t->roll_b[0];
        return;
    }
    if (i == kTilePoints || t->roll_key[i] == 0) {
        *a = t->roll_a[i - 1];
        *b = t->roll_b[i - 1];
        return;
    }
    float f = fraction(s, t->roll_key[i - 1], t->roll_key[i]);
    *a = t->roll_a[i - 1] + f * (t->roll_a[i] - t->roll_a[i - 1]);
    *b = t->roll_b[i - 1] + f * (t->roll_b[i] - t->roll_b[i - 1]);
}
