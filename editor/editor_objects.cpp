// The object tools: timing gates, billboards, statues, the tile map and
// decals. They edit the track's arrays in place; the editor's save writes
// them back.
//
// Selections are indices into those arrays: every use checks them against
// the array, and a delete moves them with the objects that move down, so
// that they keep naming the object that was selected.
#include "editor/editor_brush.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "engine/race_state.h"
#include "engine/rng.h"
#include "engine/texture.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track_assets.h"
#include "world/track_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A gate keeps at least this radius (feet): a gate of no width could never be
// passed and the race would not end.
constexpr float kMinGateRadius = 1.0f;

float dist(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }

bool pointer(float* x, float* z) { return edit_pointer_map_point(x, z); }

void erase_at(DynArray* a, int32_t i) {
    if (i < 0 || i >= a->count) return;
    char* base = static_cast<char*>(a->data);
    std::memmove(base + int64_t(i) * a->elem_size, base + int64_t(i + 1) * a->elem_size,
                 size_t(a->count - 1 - i) * size_t(a->elem_size));
    a->count--;
}

// A selection after object `removed` left its array: the same object, or -1
// when it was the one removed.
int32_t after_removal(int32_t selected, int32_t removed) {
    if (selected == removed) return -1;
    return selected > removed ? selected - 1 : selected;
}

bool read_only() { return !g_editor.terrain || g_editor.terrain->read_only; }
void mark_modified() {
    if (g_editor.terrain) g_editor.terrain->modified = 1;
}

// Forward direction (x, z) of an angle.
void forward(float a, float* x, float* z) {
    *x = -std::sin(a);
    *z = -std::cos(a);
}
// The angle whose forward direction is (x, z) (need not be unit).
float angle_of(float x, float z) { return std::atan2(-x, -z); }

// -pi .. pi, both ends included.
float random_angle() { return float(crt_rand()) / 32767.0f * 2.0f * kPi - kPi; }

// The first of n objects (index order) whose centre is within r of (px, pz),
// with drag 1; else the first whose turning handle is, with drag 2; -1 and
// drag 0 when none. place(i, handle, &x, &z) gives the point, false to skip i.
template <class Place>
int32_t pick_centre_then_handle(int32_t n, float px, float pz, Place place, int32_t* drag) {
    const float r = edit_pick_radius();
    for (int32_t pass = 1; pass <= 2; pass++)
        for (int32_t i = 0; i < n; i++) {
            float x, z;
            if (place(i, pass == 2, &x, &z) && dist(x, z, px, pz) < r) {
                *drag = pass;
                return i;
            }
        }
    *drag = 0;
    return -1;
}

// --- Billboards --------------------------------------------------------------

int32_t billboard_count() { return g_objects.billboards.count; }
bool valid_billboard(int32_t i) { return i >= 0 && i < billboard_count(); }

// The first billboard within r of (x, z), visiting every one once from the
// one after the selection; -1 when none.
int32_t billboard_near(float x, float z, float r) {
    int32_t n = billboard_count();
    if (n <= 0) return -1;
    int32_t from = std::clamp(g_editor.billboard, 0, n - 1);
    for (int32_t k = 1; k <= n; k++) {
        int32_t i = (from + k) % n;
        const Billboard* b = track_billboard(i);
        if (dist(b->x, b->z, x, z) < r) return i;
    }
    return -1;
}

// A copy of the selected billboard at (x, z), which becomes the last placed.
void billboard_copy_at(float x, float z) {
    EditorState& e = g_editor;
    if (!valid_billboard(e.billboard)) return;
    const Billboard source = *track_billboard(e.billboard);  // the add may move the list
    const char* name = source.name ? source.name : tex_name_by_tid(source.texture);
    int32_t before = billboard_count();
    int32_t i = track_billboard_add(x, source.y_offset, z, source.height, source.aspect, name);
    if (billboard_count() == before) return;  // the list could not grow
    Billboard* b = track_billboard(i);
    std::memcpy(b->tint, source.tint, 3);
    e.last_billboard = i;
}

// --- Statues -----------------------------------------------------------------

int32_t statue_count() { return g_objects.statues.count; }
bool editable_statue(int32_t i) { return i >= g_race.first_editable_statue && i < statue_count(); }

void statue_handle(const Statue& s, float* x, float* z) {
    float fx, fz, d = edit_handle_distance();
    forward(s.angle, &fx, &fz);
    *x = s.x + d * fx;
    *z = s.z + d * fz;
}

// --- Tiles -------------------------------------------------------------------

