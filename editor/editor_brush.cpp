// The height-field tools and the map geometry they work in.
#include "editor/editor_brush.h"

#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "engine/race_state.h"
#include "world/terrain.h"
#include "world/terrain_height_rule.h"
#include "world/terrain_query.h"

#include <algorithm>
#include <cmath>

namespace {

// Work units of a pass, about a nanosecond each on a current desktop: the
// vertex itself (its distance, weight and write), its reshade (a vertex
// normal of eight triangles), a row of the Smooth disc moved on by one
// column, one sample of the Smudge path, one coarse Snap height, one
// gradient value.
constexpr int32_t kVertexCost = 10;
constexpr int32_t kReshadeCost = 70;
constexpr int32_t kSmoothRowCost = 4;
constexpr int32_t kSmudgeSampleCost = 16;
constexpr int32_t kSnapCost = 20;
// The gradient's painting value: a halving search among the profile's points
// (a profile taken from the ground has one a cell) and a cubic.
constexpr int32_t kGradientValueCost = 40;
constexpr int32_t kMaxSmoothRadius = 1024;

int32_t clamp_index(float v, int32_t hi) {
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= float(hi)) return hi;
    return int32_t(v);
}

inline float start_sample(const float* start, int32_t n, int32_t i, int32_t j) {
    int32_t hi = n - 1;
    i = i < 0 ? 0 : (i > hi ? hi : i);
    j = j < 0 ? 0 : (j > hi ? hi : j);
    return start[int64_t(j) * n + i];
}

// The stroke-start surface between the samples, by the terrain's own triangles.
inline float start_surface(const TerrainRecord* t, const float* start, float x, float z) {
    return terrain_height_rule(x, z, t->cell_size, [&](int i, int j) { return start_sample(start, t->n, i, j); });
}

// Weight of the brush at distance d: 1 inside the inner radius, falling
// smoothly to 0 at the radius.
inline float brush_weight(float d, float inner, float radius) {
    if (d < inner) return 1.0f;
    float t = (d - inner) / (radius - inner);
    return 2.0f * t * t * t - 3.0f * t * t + 1.0f;
}

bool is_gradient_tool(int32_t tool) { return tool >= kToolLinearPaint && tool <= kToolRadialAdd; }

// One vertex of a brush pass, given its target.
inline void brush_vertex(TerrainRecord* t, const BrushPass& p, int32_t x, int32_t z, int64_t s, float w, float target,
                         float h0) {
    float current = t->heights[s];
    float candidate = h0 + w * (target - h0);
    // A stroke never undoes its own work, and passes never move a vertex
    // beyond its target.
    if (!(std::fabs(candidate - h0) > std::fabs(current - h0))) return;
    float v = candidate;
    if (is_gradient_tool(p.tool)) {
        float rate = std::min(p.strength, 1.0f);
        v = current + rate * (candidate - h0);
        v = candidate >= h0 ? std::min(v, candidate) : std::max(v, candidate);
    }
    if (p.submode == kSubModeRaiseOnly && v < h0) v = h0;
    if (p.submode == kSubModeLowerOnly && v > h0) v = h0;
    edit_write_height(t, x, z, v);
}

// The disc of the Smooth brush: half widths of its rows.
struct SmoothDisc {
    int32_t radius;  // I
    int32_t half[kMaxSmoothRadius];
    int64_t count;
};

SmoothDisc g_disc;

void make_disc(int32_t radius) {
    if (g_disc.radius == radius) return;
    g_disc.radius = radius;
    g_disc.count = 0;
    for (int32_t j = 0; j < radius; j++) {
        g_disc.half[j] = int32_t(std::sqrt(double(radius) * radius - double(j) * j));
        g_disc.count += (j == 0 ? 1 : 2) * (2 * int64_t(g_disc.half[j]) + 1);
    }
}

// Smooth along one row: the mean of the disc around each vertex from x0 to x1
// by running sums, each step dropping the column that leaves every disc row
// and adding the one that enters. Sums are exact for heights on a fine grid
// and otherwise equal the full mean to within rounding.
void smooth_row(TerrainRecord* t, const BrushPass& p, int32_t z, int32_t x0, int32_t x1) {
    const float* start = g_editor.start_heights;
    const int32_t n = t->n, radius = p.smooth_radius;
    double sum = 0;
    for (int32_t j = -(radius - 1); j <= radius - 1; j++) {
        int32_t w = g_disc.half[std::abs(j)];
        for (int32_t c = x0 - w; c <= x0 + w; c++) sum += start_sample(start, n, c, z + j);
    }
    const float cell = t->cell_size;
    const float pz = float(z) * cell;
    for (int32_t x = x0;; x++) {
        float dx = float(x) * cell - p.cx, dz = pz - p.cz;
        float d = std::sqrt(dx * dx + dz * dz);
        if (d < p.radius) {
            int64_t s = int64_t(z) * n + x;
            float mean = float(sum / double(g_disc.count));
            brush_vertex(t, p, x, z, s, brush_weight(d, p.inner, p.radius), mean, start[s]);
        }
        if (x == x1) break;
        for (int32_t j = -(radius - 1); j <= radius - 1; j++) {
            int32_t w = g_disc.half[std::abs(j)];
            sum += double(start_sample(start, n, x + 1 + w, z + j)) - double(start_sample(start, n, x - w, z + j));
        }
    }
}

