// Gradients: creation, copying, the height profile and its evaluation, the
// painting values, sampling a profile from the ground, and the Gradient
// Placement and Gradient Edit tools.
//
// Every length a computation divides by is checked first: a gradient may have
// no length (its ends on one point), a pointer may sit on the start, and a
// profile may have a single point. Such cases answer as the nearest sound
// shape instead of a NaN that painting would write into the ground.
#include "editor/editor_brush.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "engine/race_state.h"
#include "world/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

ProfilePoint* points_of(const Gradient* g) { return vorn_array_items<ProfilePoint>(&g->points); }
uint8_t* types_of(const Gradient* g) { return vorn_array_items<uint8_t>(&g->types); }
int32_t point_count(const Gradient* g) { return std::min(g->points.count, g->types.count); }

// Point i and its type out of the profile; later points move down.
void erase_point(Gradient* g, int32_t i) {
    int32_t n = point_count(g);
    if (i < 0 || i >= n) return;
    std::memmove(points_of(g) + i, points_of(g) + i + 1, size_t(n - 1 - i) * sizeof(ProfilePoint));
    std::memmove(types_of(g) + i, types_of(g) + i + 1, size_t(n - 1 - i));
    g->points.count = g->types.count = n - 1;
}

// A point put in at index i (0 .. count). false when the profile cannot grow.
bool insert_point(Gradient* g, int32_t i, ProfilePoint p, uint8_t type) {
    int32_t n = point_count(g);
    g->points.count = g->types.count = n;
    if (n >= kEditorMaxProfilePoints) return false;
    if (!vorn_array_append(&g->points, &p)) return false;
    if (!vorn_array_append(&g->types, &type)) {
        g->points.count--;
        return false;
    }
    std::memmove(points_of(g) + i + 1, points_of(g) + i, size_t(n - i) * sizeof(ProfilePoint));
    std::memmove(types_of(g) + i + 1, types_of(g) + i, size_t(n - i));
    points_of(g)[i] = p;
    types_of(g)[i] = type;
    return true;
}

bool append_point(Gradient* g, float d, float h, uint8_t type) {
    return insert_point(g, point_count(g), ProfilePoint{d, h}, type);
}

float length_of(const Gradient* g) { return std::hypot(g->ex - g->sx, g->ez - g->sz); }

// Slopes are held within a million to one: steeper than any ground, and
// small enough that a cubic over the widest segment stays finite even when
// two points lie a hair apart.
constexpr float kMaxSlope = 1.0e6f;

// The slope of the segment from point j to j + 1 (0 for a segment without width).
float segment_slope(const Gradient* g, int32_t j) {
    const ProfilePoint* p = points_of(g);
    float dd = p[j + 1].d - p[j].d;
    if (!(dd > 0.0f)) return 0.0f;
    return std::clamp((p[j + 1].h - p[j].h) / dd, -kMaxSlope, kMaxSlope);
}

float point_slope(const Gradient* g, int32_t i) {
    int32_t n = point_count(g);
    if (n < 2) return 0.0f;
    if (i <= 0) return segment_slope(g, 0);
    if (i >= n - 1) return segment_slope(g, n - 2);
    const uint8_t* type = types_of(g);
    // A curve meets a straight neighbour without a kink.
    if (type[i - 1] == kSegmentLine) return segment_slope(g, i - 1);
    if (type[i] == kSegmentLine) return segment_slope(g, i);
    return (segment_slope(g, i - 1) + segment_slope(g, i)) / 2.0f;
}

float hermite(const Gradient* g, int32_t i, float t) {
    int32_t n = point_count(g);
    if (n <= 0) return 0.0f;
    const ProfilePoint* p = points_of(g);
    if (i < 0) i = 0;
    if (i >= n - 1) return p[n - 1].h;
    float delta = p[i + 1].d - p[i].d;
    float m0 = point_slope(g, i) * delta, m1 = point_slope(g, i + 1) * delta;
    float h0 = p[i].h, h1 = p[i + 1].h;
    return h0 + m0 * t + (3.0f * (h1 - h0) - 2.0f * m0 - m1) * t * t + (m0 + m1 + 2.0f * (h0 - h1)) * t * t * t;
}

