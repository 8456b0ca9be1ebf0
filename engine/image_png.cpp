// PNG reading through libpng. libpng reports errors by longjmp, so everything
// between setjmp and the end of decoding is plain data (PngJob): no C++ object
// with a destructor lives in those frames, and cleanup happens after return.
#include "engine/image_buffer.h"
#include "engine/image_decode.h"
#include "engine/util_alloc.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

enum PngMode { kColour, kGrey16 };

constexpr png_alloc_size_t kChunkMax = png_alloc_size_t(1) << 22;

struct PngJob {
    png_structp png;
    png_infop info, end;
    const ScanSource* src;
    PngMode mode;
    ImageBuffer pixels;   // level 0, with room for the mip chain in colour mode
    ImageBuffer passes;   // interlaced data, pass after pass, before it is put in place
    uint8_t* row;         // one full row for libpng to write into
    char* text;
    size_t text_len, text_cap;
    png_uint_32 w, h;
    int channels;         // of the result
    int bytes_per_pixel;  // as delivered by libpng
};

void on_error(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }

// libpng sizes some buffers from a chunk's length before it reads the chunk,
// so a lying length could ask for gigabytes: no single block beyond this (rows,
// text chunks and zlib's state stay far below it); libpng reports a refusal as
// an error, which ends the read.
constexpr size_t kLargestBlock = size_t(16) << 20;
png_voidp on_malloc(png_structp, png_alloc_size_t n) { return n <= kLargestBlock ? std::malloc(n) : nullptr; }
void on_free(png_structp, png_voidp p) { std::free(p); }
void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, size_t n) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->src->read(job->src->ctx, out, n) != n) png_error(png, "truncated");
}

void append_text(PngJob* job, const char* s, size_t n) {
    if (job->text_len + n + 1 > job->text_cap) {
        size_t cap = job->text_cap ? job->text_cap : 256;
        while (cap < job->text_len + n + 1) cap *= 2;
        auto* grown = static_cast<char*>(util_xmalloc(cap));
        if (job->text) {
            std::memcpy(grown, job->text, job->text_len);
            std::free(job->text);
        }
        job->text = grown;
        job->text_cap = cap;
    }
    std::memcpy(job->text + job->text_len, s, n);
    job->text_len += n;
    job->text[job->text_len] = 0;
}

void collect_text(PngJob* job, png_infop info) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(job->png, info, &texts, &count);
    for (int i = 0; i < count; i++)
        if (texts[i].text) append_text(job, texts[i].text, texts[i].text_length ? texts[i].text_length : std::strlen(texts[i].text));
}

void set_transforms(PngJob* job) {
    png_structp png = job->png;
    png_infop info = job->info;
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (job->mode == kColour) {
        job->channels = (type & PNG_COLOR_MASK_ALPHA) ? 4 : 3;
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
            job->channels = 4;
        }
        if (depth == 16) png_set_strip_16(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    } else {
        job->channels = 1;
        if (depth == 16) png_set_swap(png);
        // Palette expansion turns a transparency chunk into alpha as well.
        if ((type & PNG_COLOR_MASK_ALPHA) || type == PNG_COLOR_TYPE_PALETTE) png_set_strip_alpha(png);
        if (type & PNG_COLOR_MASK_COLOR) png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    }
}

// Puts the rows of every pass in their places.
void deinterlace(PngJob* job) {
    const size_t bpp = size_t(job->bytes_per_pixel);
    const uint8_t* p = job->passes.data;
    for (int pass = 0; pass < 7; pass++) {
        const png_uint_32 cols = PNG_PASS_COLS(job->w, pass), rows = PNG_PASS_ROWS(job->h, pass);
        if (cols == 0 || rows == 0) continue;
        for (png_uint_32 r = 0; r < rows; r++) {
            png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
            for (png_uint_32 c = 0; c < cols; c++) {
                png_uint_32 x = PNG_COL_FROM_PASS_COL(c, pass);
                std::memcpy(job->pixels.data + (size_t(y) * job->w + x) * bpp, p, bpp);
                p += bpp;
            }
        }
    }
}

