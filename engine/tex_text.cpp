// Number-plate textures: text painted in the digit faces, recoloured.
#include "engine/font.h"
#include "engine/image.h"
#include "engine/tex_state.h"
#include "engine/util_alloc.h"

#include <cstdlib>
#include <cstring>

uint32_t tex_make_text_texture(const char* text, int32_t w, int32_t h, const uint8_t foreground[3],
                               const uint8_t background[3]) {
    if (w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide || !foreground || !background) return 0;
    // The buffer has room for every level down to 1 x 1, and all of it starts white with alpha 0.
    const size_t pixels = img_mip_chain_pixels(w, h);
    auto* image = static_cast<uint8_t*>(util_xmalloc(pixels * 4));
    for (size_t i = 0; i < pixels; i++) {
        image[4 * i] = image[4 * i + 1] = image[4 * i + 2] = 255;
        image[4 * i + 3] = 0;
    }
    if (text) font_draw_text_into_image(image, w, h, 0.0f, 0.0f, 0.0f, 1.0f, text);
    // Untouched white becomes the background colour, dark glyph pixels the foreground.
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; i++)
        for (int c = 0; c < 3; c++) {
            // The channel value blends the two colours: 255 gives the background, 0 the
            // foreground. With foreground 200, background 100 and v 51 the result is 200 - 100 *
            // 51 / 255 = 180. Alpha is left as drawn.
            const int v = image[4 * i + size_t(c)];
            image[4 * i + size_t(c)] = uint8_t(foreground[c] + (background[c] - foreground[c]) * v / 255);
        }
    // The smaller levels are made from level 0, so this must follow the recolouring.
    img_mips(image, w, h, 4, 0);
    // A clear frame in every level keeps the glyphs off the plate's edges when filtered.
    uint8_t* level = image;
    for (int32_t lw = w, lh = h;;) {
        auto clear = [&](int32_t x, int32_t y) {
            uint8_t* p = level + (size_t(y) * size_t(lw) + size_t(x)) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = 0;
        };
        tex_each_edge_pixel(lw, lh, clear);
        // The last level is cleared before the loop ends. A 4 x 1 level is followed by 2 x 1 and 1
        // x 1; the short side stays at 1.
        if (lw == 1 && lh == 1) break;
        level += size_t(lw) * size_t(lh) * 4;
        lw = lw > 1 ? lw / 2 : 1;
        lh = lh > 1 ? lh / 2 : 1;
    }
    const uint64_t before = g_tex.memory;
    const uint32_t texture = tex_upload(image, w, h, 4, 0);
    std::free(image);
    // tex_purge does not look at this list, so the texture lives until tex_delete, which takes
    // these bytes off the counter again.
    if (texture) g_tex.unrecorded.emplace_back(texture, g_tex.memory - before);
    return texture;
}