void brush_row(TerrainRecord* t, const BrushPass& p, int32_t z) {
    const float* start = g_editor.start_heights;
    const float cell = t->cell_size;
    const float pz = float(z) * cell;
    const float dz = pz - p.cz;
    if (p.tool == kToolSmooth) {
        // Only the vertices inside the brush need a disc mean.
        int32_t first = -1, last = -1;
        for (int32_t x = p.x0; x <= p.x1; x++) {
            float dx = float(x) * cell - p.cx;
            if (std::sqrt(dx * dx + dz * dz) < p.radius) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first >= 0) smooth_row(t, p, z, first, last);
        return;
    }
    for (int32_t x = p.x0; x <= p.x1; x++) {
        float px = float(x) * cell;
        float dx = px - p.cx;
        float d = std::sqrt(dx * dx + dz * dz);
        if (d >= p.radius) continue;
        int64_t s = int64_t(z) * t->n + x;
        float h0 = start[s];
        float target;
        switch (p.tool) {
        case kToolRaise: target = h0 + p.strength; break;
        case kToolLower: target = h0 - p.strength; break;
        case kToolSmudge: {
            // Samples every half cell along the way the pointer came.
            double sum = 0;
            int32_t count = 0;
            float reach = p.strength * cell;
            for (int32_t i = 0;; i++) {
                float along = float(i) * (cell * 0.5f);
                if (!(along < reach)) break;
                sum += start_surface(t, start, px + p.ux * along, pz + p.uz * along);
                count++;
            }
            target = count > 0 ? float(sum / count) : h0;
            break;
        }
        case kToolLinearPaint: target = edit_gradient_linear_value(px, pz); break;
        case kToolLinearAdd: target = h0 + edit_gradient_linear_value(px, pz); break;
        case kToolRadialPaint: target = edit_gradient_radial_value(px, pz); break;
        case kToolRadialAdd: target = h0 + edit_gradient_radial_value(px, pz); break;
        default: return;
        }
        brush_vertex(t, p, x, z, s, brush_weight(d, p.inner, p.radius), target, h0);
    }
}

void snap_row(TerrainRecord* t, const BrushPass& p, int32_t z) {
    const float* start = g_editor.start_heights;
    const int32_t block = int32_t(1) << p.snap_level;
    const float coarse = t->cell_size * float(block);
    const int32_t n = t->n;
    for (int32_t x = p.x0; x <= p.x1; x++) {
        float v = terrain_height_rule(float(x) * t->cell_size, float(z) * t->cell_size, coarse, [&](int i, int j) {
            return start_sample(start, n, i * block, j * block);
        });
        edit_write_height(t, x, z, v);
    }
}

// Rows a pass may still cover in the budget, at least one.
int32_t rows_in_budget(const BrushPass& p, int64_t budget) {
    int64_t row_cost = int64_t(p.x1 - p.x0 + 1) * p.cost_per_vertex;
    int64_t rows = row_cost > 0 ? budget / row_cost : 1;
    rows = std::max<int64_t>(1, std::min<int64_t>(rows, p.z1 - p.next_row + 1));
    return int32_t(rows);
}

void start_pass(BrushPass& p) {
    p.active = 1;
    p.next_row = p.z0;
    p.next_shade_row = p.shade_z0;
}

}  // namespace

float edit_map_scale() {
    const TerrainRecord* t = g_editor.terrain;
    if (!t || g_race.frame_height <= 0 || g_race.frame_width <= 0) return 0.0f;
    return t->world_size / (std::exp2(edit_zoom()) * float(g_race.frame_height));
}

bool edit_window_map_point(int32_t px, int32_t py, float* x, float* z) {
    const EditorState& e = g_editor;
    *x = e.view_x;
    *z = e.view_z;
    if (!e.terrain || g_race.frame_height <= 0 || g_race.frame_width <= 0) return false;
    float h = float(g_race.frame_height);
    float span = e.terrain->world_size / std::exp2(edit_zoom());
    *x = e.view_x + float(px - g_race.frame_width / 2) / h * span;
    *z = e.view_z + float(py - g_race.frame_height / 2) / h * span;
    return true;
}

bool edit_pointer_map_point(float* x, float* z) { return edit_window_map_point(g_race.pointer_x, g_race.pointer_y, x, z); }

void edit_write_height(TerrainRecord* t, int32_t x, int32_t z, float v) {
    if (!t || !t->heights || t->read_only) return;
    if (x < 0 || z < 0 || x >= t->n || z >= t->n || !std::isfinite(v)) return;
    t->modified = 1;
    if (v > t->max_height) t->max_height = v;
    if (v < t->min_height) t->min_height = v;
    t->heights[int64_t(z) * t->n + x] = v;
}