float profile_eval(const Gradient* g, float s) {
    int32_t n = g ? point_count(g) : 0;
    if (n <= 0) return 0.0f;
    const ProfilePoint* p = points_of(g);
    if (!(s >= p[0].d)) return p[0].h;  // NaN too
    // Distances increase, so the segment with d(i) <= s < d(i + 1) is found
    // by halving: painting evaluates the profile once a vertex, and a
    // profile taken from the ground has a point a cell.
    const ProfilePoint* after = std::upper_bound(p, p + n, s, [](float v, const ProfilePoint& q) { return v < q.d; });
    int32_t i = int32_t(after - p) - 1;
    if (i >= n - 1) return p[n - 1].h;
    float t = (s - p[i].d) / (p[i + 1].d - p[i].d);
    if (types_of(g)[i] == kSegmentCurve) return hermite(g, i, t);
    return p[i].h + t * (p[i + 1].h - p[i].h);
}

// Whether the profile is flat: at most two points, all at height 0.
bool is_flat(const Gradient* g) {
    int32_t n = point_count(g);
    if (n > 2) return false;
    for (int32_t i = 0; i < n; i++)
        if (points_of(g)[i].h != 0.0f) return false;
    return true;
}

// Height of point i off the straight line through its neighbours.
float off_line(const Gradient* g, int32_t i) {
    const ProfilePoint* p = points_of(g);
    float t = (p[i].d - p[i - 1].d) / (p[i + 1].d - p[i - 1].d);
    return std::fabs(p[i].h - (p[i - 1].h + t * (p[i + 1].h - p[i - 1].h)));
}

void show_segment_type(const Gradient* g, int32_t i) {
    if (i >= 0 && i < point_count(g)) g_edit_panel.segment_type.index = types_of(g)[i];
}

bool within(float ax, float az, float bx, float bz, float r) { return std::hypot(ax - bx, az - bz) < r; }

}  // namespace

float edit_symbol_unit() {
    const TerrainRecord* t = g_editor.terrain;
    if (!t) return 1.0f;
    return std::max(1.0f, 0.01f * t->world_size / std::exp2(edit_zoom()));
}
float edit_pick_radius() { return edit_symbol_unit() / 2.0f; }
float edit_handle_distance() { return 4.0f * edit_symbol_unit(); }

int edit_gradient_new() {
    EditorState& e = g_editor;
    Gradient g{};
    // The map point under the middle pixel of the window.
    float x = e.view_x, z = e.view_z;
    edit_window_map_point(g_race.frame_width / 2, g_race.frame_height / 2, &x, &z);
    g.sx = x;
    g.sz = z;
    g.ex = x + 50.0f;
    g.ez = z;
    if (e.gradients.count >= kEditorMaxGradients || !vorn_array_init(&g.points, sizeof(ProfilePoint)) ||
        !vorn_array_init(&g.types, 1) || !vorn_array_append(&e.gradients, &g)) {
        vorn_array_free(&g.points);
        vorn_array_free(&g.types);
        return 0;
    }
    e.gradient = e.gradients.count - 1;
    edit_gradient_flatten();
    return 1;
}

void edit_gradient_flatten() {
    Gradient* g = edit_selected_gradient();
    if (!g) return;
    g->points.count = 0;
    g->types.count = 0;
    append_point(g, 0.0f, 0.0f, kSegmentLine);
    // A zero-length gradient keeps one point: distances must increase.
    float length = length_of(g);
    if (length > 0.0f) append_point(g, length, 0.0f, kSegmentLine);
    g_editor.point = -1;
}

void edit_gradient_copy() {
    EditorState& e = g_editor;
    Gradient* source = edit_selected_gradient();
    if (!source) {
        edit_status("No gradient selected");
        return;
    }
    Gradient from = *source;
    if (!edit_gradient_new()) return;
    Gradient* g = edit_selected_gradient();
    // 10 ft to the side, (dz, -dx) of the direction; a gradient without
    // length is taken as pointing along +x, as a new one does.
    float dx = from.ex - from.sx, dz = from.ez - from.sz;
    float len = std::hypot(dx, dz);
    float ox = 0.0f, oz = -10.0f;
    if (len > 0.0f) {
        ox = dz * 10.0f / len;
        oz = -dx * 10.0f / len;
    }
    g->sx = from.sx + ox;
    g->sz = from.sz + oz;
    g->ex = from.ex + ox;
    g->ez = from.ez + oz;
    g->points.count = g->types.count = 0;
    int32_t n = point_count(&from);
    for (int32_t i = 0; i < n; i++) {
        const ProfilePoint& p = points_of(&from)[i];
        if (!append_point(g, p.d, p.h, types_of(&from)[i])) break;
    }
    e.point = -1;
}