int tile_at(const TerrainRecord* t, int c, int r) {
    int side = 1 << t->k;
    c = std::clamp(c, 0, side - 1);
    r = std::clamp(r, 0, side - 1);
    return t->tile_map[int64_t(r) * side + c];
}

bool tile_on_map(const TerrainRecord* t, int c, int r) {
    int side = 1 << t->k;
    return c >= 0 && r >= 0 && c < side && r < side;
}

void store_tile(TerrainRecord* t, int c, int r, int type) {
    if (!tile_on_map(t, c, r) || t->read_only) return;
    t->modified = 1;
    t->tile_map[int64_t(r) * (1 << t->k) + c] = uint8_t(type);
}

// --- Decals ------------------------------------------------------------------

bool has_decals(const TerrainRecord* t) { return t && t->decals.data; }
Decal* decal_at(const TerrainRecord* t, int32_t i) { return static_cast<Decal*>(vorn_array_at(&t->decals, i)); }
bool valid_decal(const TerrainRecord* t, int32_t i) { return has_decals(t) && i >= 0 && i < t->decals.count; }

bool same_kind(const Decal* a, const Decal* b) { return a->texture == b->texture && a->image == b->image; }

// Whether the tools see decal d, given the kind to keep (nullptr: no decal
// selected).
bool considered(const Decal* d, const Decal* kind) {
    if (g_edit_panel.hide_different.index == 0) return true;
    return kind && same_kind(d, kind);
}

void decal_handle(const Decal& d, float* x, float* z) {
    float fx, fz, h = edit_handle_distance();
    forward(d.angle, &fx, &fz);
    *x = d.x + h * fx;
    *z = d.z + h * fz;
}

void set_angle(Decal* d, float a) {
    d->angle = a;
    d->sine = std::sin(a);
    d->cosine = std::cos(a);
}

float decal_spacing() { return float(g_edit_panel.decal_spacing.value); }

// The front point of decal d: where a Flow2 chain goes on.
void decal_front(const Decal& d, float* x, float* z) {
    float fx, fz, half = decal_spacing() * d.size1 / 2.0f;
    forward(d.angle, &fx, &fz);
    *x = d.x + half * fx;
    *z = d.z + half * fz;
}

}  // namespace

// --- Gates -------------------------------------------------------------------

void edit_gate_handle(const Gate& g, float* x, float* z) {
    float len = std::hypot(g.nx, g.nz);
    *x = g.x;
    *z = g.z;
    if (len > 0.0f) {
        *x += g.radius * g.nx / len;
        *z += g.radius * g.nz / len;
    }
}

void edit_gate_press() {
    EditorState& e = g_editor;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    float r = edit_pick_radius();
    for (int32_t i = 0; i < g_race.gate_count; i++) {
        const Gate& g = g_race.gates[i];
        float hx, hz;
        edit_gate_handle(g, &hx, &hz);
        if (dist(g.x, g.z, px, pz) < r || dist(hx, hz, px, pz) < r) {
            e.gate = i;
            e.drag = dist(g.x, g.z, px, pz) < r ? 1 : 2;
            return;
        }
    }
    e.drag = 0;
    e.gate = -1;
    for (int32_t i = 0; i < g_race.gate_count; i++) {
        const Gate& g = g_race.gates[i];
        float dx = px - g.x, dz = pz - g.z;
        // Inside its radius on the side where the gate counts as passed.
        if (std::hypot(dx, dz) < g.radius && dx * g.nx + dz * g.nz > 0.0f) {
            e.gate = i;
            return;
        }
    }
}

void edit_gate_drag() {
    EditorState& e = g_editor;
    if (read_only() || e.drag == 0 || e.gate < 0 || e.gate >= g_race.gate_count) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    Gate& g = g_race.gates[e.gate];
    if (e.drag == 1) {
        g.x = px;
        g.y = 0.0f;
        g.z = pz;
    } else {
        float nx = px - g.x, nz = pz - g.z, len = std::hypot(nx, nz);
        if (len >= kMinGateRadius) {
            g.nx = nx;
            g.nz = nz;
            g.radius = len;
        } else {
            // Too close to the centre: the direction follows the pointer while
            // it has one, the radius stays at its least.
            if (len > 0.0f) {
                g.nx = nx / len;
                g.nz = nz / len;
            }
            g.radius = kMinGateRadius;
        }
        g.ny = 0.0f;
    }
    mark_modified();
}

// --- Billboards --------------------------------------------------------------

