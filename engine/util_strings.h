#pragma once
// The string pool and the suffix replacer.

// The pool's copy of s: equal strings (by strcmp) give the same pointer for
// the whole run. The copies are never freed.
const char* util_str_intern(const char* s);

// A new string (from util_xmalloc) that is s with its final suffix replaced by
// replacement, or NULL when s does not end with suffix.
char* util_replace_suffix(const char* s, const char* suffix, const char* replacement);

// Empties the pool (tests only; earlier pointers become invalid).
void util_str_intern_reset_for_tests();
