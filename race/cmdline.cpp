#include "race/cmdline.h"

#include "engine/path.h"
#include "platform/vorn_log.h"
#include "race/app_hooks.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

CmdLineOptions g_cmdline;

namespace {

// The leading decimal number, 0 when there is none (clamped to int).
int decimal_prefix(const char* s) {
    if (!s) return 0;
    long long v = std::strtoll(s, nullptr, 10);
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// scanf "%d": leading white space, an optional sign, at least one digit; the
// rest of the text is ignored. A value beyond int saturates.
bool parse_int(const char* s, int* out) {
    if (!s) return false;
    while (std::isspace((unsigned char)*s)) s++;
    const char* d = s + (*s == '+' || *s == '-');
    if (!std::isdigit((unsigned char)*d)) return false;
    *out = decimal_prefix(s);
    return true;
}

// scanf "%f" with its leading part. "nan" and "inf" are no numbers to clamp
// and do not parse; a finite number beyond float saturates. End is set past it.
bool parse_float_at(const char* s, float* out, const char** end) {
    if (!s) return false;
    const char* p = s;
    while (std::isspace((unsigned char)*p)) p++;
    if (*p == '+' || *p == '-') p++;
    if (std::tolower((unsigned char)*p) == 'i' || std::tolower((unsigned char)*p) == 'n') return false;
    char* stop = nullptr;
    double v = std::strtod(s, &stop);
    if (stop == s || std::isnan(v)) return false;
    *out = float(std::clamp(v, double(-FLT_MAX), double(FLT_MAX)));
    if (end) *end = stop;
    return true;
}

bool parse_float(const char* s, float* out) { return parse_float_at(s, out, nullptr); }

bool parse_three_floats(const char* s, float out[3]) {
    float v[3];
    const char* p = s;
    for (int i = 0; i < 3; i++) {
        if (!parse_float_at(p, &v[i], &p)) return false;
        if (i < 2 && *p++ != ',') return false;
    }
    for (int i = 0; i < 3; i++) out[i] = v[i];
    return true;
}

enum Match { kNoMatch, kMatched, kFailed, kExitOk };

Match bad_arg(std::string* err, const char* option) {
    *err += "Bad arg for ";
    *err += option;
    *err += "\n";
    return kFailed;
}

// Window sizes and depth are passed on to the window unchecked elsewhere;
// a value no window can have keeps the previous one.
constexpr int kMaxWindowSide = 16384;
constexpr int kMaxColourDepth = 32;
// The slowest frame-rate lock: one frame (128000 ticks) every 1000 s.
constexpr float kMinLockFps = 0.001f;

}  // namespace

int app_opt_match(OptCursor* c, const char* name, const char** value) {
    if (c->remaining <= 0 || c->end_of_options) return 0;
    const char* arg = c->argv[0];
    if (!value) {
        if (std::strcmp(arg, name) != 0) return 0;
        c->argv++;
        c->remaining--;
        return kMatched;
    }
    if (std::strcmp(arg, "--") == 0) {
        c->end_of_options = 1;
        c->argv++;
        c->remaining--;
        return 0;
    }
    if (std::strcmp(arg, name) == 0) {
        c->argv++;
        c->remaining--;
        if (c->remaining > 0) {
            *value = c->argv[0];
            c->argv++;
            c->remaining--;
        } else {
            *value = nullptr;
        }
        return kMatched;
    }
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) == 0 && arg[n] == '=') {
        *value = arg + n + 1;
        c->argv++;
        c->remaining--;
        return kMatched;
    }
    return 0;
}

