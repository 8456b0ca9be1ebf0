/*
 * Runs the shared heapsort over untyped memory: element numbers become addresses base + i * size,
 * and elements are exchanged byte by byte, so items of any size sort without a temporary buffer or
 * extra allocation.
 */
#include "engine/util_sort.h"

void util_heapsort(void* base, size_t count, size_t size, UtilCompare compare) {
    if (size == 0) return;
    unsigned char* b = static_cast<unsigned char*>(base);
    util_heapsort_core(
        count, [b, size, compare](size_t i, size_t j) { return compare(b + i * size, b + j * size); },
        [b, size](size_t i, size_t j) {
            unsigned char* x = b + i * size;
            unsigned char* y = b + j * size;
            for (size_t k = 0; k < size; k++) {
                unsigned char t = x[k];
                x[k] = y[k];
                y[k] = t;
            }
        });
}

void vfs_heapsort(void* base, size_t count, size_t size, UtilCompare compare) {
    util_heapsort(base, count, size, compare);
}
