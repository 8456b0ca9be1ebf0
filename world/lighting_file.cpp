// The "lighting" file: keyword lines for sun, ambient light, planes, sky, fog and flares.
#include "engine/model_draw.h"
#include "engine/race_state.h"
#include "world/lighting.h"
#include "world/track_assets.h"
#include "world/track_file.h"
#include "engine/message_log.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool finite3(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Scans into a local copy first, so a malformed or non-finite line leaves out as it was and the
// default or earlier value stands.
bool read_vector(std::string_view arg, float out[3]) {
    float v[3];
    if (scan_text(arg, " [ %f %f %f ] ", &v[0], &v[1], &v[2]) != 3 || !finite3(v)) return false;
    std::memcpy(out, v, sizeof v);
    return true;
}

// The sky face a keyword names (north, east, south, west, up), or -1.
int sky_face(std::string_view key) {
    static const char* const kFaces[5] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u"};
    for (int i = 0; i < 5; i++)
        if (key == kFaces[i]) return i;
    return -1;
}

// The view points into the line buffer and need not end in a zero byte, hence the copy. The result
// is 0 when no loader is set, which the callers treat as no texture.
uint32_t load_texture(std::string_view name) {
    std::string n(name);
    return g_track_assets.texture_load ? g_track_assets.texture_load(n.c_str()) : 0;
}

}  // namespace

void track_lighting_free() { vorn_array_free(&g_flares); }

// Resets everything first, so nothing from the previous track survives, then applies the lines in
// file order; for a repeated keyword the last valid line wins, except that each flare line adds a
// flare.
void track_lighting_read(const ScanSource* src) {
    Lighting& l = g_lighting;
    l = lighting_defaults();
    track_lighting_free();
    vorn_array_init(&g_flares, int32_t(sizeof(Flare)));
    for (uint32_t& t : g_race.sky_textures) t = 0;
    g_race.sky_env_texture = 0;
    g_race.fog_density = 0;

    // Without a file the defaults stand, with no sky and no flares.
    if (!src) return;

    // Collects flare_element lines until a flare_point or flare_vector line gives the position and
    // completes the flare, so elements must come before their position line. Elements with no such
    // line after them are dropped.
    Flare flare{};
    char line[1024];
    while (scan_gets(*src, line, sizeof line)) {
        std::string_view s(line);
        // Splits the line into keyword and argument: "  fog [ 1 1 1 ] 0.01" followed by a line end
        // gives the key "fog" and the argument "[ 1 1 1 ] 0.01". Trailing spaces stay in the
        // argument, and so in a sky texture's name.
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
        size_t k = i;
        while (k < s.size() && !is_blank(s[k])) k++;
        std::string_view key = s.substr(i, k - i);
        while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) k++;
        std::string_view arg = s.substr(k);
        // The argument is cut at the line end; a carriage return counts as one.
        size_t cut = arg.find_first_of("\r\n");
        if (cut != std::string_view::npos) arg = arg.substr(0, cut);
        // Blank lines are skipped here; otherwise they would reach the unknown keyword branch and
        // end the reading.
        if (key.empty()) continue;

        if (key == "sun_vector") {
            read_vector(arg, l.sun_vector);
        } else if (key == "sun_color") {
            read_vector(arg, l.sun_colour);
        } else if (key == "ambient") {
            read_vector(arg, l.ambient);
        } else if (key == "global_ambient") {
            read_vector(arg, l.global_ambient);
        } else if (int face = sky_face(key); face >= 0) {
            g_race.sky_textures[face] = load_texture(arg);
        } else if (key == "sky_env") {
            g_race.sky_env_texture = load_texture(arg);
        } else if (key == "flare_element") {
            float p[2], c[3], size;
            char name[1024];
            // The count is tested first, so the values are looked at only once all seven were
            // scanned. An element beyond kFlareElements is ignored, and its texture is not loaded.
            if (scan_text(arg, " [ %f %f ] [ %f %f %f ] %f %1023s", &p[0], &p[1], &c[0], &c[1], &c[2], &size, name) ==
                    7 &&
                std::isfinite(p[0]) && std::isfinite(p[1]) && finite3(c) && std::isfinite(size) &&
                flare.element_count < kFlareElements) {
                int e = flare.element_count++;
                flare.placement[e][0] = p[0];
                flare.placement[e][1] = p[1];
                std::memcpy(flare.colour[e], c, sizeof c);
                flare.half_size[e] = size;
                flare.texture[e] = load_texture(name);
            }
        } else if (key == "flare_point" || key == "flare_vector") {
            // If the position does not parse, the collected elements are kept and go to the next
            // valid flare line.
            if (read_vector(arg, flare.position)) {
                flare.is_direction = key == "flare_vector" ? 1 : 0;
                vorn_array_append(&g_flares, &flare);
                flare = Flare{};
            }
        } else if (key == "fog") {
            float c[3], density;
            if (scan_text(arg, " [ %f %f %f ] %f ", &c[0], &c[1], &c[2], &density) == 4 && finite3(c) &&
                std::isfinite(density)) {
                std::memcpy(g_race.fog_colour, c, sizeof c);
                g_race.fog_density = density;
            }
        } else if (key == "dynamic_lighting") {
            int v;
            if (scan_text(arg, "%d", &v) == 1) l.dynamic_lighting = v > 0 ? 1 : 0;
        } else if (key == "near_plane" || key == "far_plane") {
            float v;
            // Infinity is let through because lighting_finish clamps it: an infinite far plane
            // becomes 2^20. NaN is refused, so the earlier value stays.
            if (scan_text(arg, "%f", &v) == 1 && !std::isnan(v)) (key == "near_plane" ? l.near_plane : l.far_plane) = v;
        } else {
            std::string k(key);
            util_printf_message("Error reading lighting: Unknown identifier '%.950s'\n", k.c_str());
            // An unknown keyword ends the reading, but the values read so far are kept and the
            // steps after the loop still run.
            break;
        }
    }

    lighting_finish(&l);
    // Models lit by their own colour borrow the ambient light and give it back.
    model_set_ambient(l.global_ambient, l.ambient);
    static const char* const kSkyDefaults[5] = {"@sky-n.ppm", "@sky-e.ppm", "@sky-s.ppm", "@sky-w.ppm", "@sky-u.ppm"};
    // Zero means that the file named no texture for this face or that loading it gave 0; both
    // cases get the built-in picture.
    for (int i = 0; i < 5; i++)
        if (!g_race.sky_textures[i]) g_race.sky_textures[i] = load_texture(kSkyDefaults[i]);
    if (!g_race.sky_env_texture) g_race.sky_env_texture = load_texture("@sky-env.ppm");
}

void track_lighting_load(const char* path) {
    TrackFile f(path);
    // src points into f, which lives until the read has returned.
    track_lighting_read(f ? &f.src : nullptr);
}
