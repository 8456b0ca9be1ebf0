#pragma once
// A fuzz target's own checks: a failed condition is printed on standard error
// and traps, so the fuzzer keeps the input.
#include <cstdio>

#define check(ok) \
    do { \
        if (!(ok)) { \
            std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #ok); \
            __builtin_trap(); \
        } \
    } while (0)
