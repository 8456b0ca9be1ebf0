/*
 * Allocates memory and copies strings for callers that do not handle running out: a failed
 * allocation goes to vorn_fatal, and string copies take the same path, including any allocator set
 * for tests.
 */
#include "engine/util_alloc.h"

#include "platform/vorn_error.h"

#include <cstdlib>
#include <cstring>

namespace {
void* (*g_alloc)(size_t) = std::malloc;
}

void util_set_allocator_for_tests(void* (*alloc)(size_t)) { g_alloc = alloc ? alloc : std::malloc; }

void* util_xmalloc(size_t size) {
    // malloc(0) may give NULL, which is no failure.
    void* p = g_alloc(size ? size : 1);
    if (!p) vorn_fatal("Out of virtual memory");
    return p;
}

char* util_xstrdup(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(util_xmalloc(n));
    std::memcpy(copy, s, n);
    return copy;
}
