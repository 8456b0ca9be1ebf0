#include "race/frame_output.h"

#include "platform/vorn_window_headless.h"
#include "race/main_loop.h"

#include <GL/gl.h>

#include <algorithm>
#include <new>

std::vector<uint8_t> frame_read_rgb(VornWindow* w, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    size_t row = size_t(width) * 3;
    std::vector<uint8_t> rows, gl;
    try {
        rows.resize(row * size_t(height));
        if (!vorn_window_is_headless(w)) gl.resize(rows.size());
    } catch (const std::bad_alloc&) {
        return {};  // no memory for the pixels: this frame is skipped
    }
    if (vorn_window_is_headless(w)) return rows;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, gl.data());
    // GL hands the bottom row out first.
    for (int y = 0; y < height; y++)
        std::copy_n(gl.data() + size_t(height - 1 - y) * row, row, rows.data() + size_t(y) * row);
    return rows;
}

void frame_write_ppm(VornWindow* w, int width, int height, FILE* out) {
    std::vector<uint8_t> rgb = frame_read_rgb(w, width, height);
    if (rgb.empty()) return;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), out);
    std::fflush(out);
}

void frame_draw_caption(const char* text, int line) {
    // Drawn with the font and the widget kit's text area once they exist.
    (void)text;
    (void)line;
}

void frame_gl_finish(VornWindow* w) {
    if (!vorn_window_is_headless(w)) glFinish();
}

void frame_screenshot(MainLoop* L) {
    // Waits for the data index (the numbering, screenshot_next_number) and the
    // PNG writer; until then the key does nothing.
    (void)L;
}
