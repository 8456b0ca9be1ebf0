/*
 * Keeps one heap copy of each distinct string in a growing pool that is searched from front to
 * back, and builds suffix-swapped copies on the heap. The pool is set up by the first intern call,
 * and a setup that failed is tried again on the next one.
 */
#include "engine/util_strings.h"

#include "engine/util_alloc.h"
#include "platform/vorn_array.h"

#include <cstdlib>
#include <cstring>

namespace {
DynArray g_pool = {};
bool g_pool_ready = false;
}  // namespace

const char* util_str_intern(const char* s) {
    if (!g_pool_ready) g_pool_ready = vorn_array_init(&g_pool, int32_t(sizeof(char*))) != 0;
    char** items = vorn_array_items<char*>(&g_pool);
    for (int32_t i = 0; i < g_pool.count; i++)
        if (std::strcmp(items[i], s) == 0) return items[i];
    char* copy = util_xstrdup(s);
    // When only the pool cannot grow, the copy is still good; it is just not shared.
    if (g_pool_ready) vorn_array_append(&g_pool, &copy);
    return copy;
}

void util_str_intern_reset_for_tests() {
    char** items = vorn_array_items<char*>(&g_pool);
    for (int32_t i = 0; i < g_pool.count; i++) std::free(items[i]);
    vorn_array_free(&g_pool);
    g_pool_ready = false;
}

char* util_replace_suffix(const char* s, const char* suffix, const char* replacement) {
    size_t len = std::strlen(s), suffix_len = std::strlen(suffix);
    // The length test comes first because it keeps s + len - suffix_len from pointing before s.
    if (suffix_len > len || std::strcmp(s + len - suffix_len, suffix) != 0) return nullptr;
    size_t n = len - suffix_len, rep_len = std::strlen(replacement);
    char* out = static_cast<char*>(util_xmalloc(n + rep_len + 1));
    std::memcpy(out, s, n);
    std::memcpy(out + n, replacement, rep_len + 1);
    return out;
}