void edit_gradient_set_from_terrain() {
    EditorState& e = g_editor;
    Gradient* g = edit_selected_gradient();
    const TerrainRecord* t = e.terrain;
    if (!g || !t) return;
    g->points.count = g->types.count = 0;
    float length = length_of(g);
    float ux = 0.0f, uz = 0.0f;
    if (length > 0.0f) {
        ux = (g->ex - g->sx) / length;
        uz = (g->ez - g->sz) / length;
    }
    // A sample a cell, each at i times the step (a running sum would drift
    // and could put the last sample a hair before the end). A gradient far
    // longer than the terrain takes wider steps so that its profile stays
    // within the profile's bound.
    float step = t->cell_size;
    if (length / step > float(kEditorMaxProfilePoints - 2)) step = length / float(kEditorMaxProfilePoints - 2);
    for (int32_t i = 0;; i++) {
        float d = float(i) * step;
        if (!(d < length)) break;
        if (!append_point(g, d, edit_start_surface(g->sx + ux * d, g->sz + uz * d), kSegmentCurve)) break;
    }
    if (point_count(g) == 0 || points_of(g)[point_count(g) - 1].d < length)
        append_point(g, length, edit_start_surface(g->ex, g->ez), kSegmentCurve);

    // Points on the line through their neighbours go, their segments straight.
    for (int32_t i = point_count(g) - 2; i >= 1; i--) {
        if (off_line(g, i) < 1.0f / 1024.0f) {
            erase_point(g, i);
            types_of(g)[i - 1] = kSegmentLine;
        }
    }
    // Points between two curves that the curve nearly passes anyway go too.
    for (int32_t i = point_count(g) - 2; i >= 1; i--) {
        const uint8_t* type = types_of(g);
        if (type[i - 1] == kSegmentCurve && type[i] == kSegmentCurve && off_line(g, i) < 0.0625f) erase_point(g, i);
    }
    e.point = -1;
}

float edit_gradient_profile_eval(float s) { return profile_eval(edit_selected_gradient(), s); }

float edit_gradient_point_slope(int i) {
    const Gradient* g = edit_selected_gradient();
    return g ? point_slope(g, i) : 0.0f;
}

float edit_gradient_hermite(int i, float t) {
    const Gradient* g = edit_selected_gradient();
    return g ? hermite(g, i, t) : 0.0f;
}

float edit_gradient_linear_value(float x, float z) {
    const Gradient* g = edit_selected_gradient();
    if (!g || point_count(g) == 0) return 0.0f;
    float dx = g->ex - g->sx, dz = g->ez - g->sz;
    float len = std::hypot(dx, dz);
    // Without a direction every point is at the start.
    float s = len > 0.0f ? ((x - g->sx) * dx + (z - g->sz) * dz) / len : 0.0f;
    return profile_eval(g, s);
}

float edit_gradient_radial_value(float x, float z) {
    const Gradient* g = edit_selected_gradient();
    if (!g || point_count(g) == 0) return 0.0f;
    float vx = x - g->sx, vz = z - g->sz;
    float dx = g->ex - g->sx, dz = g->ez - g->sz;
    float len = std::hypot(dx, dz);
    float along = vx * dx + vz * dz;
    float s;
    if (!(len > 0.0f) || along >= 0.0f) {
        // In front of the start (a gradient without length: all around it).
        s = std::hypot(vx, vz);
    } else {
        float ex = dx / len, ez = dz / len, ve = vx * ex + vz * ez;
        s = std::hypot(vx - ex * ve, vz - ez * ve);
    }
    return profile_eval(g, s);
}

