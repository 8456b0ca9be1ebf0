// The "billboards", "statues" and "flaggers" files. Reading stops at the first
// entry that does not parse, or whose numbers are not finite.
#include "engine/race_state.h"
#include "world/track_assets.h"
#include "world/track_file.h"
#include "world/track_objects.h"
#include "engine/message_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One NaN or infinite value rejects the whole entry, before it can reach the height and pose
// calculations.
bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Returns the caller's own buffer, which the next entry overwrites; track_statue_add interns the
// name before that happens.
const char* name_or_null(const char (&name)[1024]) { return std::strcmp(name, "null") == 0 ? nullptr : name; }

uint32_t load_texture(const char* name) {
    return g_track_assets.texture_load ? g_track_assets.texture_load(name) : 0;
}

// The width of 1023 leaves room for the terminator in each buffer. On failure some names may
// already be overwritten, so callers must not use them.
bool read_names(const ScanSource& src, char (*names)[1024], int count) {
    for (int i = 0; i < count; i++)
        if (scan_from(src, " %1023s ", names[i]) != 1) return false;
    return true;
}

std::string folder() { return g_race.track_folder ? g_race.track_folder : ""; }

}  // namespace

// The second number is an offset above the ground, not an absolute height. The name may start with
// a colour, which track_billboard_add takes off.
void track_billboards_read(const ScanSource& src) {
    float x, y, z, height, aspect;
    char name[1024];
    // A blank before the opening bracket is allowed, so a file that starts with
    // an empty line still reads.
    while (scan_from(src, " [ %f %f %f ] %f %f %1023s ", &x, &y, &z, &height, &aspect, name) == 6) {
        // Entries added before the bad one stay.
        if (!finite({x, y, z, height, aspect})) break;
        track_billboard_add(x, y, z, height, aspect, name);
    }
}

// Each entry has a position, an angle and three names, where the word "null" stands for none. The
// second number is again an offset above the ground.
void track_statues_read(const ScanSource& src) {
    float x, y, z, angle;
    char model[1024], texture[1024], shape[1024];
    while (scan_from(src, " [ %f %f %f ] %f %1023s %1023s %1023s ", &x, &y, &z, &angle, model, texture, shape) == 7) {
        if (!finite({x, y, z, angle})) break;
        track_statue_add(x, y, z, angle, name_or_null(model), name_or_null(texture), name_or_null(shape));
    }
}

// Reads three parts in a fixed order: the start flagger, the lap flagger, then any number of extra
// flaggers. A part that fails ends the reading, and the parts before it stay in use.
void track_flaggers_read(const ScanSource& src) {
    float a[3], b[3], height, aspect, walk = 1.0f;
    char names[5][1024];
    int got = scan_from(src, " [ %f %f %f ] [ %f %f %f ] %f %f %f ", &a[0], &a[1], &a[2], &b[0], &b[1], &b[2], &height,
                        &aspect, &walk);
    // Eight values are enough: when the walk time is left out, the ninth conversion meets the
    // first texture name instead of a number, and read_names goes on from there.
    if (got < 8 || !finite({a[0], a[1], a[2], b[0], b[1], b[2], height, aspect})) return;
    // The walk time may be left out; it must be a positive time.
    if (got < 9 || !(walk > 0.0f) || !std::isfinite(walk)) walk = 1.0f;
    if (!read_names(src, names, 5)) return;
    // Nothing is stored until all five names are read, so an incomplete entry leaves the defaults,
    // with billboard -1.
    StartFlagger& s = g_objects.start_flagger;
    std::memcpy(s.a, a, sizeof a);
    std::memcpy(s.b, b, sizeof b);
    s.walk_time = walk;
    for (int i = 0; i < 5; i++) s.textures[i] = load_texture(names[i]);
    // The flagger keeps an index into the billboard list and starts out with the first of its
    // textures.
    s.billboard = track_billboard_add(a[0], a[1], a[2], height, aspect, names[0]);

    float p[3];
    if (scan_from(src, " [ %f %f %f ] %f %f ", &p[0], &p[1], &p[2], &height, &aspect) != 5 ||
        !finite({p[0], p[1], p[2], height, aspect}) || !read_names(src, names, 4))
        return;
    LapFlagger& l = g_objects.lap_flagger;
    for (int i = 0; i < 4; i++) l.textures[i] = load_texture(names[i]);
    l.billboard = track_billboard_add(p[0], p[1], p[2], height, aspect, names[0]);

    int g[4];
    while (scan_from(src, " [ %f %f %f ] %f %f %d %d %d %d", &p[0], &p[1], &p[2], &height, &aspect, &g[0], &g[1], &g[2],
                     &g[3]) == 9) {
        if (!finite({p[0], p[1], p[2], height, aspect}) || !read_names(src, names, 2)) return;
        ExtraFlagger e{};
        // With 5 gates, 9 becomes 4 and -3 becomes -1. With no gates the upper bound is -1 too, so
        // all four become -1; the inner max keeps the bounds in order.
        for (int i = 0; i < 4; i++) e.gates[i] = std::clamp(g[i], -1, std::max(-1, g_race.gate_count - 1));
        e.texture_a = load_texture(names[0]);
        e.texture_b = load_texture(names[1]);
        e.billboard = track_billboard_add(p[0], p[1], p[2], height, aspect, names[0]);
        vorn_array_append(&g_objects.flaggers, &e);
    }
}