// Decodes the whole file; 0 when libpng reported an error.
int run(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return 0;
    png_structp png = job->png;
    png_set_read_fn(png, job, on_read);
    png_set_user_limits(png, kImageMaxSide, kImageMaxSide);
    // A chunk's length is read before its data: bound what one may make libpng
    // allocate, and how many ancillary chunks it keeps.
    png_set_chunk_malloc_max(png, kChunkMax);
    png_set_chunk_cache_max(png, 256);
    png_read_info(png, job->info);
    job->w = png_get_image_width(png, job->info);
    job->h = png_get_image_height(png, job->info);
    if (!image_size_ok(job->w, job->h)) return 0;
    collect_text(job, job->info);
    set_transforms(job);
    png_read_update_info(png, job->info);

    const int out_depth = png_get_bit_depth(png, job->info);
    const int out_channels = png_get_channels(png, job->info);
    if (job->mode == kColour && (out_depth != 8 || out_channels != job->channels)) return 0;
    if (job->mode == kGrey16 && ((out_depth != 8 && out_depth != 16) || out_channels != 1)) return 0;
    job->bytes_per_pixel = out_channels * out_depth / 8;
    const size_t row_bytes = size_t(job->w) * size_t(job->bytes_per_pixel);
    if (png_get_rowbytes(png, job->info) != row_bytes) return 0;

    const size_t image_bytes = row_bytes * job->h;
    const size_t limit = job->mode == kColour ? img_mip_chain_pixels(job->w, job->h) * size_t(job->channels)
                                              : size_t(job->w) * job->h * 2;
    if (png_get_interlace_type(png, job->info) == PNG_INTERLACE_NONE) {
        for (png_uint_32 y = 0; y < job->h; y++) {
            image_buffer_reserve(&job->pixels, row_bytes * (y + 1), limit);
            png_read_row(png, job->pixels.data + row_bytes * y, nullptr);
        }
    } else {
        // Without libpng's own de-interlacing each pass arrives as a small image,
        // so memory follows the data read, and the rows are put in place at the end.
        job->row = static_cast<uint8_t*>(util_xmalloc(row_bytes));
        size_t used = 0;
        for (int pass = 0; pass < 7; pass++) {
            const png_uint_32 cols = PNG_PASS_COLS(job->w, pass), rows = PNG_PASS_ROWS(job->h, pass);
            if (cols == 0 || rows == 0) continue;
            const size_t pass_row = size_t(cols) * size_t(job->bytes_per_pixel);
            for (png_uint_32 r = 0; r < rows; r++) {
                png_read_row(png, job->row, nullptr);
                image_buffer_reserve(&job->passes, used + pass_row, image_bytes);
                std::memcpy(job->passes.data + used, job->row, pass_row);
                used += pass_row;
            }
        }
        image_buffer_reserve(&job->pixels, image_bytes, limit);
        deinterlace(job);
    }
    png_read_end(png, job->end);
    collect_text(job, job->end);
    image_buffer_reserve(&job->pixels, limit, limit);
    return 1;
}

// Runs a job and frees everything but the results it hands back.
int decode(const ScanSource& src, PngJob* job) {
    unsigned char sig[8];
    if (src.read(src.ctx, sig, 8) != 8 || png_sig_cmp(sig, 0, 8) != 0) return 0;
    job->src = &src;
    job->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning, nullptr, on_malloc,
                                        on_free);
    if (!job->png) return 0;
    job->info = png_create_info_struct(job->png);
    job->end = png_create_info_struct(job->png);
    int ok = 0;
    if (job->info && job->end) {
        png_set_sig_bytes(job->png, 8);
        ok = run(job);
    }
    png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, job->end ? &job->end : nullptr);
    std::free(job->passes.data);
    std::free(job->row);
    if (!ok) {
        std::free(job->pixels.data);
        std::free(job->text);
    }
    return ok;
}

}  // namespace

int img_decode_png(const ScanSource& src, PngImage* out) {
    PngJob job{};
    job.mode = kColour;
    if (!decode(src, &job)) return 0;
    out->pixels = job.pixels.data;
    out->w = int32_t(job.w);
    out->h = int32_t(job.h);
    out->channels = job.channels;
    out->text = job.text;
    return 1;
}

int img_decode_png_grey16(const ScanSource& src, uint16_t** samples, int32_t* w, int32_t* h) {
    PngJob job{};
    job.mode = kGrey16;
    if (!decode(src, &job)) return 0;
    std::free(job.text);
    const size_t n = size_t(job.w) * job.h;
    uint8_t* p = job.pixels.data;
    if (job.bytes_per_pixel == 1) {
        // Widen in place from the end: v becomes v * 257.
        for (size_t i = n; i-- > 0;) {
            uint8_t v = p[i];
            p[2 * i] = v;
            p[2 * i + 1] = v;
        }
    }
    auto* s = static_cast<uint16_t*>(util_xmalloc(n * sizeof(uint16_t)));
    for (size_t i = 0; i < n; i++) s[i] = uint16_t(p[2 * i] | (p[2 * i + 1] << 8));
    std::free(p);
    *samples = s;
    *w = int32_t(job.w);
    *h = int32_t(job.h);
    return 1;
}
