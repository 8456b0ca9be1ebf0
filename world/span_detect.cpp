/*
 * Records whether the processor has MMX; on non-x86 builds the answer is 0.
 */
#include "world/span_detect.h"

int g_span_mmx = 0;

int span_detect_mmx() {
#if defined(__x86_64__) || defined(__i386__)
    g_span_mmx = __builtin_cpu_supports("mmx") ? 1 : 0;
#else
    g_span_mmx = 0;
#endif
    return g_span_mmx;
}
