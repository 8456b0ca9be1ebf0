// Uploading MipImages: the level walk, the border colour, powers of two and
// detail levels; the driver record they go through.
#include "engine/image.h"
#include "engine/tex_driver.h"
#include "engine/tex_state.h"
#include "engine/util_alloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t g_headless_next = 0;

uint32_t headless_create(int32_t, int, const float*) {
    // Names start at 1, and 0 is skipped when the counter wraps, because 0 means failure to the
    // callers.
    if (++g_headless_next == 0) g_headless_next = 1;
    return g_headless_next;
}
uint64_t headless_level(uint32_t, int, const uint8_t*, int32_t w, int32_t h, int32_t channels, int) {
    // The uncompressed size, so the memory counter works without a GL context.
    return uint64_t(w) * uint64_t(h) * uint64_t(channels);
}
void headless_finish(uint32_t) {}
void headless_replace(uint32_t, int, const uint8_t*, int32_t, int32_t, int32_t) {}
void headless_destroy(uint32_t) {}

const TexDriver kHeadless = {headless_create, headless_level, headless_finish, headless_replace, headless_destroy};
const TexDriver* g_driver = &kHeadless;

bool is_pow2(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }
// The smallest power of two not below v: 100 gives 128, and 128 stays. The limit of 2^30 keeps the
// shift from overflowing int32_t.
int32_t next_pow2(int32_t v) {
    int32_t p = 1;
    while (p < v && p < (int32_t(1) << 30)) p <<= 1;
    return p;
}
// A side that has reached 1 stays there while the other goes on shrinking.
int32_t half(int32_t v) { return std::max<int32_t>(1, v / 2); }

// Level 0 of an image resampled to the next powers of two by nearest
// neighbour, with all its levels rebuilt; a new buffer.
uint8_t* resample_pow2(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int32_t* out_w,
                       int32_t* out_h) {
    const int32_t W = next_pow2(w), H = next_pow2(h);
    const size_t ch = size_t(channels);
    // The caller owns this buffer and releases it with free.
    auto* out = static_cast<uint8_t*>(util_xmalloc(img_mip_chain_pixels(W, H) * ch));
    for (int32_t y = 0; y < H; y++) {
        // The product is taken in 64 bits, as two large sides could overflow 32. The result stays
        // below h because y is below H. Going from 3 rows to 4, the source rows are 0, 0, 1, 2.
        const int32_t sy = int32_t(int64_t(y) * h / H);
        for (int32_t x = 0; x < W; x++) {
            const int32_t sx = int32_t(int64_t(x) * w / W);
            std::memcpy(out + (size_t(y) * size_t(W) + size_t(x)) * ch,
                        pixels + (size_t(sy) * size_t(w) + size_t(sx)) * ch, ch);
        }
    }
    img_mips(out, W, H, channels, 0);
    *out_w = W;
    *out_h = H;
    return out;
}

// Byte offset of the first level kept after dropping detail levels (each
// dropped only while both sides are above kTexDetailMinSide); w, h follow.
size_t detail_offset(int32_t* w, int32_t* h, int32_t channels, int detail) {
    size_t offset = 0;
    // For 512 x 256 with 3 channels and detail 2, the first pass skips 512 * 256 * 3 = 393216
    // bytes and leaves 256 x 128. The second pass does not run, since 128 is not above the limit.
    for (int i = 0; i < detail && *w > kTexDetailMinSide && *h > kTexDetailMinSide; i++) {
        offset += size_t(*w) * size_t(*h) * size_t(channels);
        *w = half(*w);
        *h = half(*h);
    }
    return offset;
}

}  // namespace

// NULL brings back the headless driver, so g_driver is never NULL and its callers need no test.
void tex_set_driver(const TexDriver* driver) { g_driver = driver ? driver : &kHeadless; }
const TexDriver* tex_driver() { return g_driver; }
const TexDriver* tex_driver_headless() { return &kHeadless; }

void tex_border_colour(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    // Images with 4 channels get an all-zero border; out[3] is 0 in both cases.
    if (channels != 3 || !pixels || w <= 0 || h <= 0) return;
    int32_t cells[512] = {};
    auto count = [&](int32_t x, int32_t y) {
        const uint8_t* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * 3;
        // Each channel is cut to 8 steps, giving 8 * 8 * 8 = 512 cells. The pixel (255, 128, 0)
        // has steps 7, 3 and 0 and falls in cell 7 * 64 + 3 * 8 + 0 = 472. Only 255 reaches step
        // 7.
        cells[(p[0] * 7 / 255) * 64 + (p[1] * 7 / 255) * 8 + p[2] * 7 / 255]++;
    };
    tex_each_edge_pixel(w, h, count);
    // The comparison is strict, so the lowest cell wins a tie. Corner pixels count twice, as
    // tex_each_edge_pixel visits them twice.
    int best = 0;
    for (int i = 1; i < 512; i++)
        if (cells[i] > cells[best]) best = i;
    // Undoes the cell number: 472 gives 472 / 64 = 7, 59 % 8 = 3 and 0, so the colour is (1, 3/7,
    // 0).
    out[0] = float(best / 64) / 7.0f;
    out[1] = float(best / 8 % 8) / 7.0f;
    out[2] = float(best % 8) / 7.0f;
}

