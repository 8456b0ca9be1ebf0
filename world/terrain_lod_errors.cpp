// The level-of-detail thresholds: how far each node's coarse surface departs
// from the heights, turned into the squared distance below which the node is
// subdivided. The pass is resumable so that a deformation never stalls a frame.
#include "world/terrain_lod.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A right triangle of a node square: the right-angle corner, the directions of
// its two legs and their length in samples.
struct NodeTriangle {
    int cx, cz, dx, dz;
};

// The two triangles of node (x, z) with corners (x0, z0) .. (x1, z1): split along
// the diagonal from (x1, z0) to (x0, z1) when x and z have the same parity,
// along the other diagonal otherwise.
NodeTriangle node_triangle(int x, int z, int x0, int z0, int x1, int z1, int half) {
    if (((x ^ z) & 1) == 0) return half == 0 ? NodeTriangle{x0, z0, 1, 1} : NodeTriangle{x1, z1, -1, -1};
    return half == 0 ? NodeTriangle{x1, z0, -1, 1} : NodeTriangle{x0, z1, 1, -1};
}

// Largest distance between a row of a triangle and the plane through its corners.
float row_error(const TerrainRecord* t, const NodeTriangle& tri, int m, int row) {
    const float* h = t->heights;
    int n = t->n;
    float hc = h[int64_t(tri.cz) * n + tri.cx];
    float ha = h[int64_t(tri.cz) * n + tri.cx + tri.dx * m] - hc;
    float hb = h[int64_t(tri.cz + tri.dz * m) * n + tri.cx] - hc;
    float inv = 1.0f / float(m);
    int z = tri.cz + tri.dz * row;
    const float* line = h + int64_t(z) * n;
    float base = hc + hb * float(row) * inv;
    float e = 0.0f;
    for (int j = 0; j <= m - row; j++) {
        float plane = base + ha * float(j) * inv;
        e = std::max(e, std::fabs(line[tri.cx + tri.dx * j] - plane));
    }
    return e;
}

float threshold_at(const float* thresholds, int d, int x, int z) {
    int side = 1 << d;
    if (x < 0 || z < 0 || x >= side || z >= side) return 0.0f;  // outside the terrain
    return thresholds[terrain_node_index(d, x, z)];
}

// The node's threshold once its error E is known.
void finish_node(TerrainRecord* t, int d, int x, int z, float error) {
    float* next = t->node_thresholds_next;
    float s = t->world_size * std::ldexp(1.0f, -d);
    float detail = t->detail_factor;
    float root = error / detail + s * float(M_SQRT1_2);
    float threshold = root * root;
    if (d < t->k) {
        int cx = 2 * x, cz = 2 * z;
        for (int i = 0; i < 4; i++) threshold = std::max(threshold, threshold_at(next, d + 1, cx + (i & 1), cz + (i >> 1)));
        // The eight nodes one level deeper that touch this node's edges from
        // outside: when any of them is subdivided, so is this node, so that no
        // node is ever drawn next to one two levels finer.
        static const int kOutside[8][2] = {{0, -1}, {1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
        float m = 0.0f;
        for (const auto& o : kOutside) m = std::max(m, threshold_at(next, d + 1, cx + o[0], cz + o[1]));
        float reach = std::sqrt(m) + s * 0.5f * std::sqrt(10.0f) * 0.50048828125f;
        threshold = std::max(threshold, reach * reach);
    }
    next[terrain_node_index(d, x, z)] = threshold;
}

}  // namespace

int terrain_compute_lod_errors(TerrainRecord* t, int32_t budget) {
    if (!t->heights) return 1;
    TerrainErrorPass& p = t->error_pass;
    // A detail factor that is not a positive number gives no usable bound; the
    // built-in terrain detail stands in for it.
    if (!(t->detail_factor > 0.0f) || !std::isfinite(t->detail_factor)) t->detail_factor = 0.02f;
    // The unlimited budget is more than any terrain's whole pass costs.
    int64_t remaining = budget;
    {
        if (p.finished_version == t->version) return 1;
        if (p.finished_version >= 0) {
            // A new pass, for the version of now.
            p.finished_version = -t->version;
            p.depth = t->k;
            p.row = p.column = p.half = p.tri_row = 0;
            p.max_error = 0.0f;
        }
        while (p.depth >= 0) {
            int d = p.depth;
            int side = 1 << d;
            int h = (t->n - 1) >> (d + 1);
            int m = 2 * h;
            while (p.row < side) {
                while (p.column < side) {
                    int x = p.column, z = p.row;
                    int x0 = 2 * x * h, z0 = 2 * z * h;
                    while (p.half < 2) {
                        NodeTriangle tri = node_triangle(x, z, x0, z0, x0 + m, z0 + m, p.half);
                        if (p.tri_row == 0) remaining -= 10;
                        while (p.tri_row <= m) {
                            p.max_error = std::max(p.max_error, row_error(t, tri, m, p.tri_row));
                            remaining -= (m - p.tri_row + 1) - 2;
                            p.tri_row++;
                            if (remaining < 0 && p.tri_row <= m) return 0;
                        }
                        p.tri_row = 0;
                        p.half++;
                        if (remaining < 0 && p.half < 2) return 0;
                    }
                    finish_node(t, d, x, z, p.max_error);
                    p.max_error = 0.0f;
                    p.half = 0;
                    p.column++;
                    if (remaining < 0) return 0;
                }
                p.column = 0;
                p.row++;
            }
            p.row = 0;
            p.depth--;
        }
        // The pass is complete: its thresholds take over. When the heights
        // changed meanwhile, the next call starts the pass for them.
        std::swap(t->node_thresholds, t->node_thresholds_next);
        p.finished_version = -p.finished_version;
        p.depth = t->k;
        p.row = p.column = p.half = p.tri_row = 0;
        p.max_error = 0.0f;
        return p.finished_version == t->version;
    }
}