void edit_billboard_press() {
    EditorState& e = g_editor;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    int32_t i = billboard_near(px, pz, edit_pick_radius());
    if (i >= 0) {
        e.billboard = i;
        e.last_billboard = -1;
        MenuSlider& h = g_edit_panel.height;
        h.value = std::clamp(double(track_billboard(i)->y_offset), h.min, h.max);
        return;
    }
    billboard_copy_at(px, pz);
}

void edit_billboard_drag() {
    EditorState& e = g_editor;
    if (!valid_billboard(e.billboard) || !valid_billboard(e.last_billboard)) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    const Billboard* last = track_billboard(e.last_billboard);
    // Copies lie at least their drawn width apart, times the spacing.
    float q = last->aspect * last->height * float(g_edit_panel.billboard_spacing.value);
    if (!(dist(last->x, last->z, px, pz) >= q)) return;
    if (billboard_near(px, pz, q) >= 0) return;
    billboard_copy_at(px, pz);
}

void edit_billboard_delete() {
    EditorState& e = g_editor;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    int32_t i = billboard_near(px, pz, edit_pick_radius());
    // Particle sprites and the flaggers' billboards belong to the game.
    if (i < g_race.first_editable_billboard) return;
    erase_at(&g_objects.billboards, i);
    // The scene renderer's scratch keeps one entry a billboard.
    if (g_objects.billboard_scratch.count > g_objects.billboards.count)
        g_objects.billboard_scratch.count = g_objects.billboards.count;
    e.billboard = after_removal(e.billboard, i);
    e.last_billboard = after_removal(e.last_billboard, i);
}

// --- Statues -----------------------------------------------------------------

void edit_statue_pick() {
    EditorState& e = g_editor;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    e.statue = pick_centre_then_handle(statue_count(), px, pz, [](int32_t i, bool handle, float* x, float* z) {
        const Statue* s = track_statue(i);
        *x = s->x;
        *z = s->z;
        if (handle) statue_handle(*s, x, z);
        return true;
    }, &e.drag);
}

void edit_statue_drag() {
    EditorState& e = g_editor;
    // The starting gates' statues stand where the start is: they stay.
    if (read_only() || !editable_statue(e.statue) || e.drag == 0) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    Statue* s = track_statue(e.statue);
    if (e.drag == 1) {
        s->x = px;
        s->z = pz;
        track_statue_update_pose(s);
        mark_modified();
        statue_grid_rebuild();
        return;
    }
    // Statues that face the eye do not turn.
    if (!(s->angle < 3.25f)) return;
    float a = std::atan2(s->x - px, s->z - pz);
    // An upright statue (angle at or below -2 pi) stays upright.
    s->angle = s->angle > -2.0f * kPi ? a : a - 4.0f * kPi;
    track_statue_update_pose(s);
    mark_modified();
}

void edit_statue_delete() {
    EditorState& e = g_editor;
    if (read_only()) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    float r = edit_pick_radius();
    for (int32_t i = g_race.first_editable_statue; i < statue_count(); i++) {
        Statue* s = track_statue(i);
        if (!(dist(s->x, s->z, px, pz) < r)) continue;
        if (s->shape && g_track_assets.shape_free) g_track_assets.shape_free(s->shape);
        erase_at(&g_objects.statues, i);
        e.statue = after_removal(e.statue, i);
        statue_grid_rebuild();
        mark_modified();
        return;
    }
}

void edit_statue_duplicate() {
    EditorState& e = g_editor;
    if (read_only() || e.statue < 0 || e.statue >= statue_count()) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    const Statue s = *track_statue(e.statue);  // the add may move the list
    const char* texture = s.texture_name ? s.texture_name : tex_name_by_tid(s.texture);
    track_statue_add(px, s.y_offset, pz, s.angle, s.model_name, texture, s.shape_name);
    statue_grid_rebuild();
    mark_modified();
}

void edit_statue_interpolate() {
    EditorState& e = g_editor;
    if (read_only()) return;
    int32_t n = statue_count(), s = e.statue;
    // Only the track's own statues move: the starting gates' stay.
    if (s < g_race.first_editable_statue || s < 0 || s > n - 3) return;
    const Statue* first = track_statue(s);
    for (int32_t j = s + 1; j < n; j++) {
        const Statue* o = track_statue(j);
        // Names are interned: equal names are one pointer.
        if (o->model_name != first->model_name || o->texture_name != first->texture_name) {
            edit_status("Bad match for interpolate!");
            return;
        }
    }
    const float x0 = first->x, z0 = first->z;
    const Statue* last = track_statue(n - 1);
    const float dx = last->x - x0, dz = last->z - z0;
    for (int32_t j = s + 1; j <= n - 2; j++) {
        Statue* o = track_statue(j);
        float f = float(j - s) / float(n - 1 - s);
        o->x = x0 + f * dx;
        o->z = z0 + f * dz;
        track_statue_update_pose(o);
        mark_modified();
    }
    statue_grid_rebuild();
}

