// Reading images by stream name: PNG with its tag text and mip tags, and the
// readers that pick a format by the file's first word.
#include "engine/image_buffer.h"
#include "engine/image_decode.h"
#include "engine/message_log.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Appends the whole side file to the tag text.
char* append_info_file(char* tag, const char* name) {
    // The suffix follows the full name: "a.png" looks for "a.png.info". Without that file the tag
    // goes back unchanged.
    std::string path = std::string(name) + ".info";
    VfsFile* f = vfs_fopen(path.c_str(), "rb");
    if (!f) return tag;
    std::string text = tag ? tag : "";
    char buf[4096];
    size_t n;
    while ((n = vfs_read(f, buf, sizeof buf)) > 0) text.append(buf, n);
    vfs_fclose(f);
    // The function owns the tag it was given and has copied it by now, so callers must go on with
    // the returned pointer.
    std::free(tag);
    if (text.empty()) return nullptr;
    char* out = static_cast<char*>(util_xmalloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Copies a rectangle of the custom-mip picture (w_src pixels wide) into dst.
void copy_rect(uint8_t* dst, const uint8_t* src, int32_t w_src, int32_t x0, int32_t y0, int32_t w, int32_t h, int ch) {
    // Rows are w pixels apart in dst but w_src apart in src, so they are copied one by one.
    for (int32_t y = 0; y < h; y++)
        std::memcpy(dst + size_t(y) * size_t(w) * size_t(ch),
                    src + (size_t(y0 + y) * size_t(w_src) + size_t(x0)) * size_t(ch), size_t(w) * size_t(ch));
}

}  // namespace

void img_png_build_mips(PngImage* img, const char* tag, const char* name) {
    // The flag also applies to a custom picture, for the levels that have to be computed.
    const int flags = tag && std::strstr(tag, "[mip_max_alpha]") ? kMipMaxAlpha : 0;
    const int ch = img->channels;
    if (!tag || !std::strstr(tag, "[mip_custom]")) {
        img_mips(img->pixels, img->w, img->h, ch, flags);
        return;
    }
    // The picture is one and a half times as high as level 0, so two thirds of its height must be
    // a whole number: 96 gives 64, while 100 is refused and gets ordinary levels over the full
    // height.
    if ((2 * int64_t(img->h)) % 3 != 0) {
        char text[1100];
        std::snprintf(text, sizeof text, "Warning: Invalid height for custom MIP map in '%.950s'", name);
        util_print_message(text);
        img_mips(img->pixels, img->w, img->h, ch, flags);
        return;
    }
    // Level 0 on top, level 1 below it at x = 0, levels 2, 3, ... stacked at x = w/2.
    const int32_t w = img->w, H = img->h, h0 = 2 * img->h / 3;
    // A second buffer is needed because the picture holds levels side by side, while a chain
    // stores them back to back.
    auto* out = static_cast<uint8_t*>(util_xmalloc(img_mip_chain_pixels(w, h0) * size_t(ch)));
    std::memcpy(out, img->pixels, size_t(w) * size_t(h0) * size_t(ch));
    uint8_t* level = out;
    int32_t lw = w, lh = h0;
    int32_t x = 0, y = h0;
    bool outside = false;
    for (int index = 1; lw > 1 || lh > 1; index++) {
        uint8_t* next = level + size_t(lw) * size_t(lh) * size_t(ch);
        const int32_t nw = std::max(1, lw / 2), nh = std::max(1, lh / 2);
        if (index == 2) x = w / 2, y = h0;
        // Once a level doesn't fit, all smaller ones are computed too. In a 16 x 3 picture level 3
        // would need row 3, so levels 3 and 4 are built from their predecessors.
        outside = outside || x + nw > w || y + nh > H;
        if (!outside) {
            copy_rect(next, img->pixels, w, x, y, nw, nh, ch);
            if (index >= 2) y += nh;
        } else {
            // Levels that do not fit the picture are built from the one before.
            img_mip_next(level, lw, lh, ch, flags);
        }
        level = next;
        lw = nw;
        lh = nh;
    }
    // The picture is the source of the copies, so it can go only after the loop. The height
    // shrinks to that of level 0, and the width stays.
    std::free(img->pixels);
    img->pixels = out;
    img->h = h0;
}

int img_read_png(const char* name, uint8_t** pixels, int32_t* w, int32_t* h, int32_t* channels, char** tag) {
    VfsFile* f = vfs_fopen(name, "rb");
    if (!f) return 0;
    PngImage img{};
    int ok = img_decode_png(scan_source_vfs(f), &img);
    vfs_fclose(f);
    // On failure the caller's outputs are left untouched.
    if (!ok) return 0;
    // The side file is added before the levels are built, so mip tags written there work like
    // those inside the PNG.
    char* text = append_info_file(img.text, name);
    // This may swap the buffer and lower the height, so the outputs must be taken from img
    // afterwards.
    img_png_build_mips(&img, text, name);
    *pixels = img.pixels;
    *w = img.w;
    *h = img.h;
    *channels = img.channels;
    // Ownership of the text passes to a caller that asked for it; otherwise it is freed here.
    if (tag) *tag = text;
    else std::free(text);
    return 1;
}

int img_read_png_grey16(const char* name, uint16_t** samples, int32_t* w, int32_t* h) {
    VfsFile* f = vfs_fopen(name, "rb");
    if (!f) return 0;
    int ok = img_decode_png_grey16(scan_source_vfs(f), samples, w, h);
    // The stream is closed whether or not decoding worked.
    vfs_fclose(f);
    return ok;
}

int img_decode_rgb_any(const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h) {
    char word[16];
    // 15 characters and the ending zero fill word exactly. The word is consumed, so the decoders
    // get it as an argument and go on behind it.
    if (scan_from(src, "%15s", word) != 1) return 0;
    if (!std::strcmp(word, "P3") || !std::strcmp(word, "P6")) return img_decode_ppm(word, src, pixels, w, h);
    // Three channels are asked for even from Z7, which stores RGBA, as the result must be RGB.
    if (!std::strcmp(word, "Z6") || !std::strcmp(word, "Z7")) return img_decode_z67(word, src, pixels, w, h, 3);
    return 0;
}

// The stream stays open and belongs to the caller.
int img_read_rgb_any(VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h) {
    return img_decode_rgb_any(scan_source_vfs(f), pixels, w, h);
}

int img_load_rgba(const char* name, uint8_t** pixels, int32_t* w, int32_t* h) {
    uint8_t* p = nullptr;
    int32_t pw = 0, ph = 0, ch = 0;
    // Passing NULL for the tag makes img_read_png free the text itself.
    if (img_read_png(name, &p, &pw, &ph, &ch, nullptr)) {
        if (ch == 3) {
            // Into a new RGBA image; its smaller levels are built too, so the
            // whole chain holds defined pixels.
            auto* rgba = static_cast<uint8_t*>(util_xmalloc(img_mip_chain_pixels(pw, ph) * 4));
            // Pixel i moves from byte 3i to byte 4i and becomes opaque. Only level 0 is filled
            // here, and img_mips_rgba derives the rest from it.
            for (size_t i = 0, n = size_t(pw) * size_t(ph); i < n; i++) {
                std::memcpy(rgba + 4 * i, p + 3 * i, 3);
                rgba[4 * i + 3] = 255;
            }
            std::free(p);
            img_mips_rgba(rgba, pw, ph);
            p = rgba;
        }
        *pixels = p;
        *w = pw;
        *h = ph;
        return 1;
    }
    // The PNG attempt closed its own stream, so the file is opened again to read its first word
    // from the start.
    VfsFile* f = vfs_fopen(name, "rb");
    if (!f) return 0;
    char word[16];
    int ok = 0;
    // Other first words leave ok at 0, and the outputs are not written.
    if (vfs_scanf(f, "%15s", word) == 1 && (!std::strcmp(word, "Z6") || !std::strcmp(word, "Z7")))
        ok = img_read_z67(word, f, pixels, w, h, 4);
    vfs_fclose(f);
    return ok;
}
