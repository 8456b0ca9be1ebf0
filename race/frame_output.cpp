/*
 * Reads the drawn frame back from GL and sends it out as PPM video or numbered PNG screenshots,
 * and draws caption lines over the view. Both outputs go through frame_read_rgb, whose empty
 * result means there is nothing to write, so the callers return early. Reading must happen after
 * drawing and before the buffers are swapped.
 */
#include "race/frame_output.h"

#include "engine/font.h"
#include "engine/image.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/widget.h"
#include "platform/vorn_log.h"
#include "platform/vorn_window_headless.h"
#include "race/data_names.h"
#include "race/main_loop.h"

#include <GL/gl.h>

#include <cstdio>
#include <new>

std::vector<uint8_t> frame_read_rgb(VornWindow* w, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> rows;
    try {
        // Widened to size_t before multiplying, so a large frame cannot overflow int.
        rows.resize(size_t(width) * 3 * size_t(height));
    } catch (const std::bad_alloc&) {
        return {};  // no memory for the pixels: this frame is skipped
    }
    // Without a GL context the rows stay as resize left them, all zero.
    if (vorn_window_is_headless(w)) return rows;
    // GL's default alignment of 4 would pad a row of 5 pixels from 15 to 16 bytes and write past
    // the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    return rows;
}

void frame_write_ppm(VornWindow* w, int width, int height, FILE* out) {
    std::vector<uint8_t> rgb = frame_read_rgb(w, width, height);
    if (rgb.empty()) return;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    size_t row = size_t(width) * 3;
    // Walks the rows backwards, since GL gives the bottom row first and PPM wants the top one.
    for (int y = height - 1; y >= 0; y--) std::fwrite(rgb.data() + size_t(y) * row, 1, row, out);
    std::fflush(out);
}

void frame_draw_caption(const char* text, int line) {
    constexpr float kCaptionLines = 30;
    if (!g_font_main.texture || g_race.frustum_hy <= 0) return;  // no GL context or no fonts
    const float across = kCaptionLines * g_race.frustum_hx / g_race.frustum_hy;  // the window's width in lines
    widget_begin_screen(kCaptionLines);
    glTranslatef(0, -float(line), 0);
    font_draw_text_centred_shadow(1, 1, 1, 1, 0, across, text);
    widget_end();
}

void frame_gl_finish(VornWindow* w) {
    if (!vorn_window_is_headless(w)) glFinish();
}

void frame_screenshot(MainLoop* L, int width, int height) {
    std::vector<uint8_t> rgb = frame_read_rgb(L->window, width, height);
    if (rgb.empty()) return;
    std::vector<std::string> names;
    // Listing the data names is needed only for the first number; after that the counter runs on
    // its own.
    if (L->screenshots.counter < 1) names = app_data_names();
    int number = screenshot_next_number(&L->screenshots, names);
    char file[48];
    std::snprintf(file, sizeof file, "screenshot%03d.png", number);
    if (img_write_png_rgb((std::string("@") + file).c_str(), rgb.data(), width, height))
        util_printf_message("Saved \"%s\"", file);
    else
        vorn_log("Can't write %s\n", file);
}
