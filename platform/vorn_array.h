#pragma once
// DynArray: the one growable array of the program. Created with capacity 16,
// doubled when full; elements are copied in by size.
#include <cstdint>

struct DynArray {
    void* data;
    int32_t capacity;   // elements
    int32_t count;
    int32_t elem_size;  // bytes
};

// Empty array of capacity 16; 1, or 0 when memory ran out (the array is then empty with no data).
int vorn_array_init(DynArray* a, int32_t elem_size);
void vorn_array_free(DynArray* a);
// Appends a copy of the element, or a zeroed element for NULL; 1, or 0 with the array unchanged.
int vorn_array_append(DynArray* a, const void* elem);
// Room for at least n elements without growing again (nothing when there is
// room already); 1, or 0 with the array unchanged.
int vorn_array_reserve(DynArray* a, int32_t n);
// Element i, unchecked like any C array.
inline void* vorn_array_at(const DynArray* a, int32_t i) {
    return static_cast<char*>(a->data) + int64_t(i) * a->elem_size;
}
template <class T>
inline T* vorn_array_items(const DynArray* a) {
    return static_cast<T*>(a->data);
}
