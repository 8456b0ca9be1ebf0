// PNG writing through libpng: 16-bit grey height maps and 8-bit RGB screenshots.
// As in reading, the frames between setjmp and libpng's longjmp hold plain data only.
#include "engine/image.h"
#include "engine/vfs.h"

#include <png.h>

#include <csetjmp>
#include <string>

namespace {

struct WriteJob {
    png_structp png;
    png_infop info;
    // Used only when out is null; on_write and on_flush test out first.
    VfsFile* f;         // the file written, or
    std::string* out;   // the bytes kept in memory
    const uint8_t* rows;
    size_t row_bytes;
    int32_t w, h;
    int depth, colour;
    bool bottom_up;
};

// Must not return to libpng; the jump lands in run, which then returns 0.
void on_error(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void on_warning(png_structp, png_const_charp) {}

// A short write is raised as a libpng error, so a full disk ends the encode instead of leaving a
// damaged file that counts as written.
void on_write(png_structp png, png_bytep data, size_t n) {
    auto* job = static_cast<WriteJob*>(png_get_io_ptr(png));
    if (job->out)
        job->out->append(reinterpret_cast<const char*>(data), n);
    else if (vfs_write(job->f, data, n) != n)
        png_error(png, "write failed");
}

void on_flush(png_structp png) {
    auto* job = static_cast<WriteJob*>(png_get_io_ptr(png));
    if (!job->out && vfs_flush(job->f) != 0) png_error(png, "flush failed");
}

int run(WriteJob* job) {
    // Has to be set before the calls below, since an error in one of them, or in the callbacks
    // they invoke, jumps back here.
    if (setjmp(png_jmpbuf(job->png))) return 0;
    png_set_write_fn(job->png, job, on_write, on_flush);
    png_set_IHDR(job->png, job->info, png_uint_32(job->w), png_uint_32(job->h), job->depth, job->colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must come before png_set_swap, which acts only once libpng has taken over the bit depth from
    // the header.
    png_write_info(job->png, job->info);
    // Samples are little-endian in memory; PNG stores them big-endian.
    if (job->depth == 16) png_set_swap(job->png);
    for (int32_t y = 0; y < job->h; y++) {
        // With h = 4 and bottom_up, y = 0 takes stored row 3 and y = 3 takes row 0.
        int32_t src = job->bottom_up ? job->h - 1 - y : y;
        png_write_row(job->png, const_cast<png_bytep>(job->rows + size_t(src) * job->row_bytes));
    }
    png_write_end(job->png, job->info);
    return 1;
}

// The libpng structs are destroyed here on success and on failure alike; the file and the output
// string stay with the caller.
int encode(WriteJob* job) {
    int ok = 0;
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (job->png) {
        job->info = png_create_info_struct(job->png);
        if (job->info) ok = run(job);
        png_destroy_write_struct(&job->png, job->info ? &job->info : nullptr);
    }
    return ok;
}

// Tested before a file is opened or the sizes are cast to unsigned, so a refused size touches no
// file.
bool size_ok(const WriteJob* job) { return job->w > 0 && job->h > 0 && job->w <= kImageMaxSide && job->h <= kImageMaxSide; }

WriteJob grey16_job(const uint16_t* samples, int32_t w, int32_t h) {
    WriteJob job{};
    job.rows = reinterpret_cast<const uint8_t*>(samples);
    // A negative width would wrap to a huge size_t; it becomes 0 here and size_ok refuses the job
    // later.
    job.row_bytes = size_t(w > 0 ? w : 0) * 2;
    job.w = w;
    job.h = h;
    job.depth = 16;
    job.colour = PNG_COLOR_TYPE_GRAY;
    return job;
}

// A finished encode is not yet success: the replacing close has the last word, and its result is
// returned.
int write_png(const char* name, WriteJob* job) {
    if (!size_ok(job)) return 0;
    job->f = vfs_fopen_replace(name);
    if (!job->f) return 0;
    int ok = encode(job);
    if (!ok) {
        vfs_fclose(job->f);  // discards the temporary; an older file stays
        return 0;
    }
    return vfs_fclose_replace(job->f);
}

}  // namespace

int img_write_png_grey16(const char* name, const uint16_t* samples, int32_t w, int32_t h) {
    WriteJob job = grey16_job(samples, w, h);
    return write_png(name, &job);
}

// The string is emptied first and again on failure, so the caller never gets part of a PNG.
int img_encode_png_grey16(const uint16_t* samples, int32_t w, int32_t h, std::string* out) {
    WriteJob job = grey16_job(samples, w, h);
    out->clear();
    job.out = out;
    if (!size_ok(&job) || !encode(&job)) {
        out->clear();
        return 0;
    }
    return 1;
}

int img_write_png_rgb(const char* name, const uint8_t* pixels, int32_t w, int32_t h) {
    WriteJob job{};
    job.rows = pixels;
    // Rows are packed without padding: a width of 5 means 15 bytes a row, not 16.
    job.row_bytes = size_t(w > 0 ? w : 0) * 3;
    job.w = w;
    job.h = h;
    job.depth = 8;
    job.colour = PNG_COLOR_TYPE_RGB;
    // The first row in pixels is the bottom of the picture, the order in which OpenGL reads back a
    // frame.
    job.bottom_up = true;
    return write_png(name, &job);
}
