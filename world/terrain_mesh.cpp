// The per-frame level-of-detail mesh: which nodes are subdivided for this eye,
// and the walk that draws the flagged tree as triangle fans without cracks.
//
// Every fan belongs to a flagged node: a flagged node with no flagged child is
// one full fan, one with some flagged children draws the quadrants of its
// unflagged children from its own fan and recurses into the others. An edge
// midpoint is emitted only where the neighbour of the same depth is flagged,
// which matches what that neighbour draws as long as the flagged set is closed
// upwards and never has a flagged node next to an unflagged one two levels
// coarser; the thresholds and the page windows below keep both true.
#include "world/terrain_lod.h"

#include "engine/render_counters.h"
#include "engine/render_options.h"
#include "platform/vorn_log.h"
#include "world/terrain_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rim slots of a fan as offsets in half sizes from the centre; odd slots are
// corners, even slots edge midpoints.
constexpr int kRim[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};

// Children nearest first for each camera quadrant (bit 0: camera at or beyond
// the centre in x, bit 1 likewise in z).
constexpr int kChildOrder[4][4][2] = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                      {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
                                      {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
                                      {{1, 1}, {0, 1}, {1, 0}, {0, 0}}};
constexpr int kQuadrantTurn[4] = {0, 6, 2, 4};

// The drawing of a partly subdivided node, for the mask of flagged children
// (bit i: the i-th nearest child): fans of the node's own rim (first slot and
// slot count, for quadrant 0) and children, in order.
struct DrawStep {
    int8_t child;  // -1: a fan
    int8_t first, count;
};
struct DrawPlan {
    DrawStep steps[4];
    int count;
};
constexpr DrawPlan kPlans[15] = {
    {{}, 0},
    {{{-1, 2, 7}, {0, 0, 0}}, 2},
    {{{-1, 3, 4}, {1, 0, 0}, {-1, 0, 4}}, 3},
    {{{-1, 2, 5}, {1, 0, 0}, {0, 0, 0}}, 3},
    {{{-1, 4, 4}, {2, 0, 0}, {-1, 7, 4}}, 3},
    {{{-1, 4, 5}, {2, 0, 0}, {0, 0, 0}}, 3},
    {{{-1, 4, 3}, {1, 0, 0}, {2, 0, 0}, {-1, 0, 3}}, 4},
    {{{-1, 4, 3}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 4},
    {{{3, 0, 0}, {-1, 6, 7}}, 2},
    {{{3, 0, 0}, {-1, 6, 3}, {-1, 2, 3}, {0, 0, 0}}, 4},
    {{{3, 0, 0}, {1, 0, 0}, {-1, 0, 5}}, 3},
    {{{3, 0, 0}, {1, 0, 0}, {-1, 2, 3}, {0, 0, 0}}, 4},
    {{{3, 0, 0}, {2, 0, 0}, {-1, 6, 5}}, 3},
    {{{3, 0, 0}, {2, 0, 0}, {-1, 6, 3}, {0, 0, 0}}, 4},
    {{{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {-1, 0, 3}}, 4},
};

inline int half_size(const TerrainRecord* t, int d) { return (t->n - 1) >> (d + 1); }

bool flagged_at(const TerrainRecord* t, int d, int x, int z) {
    int side = 1 << d;
    if (x < 0 || z < 0 || x >= side || z >= side) return false;
    return terrain_node_flagged(t, terrain_node_index(d, x, z));
}

void flag_all_of_depth(TerrainRecord* t, int d) {
    int side = 1 << d;
    for (int z = 0; z < side; z++)
        for (int x = 0; x < side; x++) terrain_node_flag(t, terrain_node_index(d, x, z));
}

// The window of depth i, widened where the window one level finer reaches its
// edge: every node next to a subdivided node of the finer window, and every
// parent of one, is subdivided too.
void window_range(int base, int side, int finer_lo, int finer_hi, int* lo, int* hi) {
    *lo = base;
    *hi = std::min(base + kNearWindow, side);
    if (finer_hi > finer_lo) {
        *lo = std::min(*lo, (finer_lo - 1) >> 1);
        *hi = std::max(*hi, (finer_hi >> 1) + 1);
    }
    *lo = std::max(*lo, 0);
    *hi = std::min(*hi, side);
}

void refine(TerrainRecord* t, int d, int x, int z) {
    int64_t index = terrain_node_index(d, x, z);
    if (!terrain_node_flagged(t, index)) {
        int h = half_size(t, d);
        float cx = float((2 * x + 1) * h) * t->cell_size - t->camera_pos[0];
        float cz = float((2 * z + 1) * h) * t->cell_size - t->camera_pos[2];
        if (!(cx * cx + cz * cz < t->node_thresholds[index])) return;
        terrain_node_flag(t, index);
    }
    if (d == t->k) return;
    for (int i = 0; i < 4; i++) refine(t, d + 1, 2 * x + (i & 1), 2 * z + (i >> 1));
}

struct Walk {
    TerrainRecord* t;
    const TerrainFanSink* sink;
    int cell_x, cell_z;
};

// An edge midpoint is drawn where the neighbour across that edge is
// subdivided. On the terrain's border there is no neighbour; there the
// midpoint is drawn when a subdivided child of the node ends at it, since the
// child's own fan has a corner there.
bool midpoint_needed(const TerrainRecord* t, int d, int x, int z, int ox, int oz) {
    int side = 1 << d;
    int nx = x + ox, nz = z + oz;
    if (nx >= 0 && nz >= 0 && nx < side && nz < side) return terrain_node_flagged(t, terrain_node_index(d, nx, nz));
    if (d == t->k) return false;
    // The two children along that edge.
    int ax = 2 * x + (ox > 0 ? 1 : 0), az = 2 * z + (oz > 0 ? 1 : 0);
    int bx = ox == 0 ? ax + 1 : ax, bz = oz == 0 ? az + 1 : az;
    return flagged_at(t, d + 1, ax, az) || flagged_at(t, d + 1, bx, bz);
}

// Emits one run of rim slots of node (x, z) of depth d as a fan.
void emit_fan(const Walk& w, int d, int x, int z, int level, int first, int count) {
    TerrainRecord* t = w.t;
    int h = half_size(t, d);
    TerrainFan f;
    f.cx = (2 * x + 1) * h;
    f.cz = (2 * z + 1) * h;
    f.depth = d;
    f.node_x = x;
    f.node_z = z;
    f.level = level;
    f.page_span = 2 << level;
    f.page_x0 = f.cx & ~(f.page_span - 1);
    f.page_z0 = f.cz & ~(f.page_span - 1);
    f.rim_count = 0;
    for (int i = 0; i < count; i++) {
        int s = (first + i) & 7;
        int ox = kRim[s][0], oz = kRim[s][1];
        if ((s & 1) == 0 && !midpoint_needed(t, d, x, z, ox, oz)) continue;
        f.rim_x[f.rim_count] = f.cx + ox * h;
        f.rim_z[f.rim_count] = f.cz + oz * h;
        f.rim_count++;
    }
    t->rim_vertices += f.rim_count;
    g_render_counters.ground_polygons += f.rim_count;
    w.sink->fan(w.sink->context, t, f);
}

bool behind_eye(const TerrainRecord* t, int d, int x, int z) {
    const float* v = t->view_dir;
    int span = 2 * half_size(t, d);
    float px = float((v[0] >= 0.0f ? x + 1 : x) * span) * t->cell_size;
    float pz = float((v[2] >= 0.0f ? z + 1 : z) * span) * t->cell_size;
    float py = v[1] >= 0.0f ? t->max_height : t->min_height;
    const float* c = t->camera_pos;
    return (px - c[0]) * v[0] + (py - c[1]) * v[1] + (pz - c[2]) * v[2] < 0.0f;
}

void draw_node(const Walk& w, int d, int x, int z) {
    TerrainRecord* t = w.t;
    if (behind_eye(t, d, x, z)) return;
    int level = terrain_node_page_level(t, d, x, z);
    if (d == t->k) {
        emit_fan(w, d, x, z, level, 1, 9);
        return;
    }
    int h = half_size(t, d);
    int q = ((2 * x + 1) * h <= w.cell_x ? 1 : 0) | ((2 * z + 1) * h <= w.cell_z ? 2 : 0);
    int mask = 0;
    for (int i = 0; i < 4; i++)
        if (flagged_at(t, d + 1, 2 * x + kChildOrder[q][i][0], 2 * z + kChildOrder[q][i][1])) mask |= 1 << i;
    auto child = [&](int i) { draw_node(w, d + 1, 2 * x + kChildOrder[q][i][0], 2 * z + kChildOrder[q][i][1]); };
    if (mask == 0) {
        emit_fan(w, d, x, z, level, 1, 9);
    } else if (mask == 15) {
        for (int i = 3; i >= 0; i--) child(i);
    } else {
        const DrawPlan& plan = kPlans[mask];
        for (int s = 0; s < plan.count; s++) {
            const DrawStep& step = plan.steps[s];
            if (step.child >= 0)
                child(step.child);
            else
                emit_fan(w, d, x, z, level, (step.first + kQuadrantTurn[q]) & 7, step.count);
        }
    }
}

// The sample cell of the camera, bounded so that far-away or broken positions
// still give an integer cell.
int camera_cell(float position, float cell) {
    float c = std::floor(position / cell);
    if (!(c > -1.0e9f)) return -1000000000;
    if (c > 1.0e9f) return 1000000000;
    return int(c);
}

}  // namespace

void terrain_camera_cell(const TerrainRecord* t, int* cx, int* cz) {
    *cx = camera_cell(t->camera_pos[0], t->cell_size);
    *cz = camera_cell(t->camera_pos[2], t->cell_size);
}

void terrain_lod_refine(TerrainRecord* t) {
    int k = t->k;
    std::memset(t->node_bits, 0, size_t((terrain_node_count(k) + 31) / 32) * sizeof(uint32_t));
    for (int d = 0; d <= k - 6; d++) flag_all_of_depth(t, d);
    int cx, cz;
    terrain_camera_cell(t, &cx, &cz);
    int fx0 = 0, fx1 = 0, fz0 = 0, fz1 = 0;  // the finer window (none yet)
    for (int i = k; i >= 1 && i > k - 6; i--) {
        int lv = k - i, side = 1 << i;
        int x0, x1, z0, z1;
        window_range(terrain_near_origin(t, lv, cx), side, fx0, fx1, &x0, &x1);
        window_range(terrain_near_origin(t, lv, cz), side, fz0, fz1, &z0, &z1);
        for (int z = z0; z < z1; z++)
            for (int x = x0; x < x1; x++) terrain_node_flag(t, terrain_node_index(i, x, z));
        fx0 = x0, fx1 = x1, fz0 = z0, fz1 = z1;
    }
    refine(t, 0, 0, 0);
}

int terrain_node_page_level(const TerrainRecord* t, int d, int x, int z) {
    int k = t->k;
    int cx, cz;
    terrain_camera_cell(t, &cx, &cz);
    // Near pages only hold what their windows show when the windows were
    // placed for this camera cell.
    if (cx != t->near_cell_x || cz != t->near_cell_z) return kFarPageLevel;
    for (int lv = std::max(k - d, g_render.ground_texture_detail_level); lv < kNearLevels; lv++) {
        int px = (x << (k - d)) >> lv, pz = (z << (k - d)) >> lv;
        int q = px - terrain_near_origin(t, lv, cx), r = pz - terrain_near_origin(t, lv, cz);
        if (q >= 0 && q < kNearWindow && r >= 0 && r < kNearWindow && t->near_valid[lv][r][q]) return lv;
    }
    return kFarPageLevel;
}

void terrain_lod_walk(TerrainRecord* t, const TerrainFanSink& sink) {
    Walk w{t, &sink, 0, 0};
    terrain_camera_cell(t, &w.cell_x, &w.cell_z);
    draw_node(w, 0, 0, 0);
}

namespace {

bool crack_below(const TerrainRecord* t, int d, int x, int z) {
    int64_t index = terrain_node_index(d, x, z);
    if (!terrain_node_flagged(t, index)) {
        if (d == t->k) return false;
        static const int kOutside[8][2] = {{0, -1}, {1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
        for (const auto& o : kOutside)
            if (flagged_at(t, d + 1, 2 * x + o[0], 2 * z + o[1])) return true;
        return false;
    }
    if (d == t->k) return false;
    for (int i = 0; i < 4; i++)
        if (crack_below(t, d + 1, 2 * x + (i & 1), 2 * z + (i >> 1))) return true;
    return false;
}

}  // namespace

int terrain_crack_check(TerrainRecord* t) {
    static int reported = 0;
    if (!crack_below(t, 0, 0, 0)) return 0;
    if (!reported) vorn_log("Found a crack!\n");
    reported = 1;
    return 1;
}
