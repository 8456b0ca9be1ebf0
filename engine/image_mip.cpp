// Mip chains: box filter for RGB, alpha-weighted for RGBA.
#include "engine/image.h"

#include <algorithm>

// Adds up the pixels of every level down to 1x1, with sides halved rounding down and held at 1:
// 5x3 gives 15 + 2 + 1 = 18. The decoders size their buffers with it, so its halving must match
// img_mips.
size_t img_mip_chain_pixels(int32_t w, int32_t h) {
    size_t total = 0;
    for (;;) {
        total += size_t(w) * size_t(h);
        if (w <= 1 && h <= 1) return total;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

namespace {

// One RGBA output pixel from n source pixels (4 or 2).
void mix_rgba(uint8_t* out, const uint8_t* const* p, int n, int flags) {
    int t = 0, amax = 0;
    for (int i = 0; i < n; i++) {
        t += p[i][3];
        amax = std::max(amax, int(p[i][3]));
    }
    // Alphas 255, 0, 0, 0 give 63 as the mean, 255 with kMipMaxAlpha. The flag leaves the colours
    // below alone, as they use the sum t.
    out[3] = uint8_t(flags & kMipMaxAlpha ? amax : t / n);
    for (int c = 0; c < 3; c++) {
        // Weighting keeps the colour of clear pixels out: 200 at alpha 255 beside three zeros at
        // alpha 0 gives 200, where the plain mean gives 50.
        int sum = 0, weighted = 0;
        for (int i = 0; i < n; i++) {
            sum += p[i][c];
            weighted += p[i][c] * p[i][3];
        }
        // Fully opaque or fully clear blocks take the plain mean.
        out[c] = uint8_t(t > 0 && t < 255 * n ? weighted / t : sum / n);
    }
}

void mix_rgb(uint8_t* out, const uint8_t* const* p, int n) {
    for (int c = 0; c < 3; c++) {
        int sum = 0;
        for (int i = 0; i < n; i++) sum += p[i][c];
        out[c] = uint8_t(sum / n);
    }
}

}  // namespace

// Writes the next level directly behind this one, so the caller must have room there; a 1x1 level
// has no successor.
void img_mip_next(uint8_t* level, int32_t w, int32_t h, int32_t channels, int flags) {
    if (w <= 1 && h <= 1) return;
    const int32_t nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    uint8_t* out = level + size_t(w) * size_t(h) * size_t(channels);
    auto at = [&](int32_t x, int32_t y) { return level + (size_t(y) * size_t(w) + size_t(x)) * size_t(channels); };
    for (int32_t y = 0; y < nh; y++) {
        for (int32_t x = 0; x < nw; x++) {
            const uint8_t* p[4];
            int n;
            // An odd last column or row is not sampled: w = 5 gives nw = 2, which reads columns 0
            // to 3.
            if (w > 1 && h > 1) {
                p[0] = at(2 * x, 2 * y);
                p[1] = at(2 * x + 1, 2 * y);
                p[2] = at(2 * x, 2 * y + 1);
                p[3] = at(2 * x + 1, 2 * y + 1);
                n = 4;
            } else if (h == 1) {
                p[0] = at(2 * x, 0);
                p[1] = at(2 * x + 1, 0);
                n = 2;
            } else {
                p[0] = at(0, 2 * y);
                p[1] = at(0, 2 * y + 1);
                n = 2;
            }
            uint8_t* o = out + (size_t(y) * size_t(nw) + size_t(x)) * size_t(channels);
            if (channels == 4) mix_rgba(o, p, n, flags);
            else mix_rgb(o, p, n);
        }
    }
}

void img_mips(uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int flags) {
    while (w > 1 || h > 1) {
        img_mip_next(pixels, w, h, channels, flags);
        // Steps over the level just read, so it must use w and h before they are halved.
        pixels += size_t(w) * size_t(h) * size_t(channels);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

void img_mips_rgb(uint8_t* pixels, int32_t w, int32_t h) { img_mips(pixels, w, h, 3, 0); }
void img_mips_rgba(uint8_t* pixels, int32_t w, int32_t h) { img_mips(pixels, w, h, 4, 0); }