// A missing file adds no billboards and is not an error.
void track_billboards_load(const char* path) {
    TrackFile f(path);
    if (f) track_billboards_read(f.src);
}

void track_statues_load(const char* path) {
    TrackFile f(path);
    if (f) track_statues_read(f.src);
}

void track_flaggers_load(const char* path) {
    TrackFile f(path);
    if (f) track_flaggers_read(f.src);
}

// Writes the entries in the form that track_billboards_read takes, starting after the sprites and
// flaggers.
std::string track_billboards_text() {
    std::string s;
    char buf[1400];
    for (int32_t i = std::max(0, g_race.first_editable_billboard); i < g_objects.billboards.count; i++) {
        const Billboard* b = track_billboard(i);
        // The name as read, so that a texture that failed to load is not lost.
        if (!b->name) continue;
        // Writes the offset rather than the final height, so the billboard follows the ground when
        // the terrain changes.
        std::snprintf(buf, sizeof buf, "[%f %f %f] %f %f ", b->x, b->y_offset, b->z, b->height, b->aspect);
        s += buf;
        // White is written without a prefix. A tint of 255, 128, 0 on "tree.png" gives
        // "#ff8000#tree.png", which track_billboard_add splits again on reading.
        if (b->tint[0] == 255 && b->tint[1] == 255 && b->tint[2] == 255)
            std::snprintf(buf, sizeof buf, "%s\n", b->name);
        else
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x#%s\n", b->tint[0], b->tint[1], b->tint[2], b->name);
        s += buf;
    }
    return s;
}

// Writes one line for each statue that did not come from a starting gate. The buffer has room for
// three names of 1023 characters, the longest that the reader accepts, besides the numbers.
std::string track_statues_text() {
    std::string s;
    char buf[3400];
    // A missing name must still fill its column, since the reader expects seven values on each
    // entry.
    auto name = [](const char* n) { return n ? n : "null"; };
    for (int32_t i = std::max(0, g_race.first_editable_statue); i < g_objects.statues.count; i++) {
        const Statue* st = track_statue(i);
        // The shape is saved only when it loaded: a statue without one collides
        // with nothing, and the file says so.
        std::snprintf(buf, sizeof buf, "[%f %f %f] %f %s %s %s\n", st->x, st->y_offset, st->z, st->angle,
                      name(st->model_name), name(st->texture_name), st->shape ? name(st->shape_name) : "null");
        s += buf;
    }
    return s;
}

int track_billboards_save() {
    // The text is built in full before the file is touched, and a failed write leaves the old file
    // in place.
    if (!track_write_file(track_path(folder(), "billboards"), track_billboards_text())) {
        util_printf_message("Can't open 'billboards'\n");
        return 0;
    }
    return 1;
}

int track_statues_save() {
    if (!track_write_file(track_path(folder(), "statues"), track_statues_text())) {
        util_printf_message("Can't open 'statues'\n");
        return 0;
    }
    return 1;
}
