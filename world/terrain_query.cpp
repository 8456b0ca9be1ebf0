/*
 * Answers ground queries by reading height samples through terrain_sample; the record is only
 * read. Point heights go through the shared height rule, slopes come from the one triangle under
 * the point, and vertex normals come from a fan around a sample. Orientation builds on point
 * heights, so it also accepts a null or empty terrain and then treats the ground as flat.
 * terrain_vertex_normal makes no such check and needs a loaded terrain. The functions without a
 * record argument use g_race.terrain as it is at the call.
 */
#include "world/terrain_query.h"

#include "engine/race_state.h"
#include "world/terrain_height_rule.h"

#include <cmath>

namespace {

// The triangle of the cell under a point: its first vertex, the vertex that
// differs from it in x and the one that differs in z.
struct CellTriangle {
    int x0, z0, x1, z1, x2, z2;
};

// Picks the half of the cell by its diagonal; points on the diagonal go to the first return of
// each pair. The first vertex is the right-angled corner, so its two edges run purely along x and
// z. Example: cell (2, 1) is odd, and fractions 0.25 and 0.5 sum to 0.75, giving corner (2, 1)
// with (3, 1) and (2, 2).
inline CellTriangle cell_triangle(int ix, int iz, float fu, float fv) {
    if ((ix + iz) & 1) {
        if (fu + fv <= 1.0f) return {ix, iz, ix + 1, iz, ix, iz + 1};
        return {ix + 1, iz + 1, ix, iz + 1, ix + 1, iz};
    }
    if (fv <= fu) return {ix + 1, iz, ix, iz, ix + 1, iz + 1};
    return {ix, iz + 1, ix + 1, iz + 1, ix, iz};
}

inline void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero or NaN length leaves the vector unchanged instead of dividing by it.
inline void normalise(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0) {
        float inv = 1.0f / len;
        v[0] *= inv;
        v[1] *= inv;
        v[2] *= inv;
    }
}

}  // namespace

float terrain_height_of(const TerrainRecord* t, float x, float z) {
    if (!t || !t->heights) return 0.0f;
    return terrain_height_rule(x, z, t->cell_size, [t](int i, int j) { return terrain_sample(t, i, j); });
}

float terrain_height(float x, float z) { return terrain_height_of(g_race.terrain, x, z); }

// Samples within r weigh 1, and the weight then falls linearly to 0 at r + cell, so samples enter
// and leave the mean without a jump. With r = 10 and cell = 4, a sample at distance 12 weighs (14
// - 12) / 4 = 0.5.
float terrain_height_averaged(const TerrainRecord* t, float x, float z, float r) {
    if (!t || !t->heights) return 0.0f;
    float cell = t->cell_size;
    // The caller keeps a camera above the ground with r = 10; an unbounded r would
    // make the loop unbounded.
    if (!(r >= 0.0f)) r = 0.0f;
    if (r > t->world_size) r = t->world_size;
    // Only the grid indices are guarded, so that every sane point is used as given.
    int x0 = int(terrain_grid_guard(std::floor((x - r) / cell)));
    int x1 = int(terrain_grid_guard(std::ceil((x + r) / cell)));
    int z0 = int(terrain_grid_guard(std::floor((z - r) / cell)));
    int z1 = int(terrain_grid_guard(std::ceil((z + r) / cell)));
    float outer = r + cell;
    float sum = 0.0f, weights = 0.0f;
    for (int j = z0; j <= z1; j++) {
        for (int i = x0; i <= x1; i++) {
            float dx = float(i) * cell - x, dz = float(j) * cell - z;
            float d2 = dx * dx + dz * dz;
            float w;
            if (d2 < r * r)
                w = 1.0f;
            else if (d2 < outer * outer)
                w = (outer - std::sqrt(d2)) / (outer - r);
            else
                continue;
            sum += terrain_sample(t, i, j) * w;
            weights += w;
        }
    }
    // No sample was in reach, as with a NaN point, where both distance tests fail, or one so far
    // out that the guard moved its indices away from it.
    if (weights == 0.0f) return terrain_sample(t, x0, z0);
    return sum / weights;
}

