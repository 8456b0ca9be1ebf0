#include "race/cmdline.h"

#include "engine/settings.h"
#include "platform/vorn_log.h"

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

// Window sizes and depth are passed on to the window unchecked elsewhere;
// a value no window can have keeps the previous one.
constexpr float kMaxWindowSide = 16384;
constexpr float kMaxColourDepth = 32;
// The slowest frame-rate lock: one frame (128000 ticks) every 1000 s.
constexpr float kMinLockFps = 0.001f;
// The fastest: a frame a tenth of a millisecond. Far above it a frame's step
// no longer moves the due time (no tick would ever run, nor would the
// window's events be read), so a higher lock is held here with a warning.
constexpr float kMaxLockFps = 10000;

float accepted_lock_fps(float fps, std::string* err) {
    if (fps > 0 && fps < kMinLockFps) return kMinLockFps;
    if (fps > kMaxLockFps) {
        *err += "Warning: --lock-fps above 10000 frames a second; locked at 10000\n";
        return kMaxLockFps;
    }
    return fps;
}

// How an option's value is read and checked.
enum OptionKind {
    kFlag,           // no value; matches its exact name only
    kInt,            // "%d"; no number: the row's message and exit 1; clamped into the range
    kFloat,          // "%f"; as kInt
    kFloat3,         // "%f,%f,%f", all three; as kInt, never clamped
    kIntUnchecked,   // "%d"; no number, or one outside the range, keeps the old value
    kDecimal,        // the leading decimal number, 0 when none; outside the range keeps the old value
    kText,           // the text as given
    kNotice,         // ignored; the row's message goes to standard error when a value is given
    kEnd,            // ends the command line with exit code 0 ("--open-home")
};

struct OptionValue {
    int number = 0;
    float real = 0;
    float reals[3] = {};
    const char* text = nullptr;
};

struct OptionRange {
    float low, high;
    bool on;
};
constexpr OptionRange kAnyValue = {0, 0, false};
constexpr OptionRange range(float low, float high) { return {low, high, true}; }

// One option: its name, how its value is read, the range it is held to, the
// message it gives, and where its value goes. A value-taking option given
// last has no value: its row's message and exit 1 for the checked kinds,
// nothing at all for the others.
struct OptionRow {
    const char* name;
    OptionKind kind;
    OptionRange range;
    const char* message;
    void (*store)(const CmdLineTargets& t, const OptionValue& v, std::string* err);
};

#define STORE(body) \
    [](const CmdLineTargets& t, const OptionValue& v, std::string* err) { (void)t; (void)v; (void)err; body; }

