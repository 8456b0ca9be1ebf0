#pragma once
// In-place heapsort: ascending by compare(a, b) (< 0, 0, > 0); equal elements
// keep no particular order.
#include <cstddef>

using UtilCompare = int (*)(const void* a, const void* b);

void util_heapsort(void* base, size_t count, size_t size, UtilCompare compare);
// The same routine under the name the file index uses.
void vfs_heapsort(void* base, size_t count, size_t size, UtilCompare compare);