void terrain_normal_at(const TerrainRecord* t, float x, float z, float out[3]) {
    if (!t || !t->heights) {
        out[0] = 0;
        out[1] = 1;
        out[2] = 0;
        return;
    }
    float cell = t->cell_size;
    float inv = 1.0f / cell;
    // Cell index and fraction both come from the guarded value, so they stay consistent with each
    // other.
    float u = terrain_grid_guard(x * inv);
    float v = terrain_grid_guard(z * inv);
    int ix = int(std::floor(u));
    int iz = int(std::floor(v));
    CellTriangle tri = cell_triangle(ix, iz, u - float(ix), v - float(iz));
    float h0 = terrain_sample(t, tri.x0, tri.z0);
    float a[3] = {float(tri.x1 - tri.x0) * cell, terrain_sample(t, tri.x1, tri.z1) - h0, float(tri.z1 - tri.z0) * cell};
    float b[3] = {float(tri.x2 - tri.x0) * cell, terrain_sample(t, tri.x2, tri.z2) - h0, float(tri.z2 - tri.z0) * cell};
    cross(a, b, out);
    // The vertex order makes the cross product point down in odd cells (y = -cell^2) and up in
    // even ones, so the sign is evened out here.
    if (out[1] < 0) {
        out[0] = -out[0];
        out[1] = -out[1];
        out[2] = -out[2];
    }
}

// Uses the same eight-triangle fan at every sample, although the chessboard cut gives samples with
// ix + iz odd only four mesh triangles. Since the diagonal neighbours are read too, a changed
// height alters the normals of all eight samples around it.
void terrain_vertex_normal(const TerrainRecord* t, int ix, int iz, float out[3]) {
    static const int kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    float cell = t->cell_size;
    float h = terrain_sample(t, ix, iz);
    float q[8][3];
    for (int k = 0; k < 8; k++) {
        q[k][0] = float(kRing[k][0]) * cell;
        q[k][1] = terrain_sample(t, ix + kRing[k][0], iz + kRing[k][1]) - h;
        q[k][2] = float(kRing[k][1]) * cell;
    }
    float sum[3] = {0, 0, 0};
    for (int k = 0; k < 8; k++) {
        float n[3];
        // Taking the later ring point first makes every triangle normal point up; reversing kRing
        // or the operands would turn the result over.
        cross(q[(k + 1) & 7], q[k], n);
        // Unit length before summing gives each triangle an equal say, however steep it is.
        normalise(n);
        sum[0] += n[0];
        sum[1] += n[1];
        sum[2] += n[2];
    }
    normalise(sum);
    out[0] = sum[0];
    out[1] = sum[1];
    out[2] = sum[2];
}

void terrain_orient_on(const TerrainRecord* t, float m[3][3], float x, float z, float angle) {
    if (angle >= 3.25f) {
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) m[r][c] = r == c ? 1.0f : 0.0f;
        return;
    }
    float right[3] = {std::cos(angle), 0.0f, -std::sin(angle)};
    float up[3] = {0.0f, 1.0f, 0.0f};
    if (angle > -2.0f * float(M_PI)) {
        float h0 = terrain_height_of(t, x, z);
        float h1 = terrain_height_of(t, x + 1.0f, z);
        float h2 = terrain_height_of(t, x, z + 1.0f);
        // The step that survives float rounding, not a plain 1, so the slope matches the two
        // points really sampled.
        float dx = (x + 1.0f) - x;
        float dz = (z + 1.0f) - z;
        up[0] = -(h1 - h0) * dz;
        up[1] = dx * dz;
        up[2] = -(h2 - h0) * dx;
        normalise(up);
        if (!(up[1] > 0.0f)) {  // a point so far out that x + 1 == x
            up[0] = 0;
            up[1] = 1;
            up[2] = 0;
        }
    }
    float forward[3];
    // The yawed right vector is horizontal and up has a positive y, so the two are never parallel
    // and forward cannot vanish. Right is then rebuilt from up and forward, which tilts it onto
    // the slope and makes all three perpendicular.
    cross(right, up, forward);
    normalise(forward);
    cross(up, forward, right);
    normalise(up);
    for (int r = 0; r < 3; r++) {
        m[r][0] = right[r];
        m[r][1] = up[r];
        m[r][2] = forward[r];
    }
}

void terrain_orient(float m[3][3], float x, float z, float angle) { terrain_orient_on(g_race.terrain, m, x, z, angle); }