// In the order the arguments are tested against them.
constexpr OptionRow kOptions[] = {
    {"--fugly", kFlag, kAnyValue, nullptr, STORE(t.render->plain_shading = 1)},
    {"--nosound", kFlag, kAnyValue, nullptr, STORE(t.opts->nosound = 1)},
    {"--novertexarrays", kFlag, kAnyValue, nullptr, STORE(t.render->vertex_arrays_off = 1)},
    {"--learn", kFlag, kAnyValue, nullptr, STORE(t.opts->learn = 1)},
    {"--nolearn", kFlag, kAnyValue, nullptr, STORE(t.opts->learn = 0)},
    {"--nommx", kFlag, kAnyValue, nullptr, STORE(if (t.mmx && *t.mmx) vorn_log("Ignoring MMX\n"); if (t.mmx) *t.mmx = 0)},
    {"--debug", kFlag, kAnyValue, nullptr, STORE(t.render->debug_level = 1)},
    {"--super-debug", kFlag, kAnyValue, nullptr, STORE(t.render->debug_level = 2)},
    {"--practice", kFlag, kAnyValue, nullptr, STORE(t.render->practice = 1)},
    {"--warp", kFlag, kAnyValue, nullptr, STORE(t.loop->warp = 1)},
    {"--texture-detail", kInt, range(0, 4), "Bad arg for --texture-detail\n",
     STORE(t.render->texture_detail_level = t.render->ground_texture_detail_level = v.number)},
    {"--ground-texture-detail", kInt, range(0, 4), "Bad arg for --ground-texture-detail\n",
     STORE(t.render->ground_texture_detail_level = v.number)},
    {"--roostfrequency", kInt, range(0, 1000), "Bad arg for --roostfrequency\n", STORE(t.render->roost_frequency = v.number)},
    {"--erode", kFloat, range(0, 100), "Bad arg for --erode\n", STORE(t.render->erode_strength = v.real)},
    {"--detail", kFloat, kAnyValue, "Bad arg for --detail\n", STORE(t.render->terrain_detail = v.real)},
    {"--max-detail-distance", kFloat, kAnyValue, "Bad arg for --max-detail-distance\n",
     STORE(t.opts->max_detail_distance = v.real)},
    {"--lod-scale", kFloat, range(0.000001f, 1000000.0f), "Bad arg for --lod-scale\n", STORE(t.render->lod_scale = v.real)},
    {"--lod-bias", kFloat, kAnyValue, "Bad arg for --lod-bias\n", STORE(t.render->lod_bias = v.real)},
    // A frame is 1/F seconds of ticks: a lock near 0 would make it endless; 0 or less is none.
    {"--lock-fps", kFloat, kAnyValue, "Bad arg for --lock-fps\n",
     STORE(t.loop->lock_fps = accepted_lock_fps(v.real, err))},
    // Milliseconds on the command line, seconds in the client.
    {"--fake-lag", kFloat, range(0, 1000), "Bad arg for --fake-lag\n", STORE(t.opts->fake_lag = v.real * 0.001f)},
    {"--fake-loss", kInt, range(0, 100), "Bad arg for --fake-loss\n", STORE(t.opts->fake_loss = v.number)},
    {"--record-audio", kText, kAnyValue, nullptr, STORE(t.opts->record_audio = v.text)},
    {"--record-video", kFlag, kAnyValue, nullptr, STORE(t.opts->record_video = 1)},
    {"--rotate-lineup", kIntUnchecked, kAnyValue, nullptr, STORE(t.opts->rotate_lineup = v.number)},
    {"--editor", kFlag, kAnyValue, nullptr, STORE(t.opts->editor = 1)},
    {"--hidden-pause", kFlag, kAnyValue, nullptr, STORE(t.loop->caption_shown = 0)},
    {"--hidden-hud", kFlag, kAnyValue, nullptr, STORE(t.loop->hud_shown = 0)},
    {"--bikes", kNotice, kAnyValue, "--bikes doesn't do anything anymore\n", nullptr},
    {"--width", kIntUnchecked, range(0, kMaxWindowSide), nullptr, STORE(t.render->window_width = v.number)},
    {"--height", kIntUnchecked, range(0, kMaxWindowSide), nullptr, STORE(t.render->window_height = v.number)},
    {"--depth", kDecimal, range(0, kMaxColourDepth), nullptr, STORE(t.loop->colour_depth = v.number)},
    {"--draw-fps", kDecimal, kAnyValue, nullptr, STORE(g_settings.draw_fps = v.number != 0)},
    {"--draw-time", kDecimal, kAnyValue, nullptr, STORE(g_settings.draw_time = v.number != 0)},
    {"--draw-ping", kDecimal, kAnyValue, nullptr, STORE(g_settings.draw_ping = v.number != 0)},
    {"--draw-render-stats", kDecimal, kAnyValue, nullptr, STORE(t.opts->draw_render_stats = v.number)},
    {"--accurate-skip", kFlag, kAnyValue, nullptr, STORE(t.opts->accurate_skip = 1)},
    {"--track", kText, kAnyValue, nullptr, STORE(t.opts->track = v.text)},
    {"--connect", kText, kAnyValue, nullptr,
     STORE(t.opts->connect = std::strncmp(v.text, "skarvo:", 7) == 0 ? v.text + 7 : v.text)},
    {"--password", kText, kAnyValue, nullptr, STORE(t.opts->password = v.text)},
    {"--chase-center", kFloat3, kAnyValue, "Bad arg for --chase-center\n",
     STORE(for (int i = 0; i < 3; i++) t.loop->chase_center[i] = v.reals[i])},
    {"--open-home", kEnd, kAnyValue, nullptr, STORE(t.opts->open_home = 1)},
    {"--glfinish", kFlag, kAnyValue, nullptr, STORE(t.loop->glfinish = 1)},
    {"--print-orientation", kFlag, kAnyValue, nullptr, STORE(t.opts->print_orientation = 1)},
};

#undef STORE

enum Match { kNoMatch, kMatched, kFailed, kEnded };

// Reads the value of one matched row and stores it.
Match apply(const OptionRow& row, const char* text, const CmdLineTargets& t, std::string* err) {
    OptionValue v;
    v.text = text;
    const OptionRange& r = row.range;
    auto failed = [&] {
        *err += row.message;
        return kFailed;
    };
    switch (row.kind) {
    case kFlag:
    case kEnd:
        break;
    case kInt:
        if (!parse_int(text, &v.number)) return failed();
        if (r.on) v.number = std::clamp(v.number, int(r.low), int(r.high));
        break;
    case kFloat:
        if (!parse_float(text, &v.real)) return failed();
        if (r.on) v.real = std::clamp(v.real, r.low, r.high);
        break;
    case kFloat3:
        if (!parse_three_floats(text, v.reals)) return failed();
        break;
    case kIntUnchecked:
        if (!parse_int(text, &v.number) || (r.on && (v.number < r.low || v.number > r.high))) return kMatched;
        break;
    case kDecimal:
        v.number = decimal_prefix(text);
        if (!text || (r.on && (v.number < r.low || v.number > r.high))) return kMatched;
        break;
    case kText:
        if (!text) return kMatched;
        break;
    case kNotice:
        if (text) *err += row.message;
        return kMatched;
    }
    row.store(t, v, err);
    return row.kind == kEnd ? kEnded : kMatched;
}

// The current argument against the rows in their order; the first match applies.
Match match_one(OptCursor* c, const CmdLineTargets& t, std::string* err) {
    for (const OptionRow& row : kOptions) {
        const char* v = nullptr;
        bool valued = row.kind != kFlag && row.kind != kEnd;
        if (app_opt_match(c, row.name, valued ? &v : nullptr)) return apply(row, v, t, err);
    }
    return kNoMatch;
}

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

int app_parse_cmdline(int argc, char** argv, const CmdLineTargets& t, std::string* err) {
    OptCursor c;
    c.remaining = argc > 0 ? argc - 1 : 0;
    c.argv = argv + (argc > 0 ? 1 : 0);
    bool have_file = false;
    while (c.remaining > 0) {
        Match m = match_one(&c, t, err);
        if (m == kFailed) return 1;
        if (m == kEnded) return 0;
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
