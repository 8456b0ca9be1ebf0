// The editor's "edinfo" reader over any bytes (into the editor's gradients):
// bounded gradient and point counts, every number finite and within bounds,
// distances strictly increasing; and the writer's text, read back, writes
// the same text again.
#include "editor/editor_edinfo.h"
#include "editor/editor_state.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader needs only the gradient list, which a stopped editor has empty.
    edit_free();
    read(std::string_view(reinterpret_cast<const char*>(data), size));
    check();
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