float edit_start_surface(float x, float z) {
    const TerrainRecord* t = g_editor.terrain;
    if (!t || !g_editor.start_heights) return 0.0f;
    return start_surface(t, g_editor.start_heights, x, z);
}

bool edit_brush_begin() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    float s = edit_map_scale();
    if (!t || !(s > 0.0f)) return false;
    float cx, cz;
    edit_pointer_map_point(&cx, &cz);
    BrushPass p{};
    p.tool = e.tool;
    p.cx = cx;
    p.cz = cz;
    p.radius = edit_radius_pixels() * s;
    p.inner = edit_radius_pixels() * edit_focus() * s;
    p.strength = std::exp2(edit_strength());
    p.submode = edit_submode();
    if (!std::isfinite(p.radius) || !(p.radius > 0.0f)) return false;
    if (p.tool == kToolSmudge) {
        float dx = e.smudge_x - cx, dz = e.smudge_z - cz;
        float len = std::sqrt(dx * dx + dz * dz);
        if (!(len >= 1.0f)) return false;
        p.ux = dx / len;
        p.uz = dz / len;
        e.smudge_x = cx + p.ux;
        e.smudge_z = cz + p.uz;
    }
    const float cell = t->cell_size;
    const int32_t hi = t->n - 1;
    p.x0 = clamp_index(std::floor((cx - p.radius) / cell), hi);
    p.x1 = clamp_index(std::ceil((cx + p.radius) / cell), hi);
    p.z0 = clamp_index(std::floor((cz - p.radius) / cell), hi);
    p.z1 = clamp_index(std::ceil((cz + p.radius) / cell), hi);
    p.shade_x0 = p.x0;
    p.shade_x1 = p.x1;
    p.shade_z0 = p.z0;
    p.shade_z1 = p.z1;
    p.cost_per_vertex = kVertexCost + kReshadeCost;
    if (p.tool == kToolSmooth) {
        p.smooth_radius = std::clamp(int32_t(p.strength), 1, kMaxSmoothRadius);
        make_disc(p.smooth_radius);
        p.cost_per_vertex += kSmoothRowCost * (2 * p.smooth_radius - 1);
    } else if (p.tool == kToolSmudge) {
        p.cost_per_vertex += kSmudgeSampleCost * int32_t(std::ceil(2.0f * p.strength));
    } else if (is_gradient_tool(p.tool)) {
        p.cost_per_vertex += kGradientValueCost;
    }
    e.pass = p;
    start_pass(e.pass);
    return true;
}

bool edit_snap_begin() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!t || !(edit_map_scale() > 0.0f)) return false;
    float px, pz;
    edit_pointer_map_point(&px, &pz);
    BrushPass p{};
    p.tool = kToolSnap;
    p.strength = std::exp2(edit_strength());
    // The coarse grid: the smallest power of two of cells at least A feet wide.
    int32_t level = 0;
    while (level < 30 && t->cell_size * std::exp2(float(level)) < p.strength) level++;
    p.snap_level = level;
    const int32_t block = int32_t(1) << level, hi = t->n - 1;
    auto corner = [&](float v) {
        float cells = std::floor(v / t->cell_size);
        if (!(cells > 0.0f)) return 0;
        int32_t i = cells >= float(hi) ? hi : int32_t(cells);
        return std::min((i >> level) << level, hi);
    };
    p.x0 = corner(px);
    p.z0 = corner(pz);
    p.x1 = int32_t(std::min<int64_t>(int64_t(p.x0) + block, hi));
    p.z1 = int32_t(std::min<int64_t>(int64_t(p.z0) + block, hi));
    p.shade_x0 = p.x0 - 1;
    p.shade_x1 = p.x1 + 1;
    p.shade_z0 = p.z0 - 1;
    p.shade_z1 = p.z1 + 1;
    p.cost_per_vertex = kVertexCost + kReshadeCost + kSnapCost;
    e.pass = p;
    start_pass(e.pass);
    return true;
}

void edit_pass_run(int64_t budget) {
    EditorState& e = g_editor;
    BrushPass& p = e.pass;
    TerrainRecord* t = e.terrain;
    if (!p.active || !t) {
        p.active = 0;
        return;
    }
    int32_t rows = rows_in_budget(p, budget);
    int32_t first = p.next_row, last = p.next_row + rows - 1;
    for (int32_t z = first; z <= last; z++) {
        if (p.tool == kToolSnap)
            snap_row(t, p, z);
        else
            brush_row(t, p, z);
    }
    p.next_row = last + 1;
    bool done = p.next_row > p.z1;
    // A row's shading depends on the rows beside it: the last row done is
    // shaded again with the next share, once its neighbour has changed.
    int32_t shade_to = done ? p.shade_z1 : last - 1;
    if (shade_to >= p.next_shade_row) {
        terrain_reshade_rect(t, p.shade_x0, p.next_shade_row, p.shade_x1, shade_to);
        p.next_shade_row = shade_to + 1;
    }
    if (done) p.active = 0;
    e.modified = 1;
    edit_status("Update needed!");
    t->version++;
}

void edit_pass_finish() {
    while (g_editor.pass.active) edit_pass_run(kPassUnbounded);
}
