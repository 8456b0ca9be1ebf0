// The predictive formats: Z6 (three stored channels) and Z7 (four). Each stored
// byte is the difference, modulo 256, between the value and a prediction from
// the pixels already decoded.
#include "engine/image_buffer.h"
#include "engine/image_decode.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The word fixes how many channels are stored, channels how many come out. Z7 into three still
// reads the fourth byte of each pixel but drops it; Z6 into four leaves alpha at 0.
int img_decode_z67(const char* word, const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h,
                   int32_t channels) {
    int stored;
    if (std::strcmp(word, "Z6") == 0) stored = 3;
    else if (std::strcmp(word, "Z7") == 0) stored = 4;
    else return 0;
    if (channels != 3 && channels != 4) return 0;
    const int width = image_header_number(src);
    const int height = image_header_number(src);
    if (!image_size_ok(width, height)) return 0;
    src.getc(src.ctx);  // the one separator byte

    const size_t row = size_t(width) * size_t(channels);
    const size_t limit = img_mip_chain_pixels(width, height) * size_t(channels);
    // One row as stored, so its size follows stored and not channels.
    std::vector<uint8_t> diffs(size_t(width) * size_t(stored));
    ImageBuffer b{nullptr, 0};
    for (int y = 0; y < height; y++) {
        // Each row is read before room for it is reserved, so memory grows with the data that
        // really arrives.
        if (src.read(src.ctx, diffs.data(), diffs.size()) != diffs.size()) {
            std::free(b.data);  // data cut short
            return 0;
        }
        // This can change b.data, so out and above are worked out afresh afterwards.
        image_buffer_reserve(&b, row * size_t(y + 1), limit);
        uint8_t* out = b.data + row * size_t(y);
        const uint8_t* above = y > 0 ? out - row : nullptr;
        for (int x = 0; x < width; x++) {
            for (int c = 0; c < channels; c++) {
                // A channel that is not stored is predicted from zeros and stays 0.
                uint8_t d = c < stored ? diffs[size_t(x) * size_t(stored) + size_t(c)] : 0;
                int left = x > 0 ? out[size_t(x - 1) * size_t(channels) + size_t(c)] : 0;
                int up = above ? above[size_t(x) * size_t(channels) + size_t(c)] : 0;
                int pred;
                if (x == 0 && y == 0) pred = 0;
                else if (y == 0) pred = left;
                else if (x == 0) pred = up;
                else {
                    // Left plus up minus the pixel diagonally between them, held to a byte: 200 +
                    // 180 - 100 = 280 becomes 255.
                    pred = left + up - above[size_t(x - 1) * size_t(channels) + size_t(c)];
                    pred = pred < 0 ? 0 : pred > 255 ? 255 : pred;
                }
                // The cast wraps modulo 256, which the format relies on: a prediction of 250 and a
                // difference of 10 give 4.
                out[size_t(x) * size_t(channels) + size_t(c)] = uint8_t(pred + d);
            }
        }
    }
    // The mip levels go behind level 0, so the full room must exist before img_mips runs.
    image_buffer_reserve(&b, limit, limit);
    img_mips(b.data, width, height, channels, 0);
    *pixels = b.data;
    *w = width;
    *h = height;
    return 1;
}

int img_read_z67(const char* word, VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h, int32_t channels) {
    return img_decode_z67(word, scan_source_vfs(f), pixels, w, h, channels);
}
