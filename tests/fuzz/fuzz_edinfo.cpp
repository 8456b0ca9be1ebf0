// The editor's "edinfo" reader over any bytes (into the editor's gradients):
// bounded gradient and point counts, every number finite and within bounds,
// distances strictly increasing; every profile value, slope and painting
// value of what was read finite; and the writer's text, read back, writes
// the same text again.
#include "editor/editor_edinfo.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "editor/editor_view.h"
#include "engine/scan.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void read(std::string_view bytes) {
    ScanMemory m = scan_memory(bytes);
    edit_edinfo_read(scan_source_memory(&m));
}

void check() {
    const EditorState& e = g_editor;
    if (e.gradients.count > kEditorMaxGradients) std::abort();
    if (e.gradient >= e.gradients.count) std::abort();
    auto ok = [](float v) { return std::isfinite(v) && std::fabs(v) <= kEditorMaxCoordinate; };
    for (int32_t i = 0; i < e.gradients.count; i++) {
        const Gradient* g = edit_gradient_at(i);
        if (!ok(g->sx) || !ok(g->sz) || !ok(g->ex) || !ok(g->ez)) std::abort();
        if (g->points.count > kEditorMaxProfilePoints || g->types.count != g->points.count) std::abort();
        const ProfilePoint* p = vorn_array_items<ProfilePoint>(&g->points);
        const uint8_t* t = vorn_array_items<uint8_t>(&g->types);
        for (int32_t j = 0; j < g->points.count; j++) {
            if (!ok(p[j].d) || !ok(p[j].h) || t[j] > kSegmentCurve) std::abort();
            if (j > 0 && !(p[j].d > p[j - 1].d)) std::abort();
        }
    }
}

// The gradients' values where painting asks for them: at and between the
// points, before and beyond them, on and beside the gradient's line.
void evaluate() {
    EditorState& e = g_editor;
    const int32_t selected = e.gradient;
    auto finite = [](float v) {
        if (!std::isfinite(v)) std::abort();
    };
    for (int32_t i = 0; i < e.gradients.count && i < 16; i++) {
        e.gradient = i;
        const Gradient* g = edit_gradient_at(i);
        const ProfilePoint* p = vorn_array_items<ProfilePoint>(&g->points);
        const int32_t n = g->points.count;
        for (int32_t j = -1; j <= n && j < 64; j++) {
            finite(edit_gradient_point_slope(j));
            finite(edit_gradient_hermite(j, 0.5f));
            if (j >= 0 && j < n) {
                finite(edit_gradient_profile_eval(p[j].d));
                float next = j + 1 < n ? p[j + 1].d : p[j].d + 1.0f;
                finite(edit_gradient_profile_eval((p[j].d + next) / 2));
            }
        }
        const float xs[] = {g->sx, g->ex, (g->sx + g->ex) / 2, g->sx - 7.0f, g->ex + 1.0e6f};
        const float zs[] = {g->sz, g->ez, g->sz + 3.0f, g->ez - 1.0e6f};
        for (float x : xs)
            for (float z : zs) {
                finite(edit_gradient_linear_value(x, z));
                finite(edit_gradient_radial_value(x, z));
            }
    }
    e.gradient = selected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader needs only the gradient list, which a stopped editor has empty.
    edit_free();
    read(std::string_view(reinterpret_cast<const char*>(data), size));
    check();
    evaluate();
    // "%f" keeps six decimals, so points closer than that may merge once;
    // from then on the text is stable.
    std::string text = edit_edinfo_text();
    edit_free();
    read(text);
    check();
    std::string again = edit_edinfo_text();
    edit_free();
    read(again);
    if (edit_edinfo_text() != again) std::abort();
    edit_free();
    return 0;
}
