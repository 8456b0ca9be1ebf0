// The CPU image cache: RGBA MipImages by name, for drawing on the processor.
#include "engine/image.h"
#include "engine/scan.h"
#include "engine/tex_state.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"

#include <cstdlib>
#include <cstring>

namespace {

// The file by its first word: Z7 (4 channels), Z6, P3, P6 (3), else PNG.
int read_any(const std::string& name, uint8_t** pixels, int32_t* w, int32_t* h, int32_t* channels) {
    // This handle only serves to read the first word and the plain formats; the PNG reader gets
    // the name instead, after the handle is closed.
    VfsFile* f = vfs_fopen(name.c_str(), "rb");
    if (!f) return 0;
    char word[16];
    int ok = 0;
    bool plain = false;
    if (vfs_scanf(f, "%15s", word) == 1) {
        if (!std::strcmp(word, "Z7")) {
            plain = true;
            *channels = 4;
            ok = img_read_z67(word, f, pixels, w, h, 4);
        } else if (!std::strcmp(word, "Z6")) {
            plain = true;
            *channels = 3;
            ok = img_read_z67(word, f, pixels, w, h, 3);
        } else if (!std::strcmp(word, "P3") || !std::strcmp(word, "P6")) {
            plain = true;
            *channels = 3;
            ok = img_read_ppm(word, f, pixels, w, h);
        }
    }
    vfs_fclose(f);
    if (plain && ok) return 1;
    // Also reached when a plain format was recognised but its reader failed.
    return img_read_png(name.c_str(), pixels, w, h, channels, nullptr);
}

// An RGB MipImage as RGBA with alpha 255, every level.
uint8_t* to_rgba(uint8_t* rgb, int32_t w, int32_t h) {
    // Counts the pixels of all levels: 4 x 2 has 8 + 2 + 1 = 11, so 33 bytes become 44. The input
    // block is freed, and the caller must go on with the returned one.
    const size_t n = img_mip_chain_pixels(w, h);
    auto* out = static_cast<uint8_t*>(util_xmalloc(n * 4));
    for (size_t i = 0; i < n; i++) {
        std::memcpy(out + 4 * i, rgb + 3 * i, 3);
        out[4 * i + 3] = 255;
    }
    std::free(rgb);
    return out;
}

}  // namespace

// The cache keeps the pixels it hands out: a later hit returns the same pointer, so the caller
// must not free them. On failure the outputs stay untouched and no record is added.
int img_load_cached(const char* requested, uint8_t** pixels, int32_t* w, int32_t* h) {
    std::string name;
    int detail = 0;
    if (!tex_parse_name(requested, &name, &detail)) return 0;
    if (ImageRecord* r = tex_find_by_name(g_tex.images, name)) {
        tex_touch(&r->generation, 0);
        *pixels = r->pixels;
        *w = r->width;
        *h = r->height;
        return 1;
    }
    uint8_t* px = nullptr;
    int32_t pw = 0, ph = 0, channels = 0;
    if (!read_any(name, &px, &pw, &ph, &channels)) return 0;
    // Reduction may change the size, so the conversion to RGBA has to follow it and use the
    // updated width and height.
    px = img_reduce_pow2(px, &pw, &ph, channels, detail);
    if (channels == 3) px = to_rgba(px, pw, ph);
    g_tex.images.push_back({pw, ph, px, g_tex.generation, uint64_t(pw) * uint64_t(ph) * 4, name});
    *pixels = px;
    *w = pw;
    *h = ph;
    return 1;
}