namespace {

// One pass over the option table, in table order, for the current argument.
Match match_one(OptCursor* c, const CmdLineTargets& t, std::string* err) {
    RenderOptions& r = *t.render;
    CmdLineOptions& o = *t.opts;
    LoopOptions& l = *t.loop;
    const char* v = nullptr;
    int n = 0;
    float f = 0;

    if (app_opt_match(c, "--fugly", nullptr)) { r.plain_shading = 1; return kMatched; }
    if (app_opt_match(c, "--nosound", nullptr)) { o.nosound = 1; return kMatched; }
    if (app_opt_match(c, "--novertexarrays", nullptr)) { r.vertex_arrays_off = 1; return kMatched; }
    if (app_opt_match(c, "--learn", nullptr)) { o.learn = 1; return kMatched; }
    if (app_opt_match(c, "--nolearn", nullptr)) { o.learn = 0; return kMatched; }
    if (app_opt_match(c, "--nommx", nullptr)) {
        if (t.mmx && *t.mmx) vorn_log("Ignoring MMX\n");
        if (t.mmx) *t.mmx = 0;
        return kMatched;
    }
    if (app_opt_match(c, "--debug", nullptr)) { r.debug_level = 1; return kMatched; }
    if (app_opt_match(c, "--super-debug", nullptr)) { r.debug_level = 2; return kMatched; }
    if (app_opt_match(c, "--practice", nullptr)) { r.practice = 1; return kMatched; }
    if (app_opt_match(c, "--warp", nullptr)) { l.warp = 1; return kMatched; }
    if (app_opt_match(c, "--texture-detail", &v)) {
        if (!parse_int(v, &n)) return bad_arg(err, "--texture-detail");
        n = std::clamp(n, 0, 4);
        r.texture_detail_level = n;
        r.ground_texture_detail_level = n;
        return kMatched;
    }
    if (app_opt_match(c, "--ground-texture-detail", &v)) {
        if (!parse_int(v, &n)) return bad_arg(err, "--ground-texture-detail");
        r.ground_texture_detail_level = std::clamp(n, 0, 4);
        return kMatched;
    }
    if (app_opt_match(c, "--roostfrequency", &v)) {
        if (!parse_int(v, &n)) return bad_arg(err, "--roostfrequency");
        r.roost_frequency = std::clamp(n, 0, 1000);
        return kMatched;
    }
    if (app_opt_match(c, "--erode", &v)) {
        if (!parse_float(v, &f)) return bad_arg(err, "--erode");
        r.erode_strength = std::clamp(f, 0.0f, 100.0f);
        return kMatched;
    }
    if (app_opt_match(c, "--detail", &v)) {
        if (!parse_float(v, &f)) return bad_arg(err, "--detail");
        r.terrain_detail = f;
        return kMatched;
    }
    if (app_opt_match(c, "--max-detail-distance", &v)) {
        if (!parse_float(v, &f)) return bad_arg(err, "--max-detail-distance");
        o.max_detail_distance = f;
        return kMatched;
    }
    if (app_opt_match(c, "--lod-scale", &v)) {
        if (!parse_float(v, &f)) return bad_arg(err, "--lod-scale");
        r.lod_scale = std::clamp(f, 0.000001f, 1000000.0f);
        return kMatched;
    }
    if (app_opt_match(c, "--lod-bias", &v)) {
        if (!parse_float(v, &f)) return bad_arg(err, "--lod-bias");
        r.lod_bias = f;
        return kMatched;
    }
    if (app_opt_match(c, "--lock-fps", &v)) {
        if (!parse_float(v, &f)) return bad_arg(err, "--lock-fps");
        // A frame is 1/F seconds of ticks: a lock near 0 would make it endless.
        l.lock_fps = f > 0 && f < kMinLockFps ? kMinLockFps : f;
        return kMatched;
    }
    if (app_opt_match(c, "--fake-lag", &v)) {
        if (!parse_float(v, &f)) return bad_arg(err, "--fake-lag");
        o.fake_lag = std::clamp(f * 0.001f, 0.0f, 1.0f);
        return kMatched;
    }
    if (app_opt_match(c, "--fake-loss", &v)) {
        if (!parse_int(v, &n)) return bad_arg(err, "--fake-loss");
        o.fake_loss = std::clamp(n, 0, 100);
        return kMatched;
    }
    if (app_opt_match(c, "--record-audio", &v)) {
        if (v) o.record_audio = v;
        return kMatched;
    }
    if (app_opt_match(c, "--record-video", nullptr)) { o.record_video = 1; return kMatched; }
    if (app_opt_match(c, "--rotate-lineup", &v)) {
        if (parse_int(v, &n)) o.rotate_lineup = n;
        return kMatched;
    }
    if (app_opt_match(c, "--editor", nullptr)) { o.editor = 1; return kMatched; }
    if (app_opt_match(c, "--hidden-pause", nullptr)) { l.caption_shown = 0; return kMatched; }
    if (app_opt_match(c, "--hidden-hud", nullptr)) { l.hud_shown = 0; return kMatched; }
    if (app_opt_match(c, "--bikes", &v)) {
        if (v) *err += "--bikes doesn't do anything anymore\n";
        return kMatched;
    }
    if (app_opt_match(c, "--width", &v)) {
        if (parse_int(v, &n) && n >= 0 && n <= kMaxWindowSide) r.window_width = n;
        return kMatched;
    }
    if (app_opt_match(c, "--height", &v)) {
        if (parse_int(v, &n) && n >= 0 && n <= kMaxWindowSide) r.window_height = n;
        return kMatched;
    }
    if (app_opt_match(c, "--depth", &v)) {
        n = decimal_prefix(v);
        if (v && n >= 0 && n <= kMaxColourDepth) l.colour_depth = n;
        return kMatched;
    }
    if (app_opt_match(c, "--draw-fps", &v)) {
        if (v) g_app_hooks.setting_set_number("draw_fps", decimal_prefix(v));
        return kMatched;
    }
    if (app_opt_match(c, "--draw-time", &v)) {
        if (v) g_app_hooks.setting_set_number("draw_time", decimal_prefix(v));
        return kMatched;
    }
    if (app_opt_match(c, "--draw-ping", &v)) {
        if (v) g_app_hooks.setting_set_number("draw_ping", decimal_prefix(v));
        return kMatched;
    }
    if (app_opt_match(c, "--draw-render-stats", &v)) {
        if (v) o.draw_render_stats = decimal_prefix(v);
        return kMatched;
    }
    if (app_opt_match(c, "--accurate-skip", nullptr)) { o.accurate_skip = 1; return kMatched; }
    if (app_opt_match(c, "--track", &v)) {
        if (v) o.track = v;
        return kMatched;
    }
    if (app_opt_match(c, "--connect", &v)) {
        if (v) {
            if (std::strncmp(v, "skarvo:", 7) == 0) v += 7;
            o.connect = v;
        }
        return kMatched;
    }
    if (app_opt_match(c, "--password", &v)) {
        if (v) o.password = v;
        return kMatched;
    }
    if (app_opt_match(c, "--chase-center", &v)) {
        if (!v || !parse_three_floats(v, l.chase_center)) return bad_arg(err, "--chase-center");
        return kMatched;
    }
    if (app_opt_match(c, "--open-home", nullptr)) {
        path_open_home_folder();
        return kExitOk;
    }
    if (app_opt_match(c, "--glfinish", nullptr)) { l.glfinish = 1; return kMatched; }
    if (app_opt_match(c, "--print-orientation", nullptr)) { o.print_orientation = 1; return kMatched; }
    return kNoMatch;
}

}  // namespace

int app_parse_cmdline(int argc, char** argv, const CmdLineTargets& t, std::string* err) {
    OptCursor c;
    c.remaining = argc > 0 ? argc - 1 : 0;
    c.argv = argv + (argc > 0 ? 1 : 0);
    bool have_file = false;
    while (c.remaining > 0) {
        Match m = match_one(&c, t, err);
        if (m == kFailed) return 1;
        if (m == kExitOk) return 0;
        if (m == kMatched) continue;
        // "--" may have been taken by a valued option's test just now.
        if (c.remaining <= 0) break;
        const char* arg = c.argv[0];
        c.argv++;
        c.remaining--;
        if (arg[0] == '-' && !c.end_of_options) {
            *err += "bad option '";
            *err += arg;
            *err += "'\n";
            return 1;
        }
        if (have_file) {
            *err += "Too many files!\n";
            return 1;
        }
        t.opts->demo_file = arg;
        have_file = true;
    }
    return -1;
}
