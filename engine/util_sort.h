#pragma once
// In-place heapsort: ascending by compare(a, b) (< 0, 0, > 0); equal elements
// keep no particular order.
#include <cstddef>
#include <utility>

using UtilCompare = int (*)(const void* a, const void* b);

void util_heapsort(void* base, size_t count, size_t size, UtilCompare compare);
// The same routine under the name the file index uses.
void vfs_heapsort(void* base, size_t count, size_t size, UtilCompare compare);

// util_heapsort over a typed array, for hot callers: compare(const T&, const T&)
// is called inline. The same comparisons in the same order, so with the same
// compare the result is element for element the one util_heapsort gives,
// ties and unordered values (NaN) included. T is trivially copyable.
template <class T, class Compare>
inline void util_heapsort_by(T* base, size_t count, Compare compare) {
    auto sift_down = [base, &compare](size_t node, size_t end) {
        for (;;) {
            size_t child = 2 * node + 1;
            if (child >= end) return;
            if (child + 1 < end && compare(base[child + 1], base[child]) > 0) child++;
            if (compare(base[child], base[node]) <= 0) return;
            std::swap(base[child], base[node]);
            node = child;
        }
    };
    if (count < 2) return;
    for (size_t i = count / 2; i-- > 0;) sift_down(i, count);
    for (size_t end = count - 1; end > 0; end--) {
        std::swap(base[0], base[end]);
        sift_down(0, end);
    }
}
