// Billboards and statues: construction, poses, and the statue grid.
#include "world/track_objects.h"

#include "engine/race_state.h"
#include "engine/render_options.h"
#include "platform/vorn_error.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/track_assets.h"
#include "engine/message_log.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

TrackObjects g_objects;

namespace {

// Set nodes do not move when others are added and no name is ever erased, so the pointers handed
// out stay valid across track loads.
std::set<std::string>& interned() {
    static std::set<std::string> names;
    return names;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint32_t load_texture(const std::string& name) {
    return g_track_assets.texture_load ? g_track_assets.texture_load(name.c_str()) : 0;
}

bool ends_with(const std::string& s, const char* end) {
    size_t n = std::strlen(end);
    // placeholder
    return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// The first of the candidate names that loads.
uint32_t first_loading(const std::string& stem, const char* const* endings, int count) {
    // The order of the endings is the order of preference; 0 means that none of them loads.
    for (int i = 0; i < count; i++)
        if (uint32_t t = load_texture(stem + endings[i])) return t;
    return 0;
}

// A statue's normal ("_norm") or specular ("_spec") map.
uint32_t statue_map(const char* texture, const char* model, const char* kind) {
    // Tries names made from the texture first, then from the model. For "_norm", "wall-repeat.png"
    // leads to "wall_norm-repeat.seq", then ".png" and ".ppm", so the map keeps the repeat mark at
    // its end.
    std::string t = texture ? texture : "";
    std::string k = kind;
    if (ends_with(t, "-repeat.png") || ends_with(t, "-repeat.ppm") || ends_with(t, "-repeat.seq")) {
        const char* endings[3] = {"-repeat.seq", "-repeat.png", "-repeat.ppm"};
        std::string e[3];
        for (int i = 0; i < 3; i++) e[i] = k + endings[i];
        const char* ep[3] = {e[0].c_str(), e[1].c_str(), e[2].c_str()};
        if (uint32_t id = first_loading(t.substr(0, t.rfind('-')), ep, 3)) return id;
    } else if (!t.empty()) {
        // A plain texture has its extension replaced: "rock.png" leads to "rock_norm.seq",
        // "rock_norm.png" and "rock_norm.ppm". A name without a dot is used whole.
        std::string e[3] = {k + ".seq", k + ".png", k + ".ppm"};
        const char* ep[3] = {e[0].c_str(), e[1].c_str(), e[2].c_str()};
        if (uint32_t id = first_loading(t.substr(0, t.rfind('.')), ep, 3)) return id;
    }
    // Reached when there is no texture name or none of its maps loads.
    if (!model) return 0;
    std::string m = model;
    std::string e[3] = {k + ".seq", k + ".png", k + ".ppm"};
    const char* ep[3] = {e[0].c_str(), e[1].c_str(), e[2].c_str()};
    return first_loading(m.substr(0, m.rfind('.')), ep, 3);
}

}  // namespace

// Equal texts give the same pointer. The caller's buffer can be reused afterwards, and the result
// must not be freed.
const char* track_intern(const char* name) {
    if (!name) return nullptr;
    return interned().insert(name).first->c_str();
}

// Frees the old lists first, so it also serves to empty them before another load.
void track_objects_init() {
    track_objects_free();
    vorn_array_init(&g_objects.billboards, int32_t(sizeof(Billboard)));
    vorn_array_init(&g_objects.billboard_scratch, 8);
    vorn_array_init(&g_objects.statues, int32_t(sizeof(Statue)));
    vorn_array_init(&g_objects.flaggers, int32_t(sizeof(ExtraFlagger)));
    for (auto& row : g_objects.statue_grid)
        for (DynArray& cell : row) vorn_array_init(&cell, int32_t(sizeof(int32_t)));
}

void track_objects_free() {
    // Each statue owns its shape instance, so the shapes go back before the array holding the
    // pointers is freed.
    for (int32_t i = 0; i < g_objects.statues.count; i++) {
        Statue* s = track_statue(i);
        if (s->shape && g_track_assets.shape_free) g_track_assets.shape_free(s->shape);
    }
    vorn_array_free(&g_objects.billboards);
    vorn_array_free(&g_objects.billboard_scratch);
    vorn_array_free(&g_objects.statues);
    vorn_array_free(&g_objects.flaggers);
    for (auto& row : g_objects.statue_grid)
        for (DynArray& cell : row) vorn_array_free(&cell);
    g_objects.start_flagger = StartFlagger{};
    // 0 is a valid billboard index, so -1 marks a flagger that has none.
    g_objects.start_flagger.billboard = -1;
    g_objects.start_flagger.walk_time = 1.0f;
    g_objects.lap_flagger = LapFlagger{};
    g_objects.lap_flagger.billboard = -1;
}

// Returns the new billboard's index. When memory runs out it returns the last existing index
// instead, which is -1 for an empty list.
int32_t track_billboard_add(float x, float y_offset, float z, float height, float aspect, const char* name) {
    Billboard b{};
    b.x = x;
    b.z = z;
    b.y_offset = y_offset;
    b.height = height;
    b.aspect = aspect;
    b.tint[0] = b.tint[1] = b.tint[2] = b.tint[3] = 255;
    if (name) {
        size_t len = std::strlen(name);
        // A tint is "#", six hex digits and "#" before the name. "#ff8000#tree.png" gives 255,
        // 128, 0 and the name "tree.png"; with a character that is not a hex digit, the whole text
        // is taken as the name.
        bool tinted = len > 7 && name[0] == '#' && name[7] == '#';
        for (int i = 1; tinted && i < 7; i++) tinted = hex_digit(name[i]) >= 0;
        if (tinted) {
            for (int c = 0; c < 3; c++) b.tint[c] = uint8_t(hex_digit(name[1 + 2 * c]) * 16 + hex_digit(name[2 + 2 * c]));
            name += 8;
        }
        // Nothing may follow the tint; the billboard then has no name or texture, and the save
        // text leaves it out.
        b.name = *name ? track_intern(name) : nullptr;
        if (b.name) b.texture = load_texture(b.name);
    }
    b.y = terrain_height(x, z) + y_offset;
    int32_t last = g_objects.billboards.count - 1;
    // The scratch array grows in step with the billboards, so that it has one element for each. If
    // the second append fails, the first is taken back to keep the counts equal.
    if (!vorn_array_append(&g_objects.billboard_scratch, nullptr)) return last;
    if (!vorn_array_append(&g_objects.billboards, &b)) {
        g_objects.billboard_scratch.count--;
        return last;
    }
    return g_objects.billboards.count - 1;
}

// Must be called after a change to the position, offset or angle, since the height and orientation
// are derived from them. It leaves the statue grid as it is.
void track_statue_update_pose(Statue* s) {
    s->y = terrain_height(s->x, s->z) + s->y_offset;
    terrain_orient(s->orientation, s->x, s->z, s->angle);
}

int32_t track_statue_add(float x, float y_offset, float z, float angle, const char* model, const char* texture,
                         const char* shape) {
    Statue s{};
    s.x = x;
    s.z = z;
    s.y_offset = y_offset;
    s.angle = angle;
    // Angles from 3.25 up also encode a distance as a power of two: 5 gives 32. Smaller angles
    // give 0.
    s.facing_distance = angle >= 3.25f ? std::exp2(angle) : 0.0f;
    // Names are kept even when loading fails, so that the model and texture names survive a save.
    s.model_name = track_intern(model);
    s.texture_name = track_intern(texture);
    s.shape_name = track_intern(shape);
    if (model && g_track_assets.model_load) s.model = g_track_assets.model_load(model);
    // Textures are loaded only for a model that loaded, and the two extra maps only when shaders
    // are in use.
    if (s.model && texture) {
        s.texture = load_texture(texture);
        if (g_render.shaders_in_use) {
            s.normal_map = statue_map(texture, model, "_norm");
            s.specular_map = statue_map(texture, model, "_spec");
        }
    }
    if (shape) {
        if (g_track_assets.shape_instance) s.shape = g_track_assets.shape_instance(shape);
        // The statue is still added, but without a shape it never enters the grid.
        if (!s.shape) util_printf_message("Warning: missing shape file %.900s", shape);
    }
    track_statue_update_pose(&s);
    if (!vorn_array_append(&g_objects.statues, &s)) {
        // The list did not take the statue, so its shape instance has to be released here.
        // Otherwise track_objects_free does it.
        if (s.shape && g_track_assets.shape_free) g_track_assets.shape_free(s.shape);
        return g_objects.statues.count - 1;
    }
    return g_objects.statues.count - 1;
}

// Swaps the ending and loads the result: "flag.png" with ".png" and ".seq" loads "flag.seq". A
// name without the old ending gives 0.
uint32_t track_load_texture_suffixed(const char* name, const char* old_end, const char* new_end) {
    if (!name) return 0;
    std::string n = name;
    if (!ends_with(n, old_end)) return 0;
    return load_texture(n.substr(0, n.size() - std::strlen(old_end)) + new_end);
}

// Eight cells a side cover the world from 1/8 to 7/8 of its size, and positions outside fall into
// the edge cells. In a world of 1024 a cell is 96 wide: 512 gives 0.375 * 4/3 * 8 = 4, and 100
// comes out negative and gives 0.
int statue_grid_cell(float v) {
    const TerrainRecord* t = g_race.terrain;
    float world = t && t->world_size > 0 ? t->world_size : 1.0f;
    float c = std::floor((v / world - 0.125f) * (4.0f / 3.0f) * 8.0f);
    // The limits are applied before the cast, because converting NaN or a float beyond the range
    // of int is undefined.
    if (!(c >= 0.0f)) return 0;  // NaN too
    if (c > 7.0f) return 7;
    return int(c);
}

// Enters the statue in every cell that the square around its radius touches, so one statue can
// appear in several cells. In a world of 1024, x = 224 with radius 10 spans 214 to 234 and so
// takes columns 0 and 1.
void statue_grid_insert(int32_t statue) {
    const Statue* s = track_statue(statue);
    if (!s->shape) return;
    float r = g_track_assets.shape_radius ? g_track_assets.shape_radius(s->shape) : 0.0f;
    int x0 = statue_grid_cell(s->x - r), x1 = statue_grid_cell(s->x + r);
    int z0 = statue_grid_cell(s->z - r), z1 = statue_grid_cell(s->z + r);
    for (int cz = z0; cz <= z1; cz++)
        for (int cx = x0; cx <= x1; cx++) vorn_array_append(&g_objects.statue_grid[cz][cx], &statue);
}

void statue_grid_rebuild() {
    // Only the counts are reset; the cells keep their storage for the refill.
    for (auto& row : g_objects.statue_grid)
        for (DynArray& cell : row) cell.count = 0;
    // Adding in index order leaves the indices in each cell ascending.
    for (int32_t i = 0; i < g_objects.statues.count; i++) statue_grid_insert(i);
}