// --- Tiles -------------------------------------------------------------------

bool edit_tile_corners(const TerrainRecord* t, int type, int out[4]) {
    if (type < 0 || type >= t->tiles.count) return false;
    uint32_t d = t->tiles.types[type].descriptor;
    int mask = tile_corner_mask(d), a = tile_material_a(d), b = tile_material_b(d);
    for (int bit = 3; bit >= 0; bit--) out[3 - bit] = (mask >> bit) & 1 ? b : a;
    return true;
}

void edit_tilemap_set_corner(TerrainRecord* t, int c, int r, int b, int mask) {
    if (!t || !t->tile_map) return;
    int current[4];
    if (!edit_tile_corners(t, tile_at(t, c, r), current)) return;
    int wanted[4];
    bool already = true;
    for (int bit = 3; bit >= 0; bit--) {
        bool in_mask = (mask >> bit) & 1;
        wanted[3 - bit] = in_mask ? b : current[3 - bit];
        if (in_mask && current[3 - bit] != b) already = false;
    }
    if (already) return;
    for (int type = 0; type < t->tiles.count; type++) {
        int corners[4];
        edit_tile_corners(t, type, corners);
        if (std::equal(corners, corners + 4, wanted)) {
            store_tile(t, c, r, type);
            return;
        }
    }
}

void edit_tile_paint() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    float s = edit_map_scale();
    if (!t || !t->tile_map || t->tiles.count <= 0 || !(s > 0.0f)) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    const float R = edit_radius_pixels() * s, cell = t->cell_size;
    const int hi = t->n - 2;
    auto index = [&](float v) {
        if (!(v > 0.0f)) return 0;
        return v >= float(hi) ? hi : int(v);
    };
    int x0 = index(std::floor((px - R) / cell)), x1 = index(std::ceil((px + R) / cell));
    int z0 = index(std::floor((pz - R) / cell)), z1 = index(std::ceil((pz + R) / cell));
    // The rectangle reaches one tile further: the refitted neighbours change
    // their pages too.
    terrain_reshade_rect(t, x0 - 2, z0 - 2, x1 + 2, z1 + 2);

    int m = int(g_edit_panel.tile.value);
    if (m < 0 || m >= t->tiles.count) return;
    const uint32_t descriptor = t->tiles.types[m].descriptor;
    int variants[kMaxTileTypes], count = 0;
    for (int i = 0; i < t->tiles.count; i++)
        if (t->tiles.types[i].descriptor == descriptor) variants[count++] = i;
    static constexpr int kNeighbours[8][3] = {{-1, -1, 1}, {0, -1, 3}, {1, -1, 2}, {-1, 0, 5},
                                              {1, 0, 10},  {-1, 1, 4}, {0, 1, 12}, {1, 1, 8}};
    for (int z = z0 | 1; z < z1; z += 2) {
        for (int x = x0 | 1; x < x1; x += 2) {
            if (!(dist(float(x) * cell, float(z) * cell, px, pz) <= R)) continue;
            int E = x / 2, D = z / 2;
            int type = count >= 2 ? variants[crt_rand() % count] : m;
            store_tile(t, E, D, type);
            for (const auto& nb : kNeighbours) edit_tilemap_set_corner(t, E + nb[0], D + nb[1], m, nb[2]);
        }
    }
}

// --- Decals ------------------------------------------------------------------

bool edit_decal_considered(const Decal* d) {
    const TerrainRecord* t = g_editor.terrain;
    const Decal* kind = valid_decal(t, g_editor.decal) ? decal_at(t, g_editor.decal) : nullptr;
    return considered(d, kind);
}

void edit_decal_pick() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!has_decals(t)) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    int32_t drag = 0;
    int32_t i = pick_centre_then_handle(t->decals.count, px, pz, [t](int32_t i, bool handle, float* x, float* z) {
        const Decal* d = decal_at(t, i);
        *x = d->x;
        *z = d->z;
        if (handle) decal_handle(*d, x, z);
        return edit_decal_considered(d);
    }, &drag);
    e.drag = drag;
    if (i >= 0) {
        e.decal = i;
        return;
    }
    edit_decal_add(0);
}

