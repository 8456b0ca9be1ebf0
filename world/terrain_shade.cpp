// Shading of the ground from the sun, and the one change to the heights: smooth
// dents and bumps (wheel ruts).
#include "world/lighting.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"

#include <algorithm>
#include <cmath>

namespace {

inline uint8_t shade_byte(float value) {
    float v = value * 0.5f * 255.0f;
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 255.0f) return 255;
    return uint8_t(int(v));
}

inline uint8_t normal_byte(float c) {
    float v = c * 127.0f;
    int i = v >= 127.0f ? 127 : (v <= -127.0f ? -127 : (v == v ? int(v) : 0));
    return uint8_t(i + 128);
}

}  // namespace

void terrain_reshade_rect(TerrainRecord* t, int x0, int z0, int x1, int z1) {
    if (!t->heights) return;
    int hi = t->n - 1;
    x0 = std::max(0, std::min(x0, hi));
    x1 = std::max(0, std::min(x1, hi));
    z0 = std::max(0, std::min(z0, hi));
    z1 = std::max(0, std::min(z1, hi));
    const Lighting& l = g_lighting;
    for (int j = z0; j <= z1; j++) {
        for (int i = x0; i <= x1; i++) {
            int64_t s = int64_t(j) * t->n + i;
            float normal[3];
            terrain_vertex_normal(t, i, j, normal);
            float lit = l.sun_vector[0] * normal[0] + l.sun_vector[1] * normal[1] + l.sun_vector[2] * normal[2];
            lit = std::clamp(lit, 0.0f, 1.0f);
            int shadow = t->shadows ? t->shadows[s] : 0;
            float diffuse = lit * (1.0f - float(shadow) / 255.0f);
            uint8_t* px = t->shading + s * 3;
            for (int c = 0; c < 3; c++) px[c] = shade_byte(l.sun_colour[c] * diffuse + l.ambient[c]);
            if (t->ground_normal_maps && t->normal_image) {
                uint8_t* np = t->normal_image + s * 3;
                np[0] = normal_byte(normal[0]);
                np[1] = uint8_t(255 - shadow);
                np[2] = normal_byte(normal[2]);
            }
        }
    }
    terrain_invalidate_pages(t, x0, z0, x1, z1);
}

void terrain_deform(TerrainRecord* t, float x, float z, float radius, float depth) {
    if (depth == 0.0f || !t->heights) return;
    // A read-only terrain (online races) keeps its heights and its version.
    if (t->read_only) return;
    float h = radius / t->cell_size;
    float fx = x / t->cell_size, fz = z / t->cell_size;
    // Non-finite or absurd input would overflow the grid arithmetic; such a rut
    // cannot be meant.
    if (!(std::fabs(fx) < 1.0e9f && std::fabs(fz) < 1.0e9f && h >= 0.0f && h < 1.0e9f && std::isfinite(depth)))
        return;
    int64_t m = int64_t(std::ceil(h));
    int64_t ix = int64_t(std::floor(fx)), iz = int64_t(std::floor(fz));
    int64_t hi = t->n - 1;
    // Only samples inside the grid change, so the loops run over the overlap only.
    int64_t i0 = std::max<int64_t>(ix - m + 1, 0), i1 = std::min<int64_t>(ix + m, hi);
    int64_t j0 = std::max<int64_t>(iz - m + 1, 0), j1 = std::min<int64_t>(iz + m, hi);
    for (int64_t j = j0; j <= j1; j++) {
        for (int64_t i = i0; i <= i1; i++) {
            float dz = fz - float(j), dx = fx - float(i);
            float d = std::sqrt(dz * dz + dx * dx);
            if (d > h) continue;
            float s = d / h;
            float w = h > 0.0f ? 2.0f * s * s * s - 3.0f * s * s + 1.0f : 1.0f;
            float& height = t->heights[j * t->n + i];
            // Held within the bounds every terrain file keeps, however often the
            // ground is dug or raised there.
            height = std::clamp(height + depth * w, -kTerrainMaxHeight, kTerrainMaxHeight);
            if (height > t->max_height) t->max_height = height;
            if (height < t->min_height) t->min_height = height;
            t->modified = 1;
        }
    }
    // The changed samples run from ix - m + 1 to ix + m; the vertex normals of the
    // samples one beyond on both sides change with them.
    auto clamp_int = [hi](int64_t v) { return int(std::max<int64_t>(-1, std::min<int64_t>(v, hi + 1))); };
    terrain_reshade_rect(t, clamp_int(ix - m), clamp_int(iz - m), clamp_int(ix + m + 1), clamp_int(iz + m + 1));
    t->version++;
}
