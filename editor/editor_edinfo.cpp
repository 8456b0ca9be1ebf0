// Reading and writing "edinfo".
#include "editor/editor_edinfo.h"

#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/scan.h"
#include "world/track_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// NaN and infinities fail the first test; the limit itself still passes.
bool usable(float v) { return std::isfinite(v) && std::fabs(v) <= kEditorMaxCoordinate; }

// The text after the line's first word when that word is exactly `word`
// (followed by white space or the end), else NULL.
const char* after_word(const char* line, const char* word) {
    while (scan_is_space(static_cast<unsigned char>(*line))) line++;
    size_t len = std::strlen(word);
    if (std::strncmp(line, word, len) != 0) return nullptr;
    // A matching prefix is not enough: "add_pointer" must not pass for "add_point".
    char next = line[len];
    if (next != 0 && !scan_is_space(static_cast<unsigned char>(next))) return nullptr;
    return line + len;
}

// Lives for one read, so each warning appears at most once per text however many lines are over
// the limit.
struct ReadLimits {
    bool warned_gradients = false, warned_points = false;
    bool dropping = false;  // the points that follow belong to a gradient not kept
};

// All four numbers are parsed and checked before anything is created, so a bad line leaves the
// editor's gradients as they were.
void read_gradient(const char* rest, ReadLimits* lim) {
    float v[4];
    if (scan_text(rest, " %f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4) return;
    for (float x : v)
        if (!usable(x)) return;
    if (g_editor.gradients.count >= kEditorMaxGradients) {
        if (!lim->warned_gradients)
            util_printf_message("edinfo warning: more than %d gradients, the rest ignored\n", kEditorMaxGradients);
        lim->warned_gradients = true;
        // Without this the points of the ignored gradient would be added to the last one kept. It
        // stays set, as a read only adds gradients and the count cannot fall back below the limit.
        lim->dropping = true;
        return;
    }
    if (!edit_gradient_new()) return;
    Gradient* g = edit_selected_gradient();
    g->sx = v[0];
    g->sz = v[1];
    g->ex = v[2];
    g->ez = v[3];
    // edit_gradient_new makes a flat profile with points at 0 and 50 feet. Left in, it would make
    // read_point refuse the file's points up to 50, as distances must increase.
    g->points.count = 0;
    g->types.count = 0;
}

// Points go to the selected gradient, which is the one read_gradient made last, so the order of
// lines decides the owner.
void read_point(const char* rest, ReadLimits* lim) {
    int type;
    float d, h;
    if (scan_text(rest, " %d %f %f", &type, &d, &h) != 3) return;
    Gradient* g = edit_selected_gradient();
    if (!g || lim->dropping || !usable(d) || !usable(h)) return;
    // The profile is evaluated segment by segment between increasing
    // distances; a repeated or falling distance would divide by zero.
    if (g->points.count > 0 && !(d > vorn_array_items<ProfilePoint>(&g->points)[g->points.count - 1].d)) return;
    if (g->points.count >= kEditorMaxProfilePoints) {
        if (!lim->warned_points)
            util_printf_message("edinfo warning: more than %d points in a gradient, the rest ignored\n",
                                kEditorMaxProfilePoints);
        lim->warned_points = true;
        return;
    }
    ProfilePoint p{d, h};
    // Any number other than 1 reads as a straight segment.
    uint8_t t = type == 1 ? kSegmentCurve : kSegmentLine;
    if (!vorn_array_append(&g->points, &p)) return;
    // Points and types are parallel arrays; if the type cannot be stored, its point is taken back
    // so that both keep the same length.
    if (!vorn_array_append(&g->types, &t)) g->points.count--;
}

}  // namespace

// Lines starting with any other word are passed over. Nothing is cleared first, so reading the
// same text twice gives its gradients twice.
void edit_edinfo_read(const ScanSource& src) {
    char line[1000];
    ReadLimits lim;
    while (scan_gets(src, line, sizeof line)) {
        if (const char* rest = after_word(line, "add_gradient"))
            read_gradient(rest, &lim);
        else if (const char* rest = after_word(line, "add_point"))
            read_point(rest, &lim);
    }
    edit_status("OK");
}

// Without the file nothing changes, and the status line is not touched either.
void edit_load_edinfo(const char* folder) {
    TrackFile f(track_path(folder, "edinfo"));
    if (f) edit_edinfo_read(f.src);
}

std::string edit_edinfo_text() {
    std::string s;
    // Large enough for any finite values: a float printed with %f takes at most 47 characters, so
    // the longest line, with four of them, needs about 205.
    char buf[256];
    for (int32_t i = 0; i < g_editor.gradients.count; i++) {
        const Gradient* g = edit_gradient_at(i);
        std::snprintf(buf, sizeof buf, "add_gradient %f %f %f %f\n", g->sx, g->sz, g->ex, g->ez);
        s += buf;
        const ProfilePoint* p = vorn_array_items<ProfilePoint>(&g->points);
        const uint8_t* t = vorn_array_items<uint8_t>(&g->types);
        for (int32_t j = 0; j < g->points.count; j++) {
            std::snprintf(buf, sizeof buf, "add_point %d %f %f\n", j < g->types.count ? t[j] : 0, p[j].d, p[j].h);
            s += buf;
        }
    }
    return s;
}

int edit_save_edinfo() {
    // The folder check comes first, so without a usable track folder no write is tried; both cases
    // give the same message.
    if (!g_editor.folder_ok || !track_write_file(track_path(g_race.track_folder, "edinfo"), edit_edinfo_text())) {
        util_printf_message("Can't open 'edinfo'\n");
        return 0;
    }
    return 1;
}
