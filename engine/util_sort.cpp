#include "engine/util_sort.h"

namespace {

void swap_bytes(unsigned char* a, unsigned char* b, size_t size) {
    for (size_t i = 0; i < size; i++) {
        unsigned char t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

void sift_down(unsigned char* base, size_t node, size_t end, size_t size, UtilCompare compare) {
    for (;;) {
        size_t child = 2 * node + 1;
        if (child >= end) return;
        if (child + 1 < end && compare(base + (child + 1) * size, base + child * size) > 0) child++;
        if (compare(base + child * size, base + node * size) <= 0) return;
        swap_bytes(base + child * size, base + node * size, size);
        node = child;
    }
}

}  // namespace

void util_heapsort(void* base, size_t count, size_t size, UtilCompare compare) {
    if (count < 2 || size == 0) return;
    unsigned char* b = static_cast<unsigned char*>(base);
    for (size_t i = count / 2; i-- > 0;) sift_down(b, i, count, size, compare);
    for (size_t end = count - 1; end > 0; end--) {
        swap_bytes(b, b + end * size, size);
        sift_down(b, 0, end, size, compare);
    }
}

void vfs_heapsort(void* base, size_t count, size_t size, UtilCompare compare) {
    util_heapsort(base, count, size, compare);
}
