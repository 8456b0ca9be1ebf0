/*
 * Answers the contact code's questions about the ground in two halves. The geometric half turns a
 * ball into a range of cells, finds the highest sample over that range so a walk can be ruled out
 * early, and corrects contact normals. The surface half picks the tile type under a point and
 * interpolates its friction and rolling resistance between speed points. Nothing here changes the
 * ground it reads.
 */
#include "bike/ground_cells.h"

#include <cmath>

namespace {

constexpr Vec3f kUp = {0, 1, 0};
// Cell coordinates beyond this are far outside any ground.
constexpr float kFarthestCell = 1e9f;

// lo is inclusive and hi exclusive: centre 5, reach 1 and cell 2 give 2 and 3, so cell 2 alone.
bool axis_range(float centre, float reach, float cell, float inv, int32_t* lo, int32_t* hi) {
    float a = ground_per_cell(centre - reach, cell, inv), b = ground_per_cell(centre + reach, cell, inv);
    // The negated tests also refuse NaN. They must precede the conversions, which are undefined
    // for values an int32_t cannot hold; the limit also keeps hi - lo from overflowing.
    if (!(std::fabs(a) < kFarthestCell) || !(std::fabs(b) < kFarthestCell)) return false;
    *lo = int32_t(std::floor(a));
    *hi = int32_t(std::ceil(b));
    // An overlong range loses cells at its high end only.
    if (*hi - *lo > kGroundCellsMax) *hi = *lo + kGroundCellsMax;
    return true;
}

int32_t clamp_index(int32_t i, int32_t n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// Index of the first point whose key is unused or above the value, 8 when none is.
int first_point_above(const float keys[kTilePoints], float value, bool squared) {
    int i = 0;
    while (i < kTilePoints) {
        float k = squared ? keys[i] * keys[i] : keys[i];
        // A zero key ends the list. A value equal to a key moves past it, and NaN runs on to the
        // last used point.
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
    // Built on the first call and kept, so the returned pointer stays valid.
    static TileType t = [] {
        TileType d;
        tile_type_defaults(&d);
        return d;
    }();
    return &t;
}

}  // namespace

bool ground_cells_near(const GroundCells* g, Vec3f c, float reach, GroundCellRange* r) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
    const float inv = ground_exact_reciprocal(g->cell);
    return axis_range(c.x, reach, g->cell, inv, &r->x0, &r->x1) &&
           axis_range(c.z, reach, g->cell, inv, &r->z0, &r->z1);
}

float ground_cells_top(const GroundCells* g, const GroundCellRange& r) {
    // Cell ends are exclusive, but as sample indices x1 and z1 are the last cells' far corners, so
    // both count. A range off the grid collapses onto the edge samples, as in ground_sample.
    int32_t n = g->samples;
    int32_t i0 = clamp_index(r.x0, n), i1 = clamp_index(r.x1, n), j0 = clamp_index(r.z0, n), j1 = clamp_index(r.z1, n);
    // Two running maxima, every other sample each, for a shorter chain: the
    // same highest value (of two zeros either sign may come back; callers
    // only compare it).
    float top = -INFINITY, other = -INFINITY;
    for (int32_t j = j0; j <= j1; j++) {
        const float* row = g->heights + int64_t(j) * n;
        int32_t i = i0;
        for (; i < i1; i += 2) {
            top = row[i] > top ? row[i] : top;
            other = row[i + 1] > other ? row[i + 1] : other;
        }
        // An odd number of samples leaves one over: 3 to 7 runs as 3-4, 5-6, then 7.
        if (i == i1) top = row[i] > top ? row[i] : top;
    }
    return other > top ? other : top;
}

Vec3f ground_contact_normal(Vec3f n) {
    n = vec_normalize_or(n, kUp);
    if (n.y < 0) {
        // The horizontal part must be at least 1/32 long, about 1.8 degrees off vertical, to give
        // a usable direction.
        if (n.x * n.x + n.z * n.z >= 1.0f / 1024)
            n.y = 0;
        else
            n = kUp;
    }
    // Dropping y shortens the vector: (0.6, -0.8, 0) became (0.6, 0, 0) and here becomes (1, 0,
    // 0).
    return vec_normalize_or(n, kUp);
}

void ground_cell_triangles(const GroundCells* g, int32_t ix, int32_t iz, GeomTriangle out[2]) {
    ground_cell_triangles_of(g, ix, iz, ground_cell_corners(g, ix, iz), out);
}

const TileType* ground_tile_at(const GroundCells* g, float x, float z) {
    if (!g->tile_map || !g->tiles || g->tile_count <= 0) return default_tile();
    int32_t tiles = int32_t(1) << g->size_exponent;
    float inv = ground_exact_reciprocal(g->cell);
    if (inv == 0) inv = 1.0f / g->cell;
    float limit = float(tiles - 1);
    // Half, because a tile spans two cells: x = 13 with 2 ft cells gives 3.25, tile 3.
    float u = x * inv * 0.5f, w = z * inv * 0.5f;
    // Not >= 0 (negative or not a number) is tile 0.
    u = u >= 0 ? (u < limit ? u : limit) : 0;
    w = w >= 0 ? (w < limit ? w : limit) : 0;
    int32_t type = g->tile_map[int32_t(w) * tiles + int32_t(u)];
    // Map entries beyond the type list use its last type.
    if (type >= g->tile_count) type = g->tile_count - 1;
    return &g->tiles[type];
}

float ground_friction(const TileType* t, float s2) {
    int i = first_point_above(t->friction_key, s2, true);
    if (i == 0) return t->friction[0];
    // Past the last used point its value holds, with no extrapolation.
    if (i == kTilePoints || t->friction_key[i] == 0) return t->friction[i - 1];
    float lo = t->friction_key[i - 1], hi = t->friction_key[i];
    // Keys are plain speeds, so they are squared to match s2: keys 2 and 4 with s2 = 10 give (10 -
    // 4) / (16 - 4) = 0.5.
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
    // Both curves share the keys, so one fraction serves a and b.
    float f = fraction(s, t->roll_key[i - 1], t->roll_key[i]);
    *a = t->roll_a[i - 1] + f * (t->roll_a[i] - t->roll_a[i - 1]);
    *b = t->roll_b[i - 1] + f * (t->roll_b[i] - t->roll_b[i - 1]);
}
