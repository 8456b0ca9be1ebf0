#pragma once
// What the texture manager asks of the graphics driver, as one record, so the
// manager's rules (levels, sizes, border colour, caching) run and are tested
// without GL. The GL driver lives in tex_gl_driver.cpp; the headless driver
// hands out names and counts bytes only.
#include <cstdint>

struct TexDriver {
    // A new texture, bound for its levels: wrap by kTexRepeatS/T (else clamp to
    // the edge), filters by kTexSingleLevel, border colour rgba 0..1. 0 on failure.
    uint32_t (*create)(int32_t channels, int flags, const float border[4]);
    // One level of the texture just created (level 0 first); kTexCompress asks
    // for a compressed internal format. Returns the bytes it takes.
    uint64_t (*level)(uint32_t texture, int level, const uint8_t* pixels, int32_t w, int32_t h, int32_t channels,
                      int flags);
    // After the last level.
    void (*finish)(uint32_t texture);
    // Replaces one level of an existing texture with pixels of the same size.
    void (*replace_level)(uint32_t texture, int level, const uint8_t* pixels, int32_t w, int32_t h,
                          int32_t channels);
    void (*destroy)(uint32_t texture);
};

// The driver in use; NULL restores the headless one.
void tex_set_driver(const TexDriver* driver);
const TexDriver* tex_driver();

const TexDriver* tex_driver_headless();
// Calls GL (with the extension state of engine/gl_setup.h for compression).
const TexDriver* tex_driver_gl();

// The border colour of an RGB level 0: the fullest cell of an 8 x 8 x 8
// histogram over the edge pixels (corners count twice), each of r, g, b the
// cell index / 7, alpha 0. Ties go to the lowest cell index. RGBA: transparent black.
void tex_border_colour(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, float out[4]);