void edit_gradient_placement_press() {
    EditorState& e = g_editor;
    Gradient* g = edit_selected_gradient();
    if (!g) return;
    e.dragged = 0;
    float px, pz;
    if (!edit_pointer_map_point(&px, &pz)) return;
    float r = edit_pick_radius();
    if (within(px, pz, g->sx, g->sz, r)) {
        e.drag = 1;
        return;
    }
    if (within(px, pz, g->ex, g->ez, r)) {
        e.drag = 2;
        return;
    }
    e.drag = 0;
    for (int32_t i = e.gradients.count - 1; i >= 0; i--) {
        const Gradient* o = edit_gradient_at(i);
        if (within(px, pz, o->sx, o->sz, r) || within(px, pz, o->ex, o->ez, r)) {
            e.gradient = i;
            e.point = -1;
            return;
        }
    }
}

void edit_gradient_placement_drag() {
    EditorState& e = g_editor;
    Gradient* g = edit_selected_gradient();
    if (!g || (e.drag != 1 && e.drag != 2)) return;
    float px, pz;
    if (!edit_pointer_map_point(&px, &pz)) return;
    bool flat = is_flat(g);
    if (e.drag == 1) {
        if (!flat) {
            g->ex += px - g->sx;
            g->ez += pz - g->sz;
        }
        g->sx = px;
        g->sz = pz;
    } else if (flat) {
        g->ex = px;
        g->ez = pz;
    } else {
        // Turning about the start; a pointer on the start gives no direction.
        float dx = px - g->sx, dz = pz - g->sz, len = std::hypot(dx, dz);
        if (!(len > 0.0f)) return;
        int32_t n = point_count(g);
        float reach = n > 0 ? points_of(g)[n - 1].d : 0.0f;
        g->ex = g->sx + dx / len * reach;
        g->ez = g->sz + dz / len * reach;
    }
    e.dragged = 1;
}

void edit_gradient_placement_release() {
    EditorState& e = g_editor;
    Gradient* g = edit_selected_gradient();
    // A flat gradient's profile spans its new length.
    if (g && e.dragged && is_flat(g)) edit_gradient_flatten();
    e.dragged = 0;
}

void edit_gradient_edit_click() {
    EditorState& e = g_editor;
    Gradient* g = edit_selected_gradient();
    if (!g) return;
    float px, pz;
    if (!edit_pointer_map_point(&px, &pz)) return;
    float r = edit_pick_radius();
    int32_t n = point_count(g);
    for (int32_t i = 0; i < n; i++) {
        const ProfilePoint& p = points_of(g)[i];
        if (within(px, pz, g->sx + p.d, g->sz - p.h, r)) {
            e.point = i;
            e.drag = 1;
            show_segment_type(g, i);
            return;
        }
    }
    e.drag = 0;
    if (n < 2) return;
    for (int32_t i = 1; i < n; i++) {
        const ProfilePoint* p = points_of(g);
        if (!(g->sx + p[i - 1].d < px && px < g->sx + p[i].d)) continue;
        float d = px - g->sx;
        // The distance must lie strictly between its neighbours' in floats too.
        if (!(p[i - 1].d < d && d < p[i].d)) return;
        if (!insert_point(g, i, ProfilePoint{d, g->sz - pz}, types_of(g)[i - 1])) return;
        e.point = i;
        e.drag = 1;
        show_segment_type(g, i);
        return;
    }
}

void edit_gradient_edit_drag() {
    EditorState& e = g_editor;
    Gradient* g = edit_selected_gradient();
    int32_t n = g ? point_count(g) : 0;
    int32_t k = e.point;
    if (e.drag != 1 || k < 0 || k >= n) return;
    float px, pz;
    if (!edit_pointer_map_point(&px, &pz)) return;
    float d = px - g->sx, h = g->sz - pz;
    float step = float(g_edit_panel.granularity.value);
    if (step > 0.0f) {
        d = std::floor(d / step + 0.5f) * step;
        h = std::floor(h / step + 0.5f) * step;
    }
    ProfilePoint* p = points_of(g);
    if (k == 0 || k == n - 1) {
        p[k].h = h;
        return;
    }
    if (p[k - 1].d < d && d < p[k + 1].d) {
        p[k] = ProfilePoint{d, h};
        return;
    }
    // Dragged past a neighbour: the point goes.
    erase_point(g, k);
    e.drag = 0;
    e.point = -1;
}
