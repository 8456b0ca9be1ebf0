// PPM and PGM, binary and text forms.
#include "engine/image_buffer.h"
#include "engine/image_decode.h"
#include "engine/util_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Holds the text of the latest failure; a later success does not clear it.
char g_error[1024] = "";

// Returns 0 so that a decoder can record the text and leave in one statement.
int fail(const char* text) {
    std::snprintf(g_error, sizeof g_error, "%s", text);
    return 0;
}

struct PnmHeader {
    int w, h, max;
};

// Width, height and maximum; false (with the error text) when unusable.
bool read_dimensions(const ScanSource& src, PnmHeader* hd, const char* error) {
    // The three reads must stay in this order, as each takes the next number from the source.
    hd->w = image_header_number(src);
    hd->h = image_header_number(src);
    hd->max = image_header_number(src);
    // A maximum of 0 would divide by zero; above 255 the samples take two bytes.
    if (hd->w < 0 || hd->h < 0 || hd->max <= 0 || hd->max > 255 || !image_size_ok(hd->w, hd->h)) {
        fail(error);
        return false;
    }
    return true;
}

// Maps 0..max to 0..255, rounding down: with max 15, 7 becomes 1785 / 15 = 119. The cap is for a
// sample above max: 20 gives 340, stored as 255.
uint8_t scale(unsigned v, unsigned max) {
    unsigned s = v * 255u / max;
    return uint8_t(s > 255 ? 255 : s);
}

// w*h*channels samples into a buffer with room for limit bytes; binary or text.
uint8_t* read_samples(const ScanSource& src, bool binary, const PnmHeader& hd, int channels, size_t limit,
                      const char* short_error) {
    const size_t count = size_t(hd.w) * size_t(hd.h) * size_t(channels);
    ImageBuffer b{nullptr, 0};
    size_t got = 0;
    if (binary) {
        src.getc(src.ctx);  // the one separator byte
        while (got < count) {
            // Room is asked for one chunk of at most 65536 bytes at a time, so a header that
            // promises far more than the file holds does not claim the whole image up front.
            size_t chunk = count - got < 65536 ? count - got : 65536;
            image_buffer_reserve(&b, got + chunk, limit);
            size_t n = src.read(src.ctx, b.data + got, chunk);
            got += n;
            if (n < chunk) break;
        }
        // With a maximum of 255 the bytes already have their final values.
        if (got == count && hd.max != 255)
            for (size_t i = 0; i < count; i++) b.data[i] = scale(b.data[i], unsigned(hd.max));
    } else {
        while (got < count) {
            int v = image_header_number(src);
            // A negative result means no further number could be read; the count check below then
            // rejects the image.
            if (v < 0) break;
            image_buffer_reserve(&b, got + 1, limit);
            b.data[got++] = scale(unsigned(v), unsigned(hd.max));
        }
    }
    // Too few samples is a failure, not a partly filled image; the buffer may still be null here,
    // which free accepts.
    if (got < count) {
        std::free(b.data);
        fail(short_error);
        return nullptr;
    }
    // Grows the buffer to its full size even though the samples are in, because img_mips_rgb
    // writes the smaller levels behind them.
    image_buffer_reserve(&b, limit, limit);
    return b.data;
}

}  // namespace

const char* img_last_error() { return g_error; }

// The caller has already read the format word from src. The outputs are set only on success, and
// the pixel buffer then belongs to the caller.
int img_decode_ppm(const char* word, const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h) {
    bool binary = std::strcmp(word, "P6") == 0;
    if (!binary && std::strcmp(word, "P3") != 0) return fail("Can't parse PPM header");
    PnmHeader hd;
    if (!read_dimensions(src, &hd, "Can't get PPM dimensions")) return 0;
    // Three bytes for each pixel of the chain: 4x4 has 16 + 4 + 1 = 21 pixels, so 63 bytes.
    size_t limit = img_mip_chain_pixels(hd.w, hd.h) * 3;
    uint8_t* p = read_samples(src, binary, hd, 3, limit, "PPM data ends early");
    if (!p) return 0;
    img_mips_rgb(p, hd.w, hd.h);
    *pixels = p;
    *w = hd.w;
    *h = hd.h;
    return 1;
}

int img_decode_pgm(const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h) {
    // The scan width of 15 leaves one byte for the terminating NUL.
    char word[16];
    if (scan_from(src, "%15s", word) != 1) return fail("Can't parse PGM header");
    bool binary = std::strcmp(word, "P5") == 0;
    if (!binary && std::strcmp(word, "P2") != 0) return fail("Can't parse PGM header");
    PnmHeader hd;
    if (!read_dimensions(src, &hd, "Can't get PGM dimensions")) return 0;
    // The limit equals the sample count, since a grey image gets no mip levels.
    uint8_t* p = read_samples(src, binary, hd, 1, size_t(hd.w) * size_t(hd.h), "PGM data ends early");
    if (!p) return 0;
    *pixels = p;
    *w = hd.w;
    *h = hd.h;
    return 1;
}

int img_read_ppm(const char* word, VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h) {
    return img_decode_ppm(word, scan_source_vfs(f), pixels, w, h);
}

int img_read_pgm(VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h) {
    return img_decode_pgm(scan_source_vfs(f), pixels, w, h);
}