void edit_decal_add(int chained) {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!valid_decal(t, e.decal)) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    const Decal v = *decal_at(t, e.decal);
    Decal d = v;
    const float sd = decal_spacing() * v.size1;
    // The way from the selected decal to the pointer; on its centre, the
    // decal's own forward direction (no NaN from a way of no length).
    float ux, uz, len = dist(px, pz, v.x, v.z);
    if (len > 0.0f) {
        ux = (px - v.x) / len;
        uz = (pz - v.z) / len;
    } else {
        forward(v.angle, &ux, &uz);
    }
    float nx = chained ? v.x + ux * sd : px, nz = chained ? v.z + uz * sd : pz;
    float angle = v.angle;
    switch (g_edit_panel.orientation.index) {
    case kOrientRandom: angle = random_angle(); break;
    case kOrientFlow: angle = len > 0.0f ? angle_of(ux, uz) : v.angle; break;
    case kOrientFlow2: {
        float fx, fz;
        decal_front(v, &fx, &fz);
        float qx = px - fx, qz = pz - fz;
        if (std::hypot(qx, qz) > 0.0f) angle = angle_of(qx, qz);
        float ax, az;
        forward(angle, &ax, &az);
        if (chained) {
            // The new decal begins where the selected one ends.
            nx = fx + sd / 2.0f * ax;
            nz = fz + sd / 2.0f * az;
        } else {
            // It ends at the pointer.
            nx = px - sd / 2.0f * ax;
            nz = pz - sd / 2.0f * az;
        }
        break;
    }
    case kOrientUphill: {
        float n[3];
        terrain_normal_at(t, nx, nz, n);
        float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        float hx = l > 0.0f ? n[0] / l : 0.0f, hz = l > 0.0f ? n[2] / l : 0.0f;
        angle = hx * hx + hz * hz >= 1.0f / 1024.0f ? std::atan2(hx, hz) : random_angle();
        break;
    }
    default: break;
    }
    d.x = nx;
    d.z = nz;
    set_angle(&d, angle);
    if (!vorn_array_append(&t->decals, &d)) return;
    e.decal = t->decals.count - 1;
    terrain_decal_grid_insert(t, e.decal);
}

void edit_decal_drag() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!valid_decal(t, e.decal)) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    Decal* v = decal_at(t, e.decal);
    if (e.drag == 1) {
        if (!(std::fabs(px - v->x) >= 0.001f || std::fabs(pz - v->z) >= 0.001f)) return;
        terrain_decal_grid_remove(t, e.decal);
        v->x = px;
        v->z = pz;
        terrain_decal_grid_insert(t, e.decal);
        return;
    }
    if (e.drag == 2) {
        float a = std::atan2(v->x - px, v->z - pz);
        if (!(std::fabs(a - v->angle) >= 0.001f)) return;
        terrain_decal_grid_remove(t, e.decal);
        set_angle(v, a);
        terrain_decal_grid_insert(t, e.decal);
        return;
    }
    // Painting: the next copy once the pointer is a spacing away.
    float d = dist(px, pz, v->x, v->z);
    if (g_edit_panel.orientation.index == kOrientFlow2) {
        float fx, fz;
        decal_front(*v, &fx, &fz);
        d = std::min(d, dist(px, pz, fx, fz));
    }
    if (d > decal_spacing() * v->size1) edit_decal_add(0);
}

void edit_decal_delete(float radius) {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!has_decals(t)) return;
    float px, pz;
    if (!pointer(&px, &pz)) return;
    if (!(radius > 0.0f)) radius = edit_pick_radius();
    // The kind is the one selected when the delete starts, whatever moves
    // into the selection's slot on the way.
    Decal kind{};
    const bool have_kind = valid_decal(t, e.decal);
    if (have_kind) kind = *decal_at(t, e.decal);
    const Decal* kind_of = have_kind ? &kind : nullptr;
    bool removed = false;
    for (int32_t i = 0; i < t->decals.count;) {
        const Decal* d = decal_at(t, i);
        if (!considered(d, kind_of) || !(dist(d->x, d->z, px, pz) < radius)) {
            i++;
            continue;
        }
        // Its pages go out of date; the decal after it moves into slot i and
        // is looked at next.
        terrain_decal_bounds(t, i);
        erase_at(&t->decals, i);
        e.decal = after_removal(e.decal, i);
        removed = true;
    }
    if (e.decal < 0) {
        e.decal = t->decals.count > 0 ? t->decals.count - 1 : 0;
        if (have_kind)
            for (int32_t i = t->decals.count - 1; i >= 0; i--)
                if (same_kind(decal_at(t, i), &kind)) {
                    e.decal = i;
                    break;
                }
    }
    if (removed) terrain_decal_rebuild_grid(t);
}
