#pragma once
// The processor test of the software ground pages' span routines.

extern int g_span_mmx;  // MMX span routines in use ("--nommx" clears it)

// Tests the processor; 1 when it has MMX. Sets g_span_mmx.
int span_detect_mmx();
