/*
 * Encodes pixel rows as a PNG held in a string. png_encode owns the libpng structs and a growing C
 * buffer, and run drives libpng, which passes its output to on_write. An error during run goes
 * through on_error and jumps back into run, which returns 0; png_encode then frees everything and
 * returns an empty string.
 */
#include "tools/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace {

struct Out {
    char* data;
    size_t size, cap;
};

void on_write(png_structp png, png_bytep bytes, size_t n) {
    auto* o = static_cast<Out*>(png_get_io_ptr(png));
    if (o->size + n > o->cap) {
        // Doubles until the write fits: with 4000 bytes held in 4096, a write of 5000 takes the
        // capacity to 8192, then 16384.
        size_t cap = o->cap ? o->cap * 2 : 4096;
        while (cap < o->size + n) cap *= 2;
        char* grown = static_cast<char*>(std::realloc(o->data, cap));
        // The old block still belongs to out here, so png_encode can free it after the jump.
        if (!grown) png_error(png, "out of memory");
        o->data = grown;
        o->cap = cap;
    }
    for (size_t i = 0; i < n; i++) o->data[o->size + i] = char(bytes[i]);
    o->size += n;
}

void on_error(png_structp png, png_const_charp msg) {
    std::fprintf(stderr, "png_encode: %s\n", msg);
    // libpng requires its error handler not to return.
    longjmp(png_jmpbuf(png), 1);
}

// Plain data only between setjmp and libpng's longjmp.
int run(png_structp png, png_infop info, Out* out, const uint8_t* pixels, int w, int h, int channels,
        const char* text) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_set_write_fn(png, out, on_write, nullptr);
    // Fixed settings, so the same pixels always give the same bytes.
    png_set_compression_level(png, 6);
    png_set_filter(png, 0, PNG_FILTER_PAETH);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must precede png_write_info, which writes the text chunk.
    if (text && *text) {
        png_text t{};
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<char*>("Comment");
        t.text = const_cast<char*>(text);
        png_set_text(png, info, &t, 1);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(w) * size_t(channels)));
    png_write_end(png, info);
    return 1;
}

}  // namespace

std::string png_encode(const uint8_t* pixels, int w, int h, int channels, const std::string& text) {
    Out out{nullptr, 0, 0};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The chain skips run when either struct could not be created, leaving out.data null, which
    // free accepts.
    int ok = png && info && run(png, info, &out, pixels, w, h, channels, text.c_str());
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    std::string result = ok ? std::string(out.data, out.size) : std::string();
    std::free(out.data);
    return result;
}