uint32_t tex_upload(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int flags) {
    if (!pixels || w <= 0 || h <= 0 || (channels != 3 && channels != 4)) return 0;
    float border[4];
    tex_border_colour(pixels, w, h, channels, border);
    const uint32_t texture = g_driver->create(channels, flags, border);
    // Nothing has been added to the counter yet, so a failed create leaves it unchanged.
    if (!texture) return 0;
    const uint8_t* level = pixels;
    for (int i = 0;; i++) {
        // The driver reports what each level takes, so the counter follows its figures and not the
        // size of the buffer.
        g_tex.memory += g_driver->level(texture, i, level, w, h, channels, flags);
        if ((flags & kTexSingleLevel) || (w == 1 && h == 1)) break;
        // The step uses the size of the level just sent, so it must come before the halving.
        level += size_t(w) * size_t(h) * size_t(channels);
        w = half(w);
        h = half(h);
    }
    g_driver->finish(texture);
    return texture;
}

uint32_t tex_upload_mipmapped(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels) {
    return tex_upload(pixels, w, h, channels, 0);
}

uint32_t tex_upload_single(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels) {
    return tex_upload(pixels, w, h, channels, kTexSingleLevel);
}

uint32_t tex_upload_any(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int detail, int flags) {
    if (!pixels || w <= 0 || h <= 0) return 0;
    uint8_t* resampled = nullptr;
    if (!is_pow2(w) || !is_pow2(h)) {
        // The old sides go in by value and the new ones come back through the pointers.
        resampled = resample_pow2(pixels, w, h, channels, &w, &h);
        pixels = resampled;
    }
    const size_t offset = detail_offset(&w, &h, channels, detail);
    // The first kept level goes to the driver as level 0, and the border colour is taken from it
    // too.
    uint32_t texture = tex_upload(pixels + offset, w, h, channels, flags);
    // Frees only the resampled copy; the pointer is NULL when the sides were already powers of
    // two.
    std::free(resampled);
    return texture;
}

uint8_t* img_reduce_pow2(uint8_t* pixels, int32_t* w, int32_t* h, int32_t channels, int detail) {
    if (!pixels || *w <= 0 || *h <= 0) return pixels;
    if (!is_pow2(*w) || !is_pow2(*h)) {
        uint8_t* resampled = resample_pow2(pixels, *w, *h, channels, w, h);
        // The input buffer is gone after this, so the caller must go on with the returned pointer
        // only.
        std::free(pixels);
        pixels = resampled;
    }
    // The offset is 0 when no level is dropped. Otherwise the kept levels can overlap their new
    // place, which is why memmove is used.
    const size_t offset = detail_offset(w, h, channels, detail);
    // The kept levels move to the front; the buffer keeps its size.
    if (offset) std::memmove(pixels, pixels + offset, img_mip_chain_pixels(*w, *h) * size_t(channels));
    return pixels;
}

void tex_delete(uint32_t texture) {
    if (!texture) return;
    // Stays 0 for a texture in neither list; the driver is still told to destroy it.
    uint64_t bytes = 0;
    for (size_t i = 0; i < g_tex.unrecorded.size(); i++)
        if (g_tex.unrecorded[i].first == texture) {
            bytes = g_tex.unrecorded[i].second;
            g_tex.unrecorded.erase(g_tex.unrecorded.begin() + std::ptrdiff_t(i));
            break;
        }
    for (size_t i = 0; i < g_tex.textures.size(); i++)
        if (g_tex.textures[i].texture == texture) {
            bytes = g_tex.textures[i].bytes;
            std::free(g_tex.textures[i].tag);
            g_tex.textures.erase(g_tex.textures.begin() + std::ptrdiff_t(i));
            break;
        }
    // Removes the animation that draws into this texture, so that its images are freed along with
    // it.
    for (size_t i = g_tex.anims.size(); i-- > 0;)
        if (g_tex.anims[i].texture == texture) {
            tex_anim_free_images(&g_tex.anims[i]);
            g_tex.anims.erase(g_tex.anims.begin() + std::ptrdiff_t(i));
        }
    // tex_new_generation may have zeroed the counter since the upload. The subtraction is capped
    // so that the unsigned value stops at 0: with 1000 counted and 4096 to remove, it becomes 0.
    g_tex.memory -= std::min(g_tex.memory, bytes);
    g_driver->destroy(texture);
}
