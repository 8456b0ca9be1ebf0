#pragma once
// The race's random generator: MT19937, seeded at every race reset.
#include <cstdint>

// init_genrand: state[0] = seed, state[i] = 1812433253 (state[i-1] ^ (state[i-1] >> 30)) + i.
void rng_seed(uint32_t seed);
// The next output (genrand_int32).
uint32_t rng_next();

// The other randomness of the program (the editor's tile variants and random
// decal angles): one 15-bit linear congruential generator for the whole run,
// x = x * 214013 + 2531011, output (x >> 16) & 0x7fff, starting from 1 as if
// seeded with 1. Nothing reseeds it but crt_srand (tests).
int32_t crt_rand();  // 0 .. 32767
void crt_srand(uint32_t seed);
