/*
 * Keeps elements of one size in a single malloc block that append and reserve enlarge through
 * grow_to, which changes the record only once the new block is there.
 */
#include "platform/vorn_array.h"

#include "platform/vorn_log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

int vorn_array_init(DynArray* a, int32_t elem_size) {
    a->count = 0;
    a->elem_size = elem_size;
    a->capacity = 16;
    a->data = std::malloc(size_t(16) * size_t(elem_size > 0 ? elem_size : 1));
    if (!a->data) {
        a->capacity = 0;
        vorn_log("Out of memory creating an array\n");
        return 0;
    }
    return 1;
}

void vorn_array_free(DynArray* a) {
    std::free(a->data);
    // elem_size stays, so a freed array can be appended to again and starts at 16.
    a->data = nullptr;
    a->capacity = 0;
    a->count = 0;
}

namespace {

int grow_to(DynArray* a, int64_t capacity) {
    int64_t bytes = capacity * a->elem_size;
    // Doubling 2^30 elements gives 2^31, which an int32_t capacity can't hold, so the array
    // refuses to grow.
    if (capacity > INT32_MAX || bytes > int64_t(SIZE_MAX / 2)) return 0;
    void* grown = std::realloc(a->data, size_t(bytes));
    if (!grown) {
        vorn_log("Out of memory growing an array\n");
        return 0;
    }
    a->data = grown;
    a->capacity = int32_t(capacity);
    return 1;
}

}  // namespace

int vorn_array_reserve(DynArray* a, int32_t n) { return n <= a->capacity || grow_to(a, n); }

int vorn_array_append(DynArray* a, const void* elem) {
    // A zeroed record has capacity 0; it starts at 16 like a created one.
    if (a->count >= a->capacity && !grow_to(a, a->capacity > 0 ? int64_t(a->capacity) * 2 : 16)) return 0;
    // Worked out after growing, because realloc may have moved the block.
    void* slot = vorn_array_at(a, a->count);
    if (elem)
        std::memcpy(slot, elem, size_t(a->elem_size));
    else
        std::memset(slot, 0, size_t(a->elem_size));
    a->count++;
    return 1;
}
