#pragma once
// Allocation that never returns NULL: running out of memory ends the program
// through the fatal-error pattern ("Out of virtual memory", exit code 1).
#include <cstddef>

void* util_xmalloc(size_t size);
// A heap copy of s (NULL stays NULL).
char* util_xstrdup(const char* s);

// The allocator beneath util_xmalloc; NULL restores malloc (tests only).
void util_set_allocator_for_tests(void* (*alloc)(size_t));
