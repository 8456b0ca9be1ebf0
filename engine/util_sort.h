#pragma once
// In-place heapsort: ascending by compare(a, b) (< 0, 0, > 0); equal elements
// keep no particular order.
#include <cstddef>
#include <utility>

using UtilCompare = int (*)(const void* a, const void* b);

void util_heapsort(void* base, size_t count, size_t size, UtilCompare compare);
// The same routine under the name the file index uses.
void vfs_heapsort(void* base, size_t count, size_t size, UtilCompare compare);

// The heapsort itself, over element numbers: compare(i, j) orders elements i
// and j (< 0, 0, > 0), swap(i, j) exchanges them. util_heapsort and
// util_heapsort_by both run it, so they make the same comparisons and swaps.
template <class Compare, class Swap>
inline void util_heapsort_core(size_t count, Compare compare, Swap swap) {
    auto sift_down = [&compare, &swap](size_t node, size_t end) {
        for (;;) {
            size_t child = 2 * node + 1;
            if (child >= end) return;
            if (child + 1 < end && compare(child + 1, child) > 0) child++;
            if (compare(child, node) <= 0) return;
            swap(child, node);
            node = child;
        }
    };
    if (count < 2) return;
    for (size_t i = count / 2; i-- > 0;) sift_down(i, count);
    for (size_t end = count - 1; end > 0; end--) {
        swap(0, end);
        sift_down(0, end);
    }
}

// util_heapsort over a typed array, for hot callers: compare(const T&, const T&)
// is called inline. With the same compare the result is element for element
// the one util_heapsort gives, ties and unordered values (NaN) included.
// T is trivially copyable.
template <class T, class Compare>
inline void util_heapsort_by(T* base, size_t count, Compare compare) {
    util_heapsort_core(
        count, [base, &compare](size_t i, size_t j) { return compare(base[i], base[j]); },
        [base](size_t i, size_t j) { std::swap(base[i], base[j]); });
}
