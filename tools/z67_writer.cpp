/*
 * Stores an image as a short text header and then one residual byte per channel, so a decoder
 * repeating the same predictions in the same order gets every pixel back exactly.
 */
#include "tools/z67_writer.h"

#include <cstdio>

std::string z67_encode(const uint8_t* pixels, int w, int h, int channels) {
    char header[64];
    std::snprintf(header, sizeof header, "%s %d %d\n", channels == 4 ? "Z7" : "Z6", w, h);
    std::string out = header;
    out.reserve(out.size() + size_t(w) * size_t(h) * size_t(channels));
    auto at = [&](int x, int y, int c) { return int(pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)]); };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            for (int c = 0; c < channels; c++) {
                int pred;
                if (x == 0 && y == 0) pred = 0;
                else if (y == 0) pred = at(x - 1, y, c);
                else if (x == 0) pred = at(x, y - 1, c);
                else {
                    // Left plus upper minus upper-left: 100, 120 and 90 predict 130. A decoder has
                    // to clamp the same way.
                    pred = at(x - 1, y, c) + at(x, y - 1, c) - at(x - 1, y - 1, c);
                    pred = pred < 0 ? 0 : pred > 255 ? 255 : pred;
                }
                // The difference wraps: 5 predicted as 10 stores 251.
                out += char(uint8_t(at(x, y, c) - pred));
            }
        }
    }
    return out;
}
