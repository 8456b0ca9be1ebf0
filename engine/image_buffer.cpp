/*
 * Grows a decoder's buffer by doubling, so that few copies are made, and reads and checks the
 * numbers of image headers.
 */
#include "engine/image_buffer.h"

#include "engine/image.h"
#include "engine/scan.h"
#include "engine/util_alloc.h"

#include <cstdlib>
#include <cstring>

void image_buffer_reserve(ImageBuffer* b, size_t need, size_t limit) {
    if (need <= b->cap) return;
    size_t cap = b->cap ? b->cap : 65536;
    while (cap < need) cap *= 2;
    // With need 100000 and limit 120000, doubling reaches 131072 and is cut to 120000. A need
    // above the limit is still met exactly.
    if (cap > limit) cap = limit > need ? limit : need;
    auto* grown = static_cast<uint8_t*>(util_xmalloc(cap));
    if (b->data) {
        std::memcpy(grown, b->data, b->cap);
        std::free(b->data);
    }
    b->data = grown;
    b->cap = cap;
}

bool image_size_ok(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kImageMaxSide && h <= kImageMaxSide && w * h <= kImageMaxPixels;
}

int image_header_number(const ScanSource& src) {
    char hash[2];
    // Each pass eats one comment line.
    while (scan_from(src, " %1[#]%*[^\n]", hash) == 1) {
    }
    int v = -1;
    if (scan_from(src, "%d", &v) != 1) return -1;
    return v;
}
