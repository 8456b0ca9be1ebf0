#pragma once
// A pixel buffer that grows with the data decoded into it, up to the size the
// header announced, so a lying header costs no more memory than its data.
#include <cstddef>
#include <cstdint>

struct ScanSource;

struct ImageBuffer {
    uint8_t* data;  // from util_xmalloc
    size_t cap;
};

// Makes room for need bytes (doubling, never beyond limit); keeps the contents.
void image_buffer_reserve(ImageBuffer* b, size_t need, size_t limit);
// Checks a header's sides against the readers' limits.
bool image_size_ok(int64_t w, int64_t h);
// A number of a text image header after any comment lines ('#' to the line's
// end); -1 when none.
int image_header_number(const ScanSource& src);
