#pragma once
// The race's random generator: MT19937, seeded at every race reset.
#include <cstdint>

// init_genrand: state[0] = seed, state[i] = 1812433253 (state[i-1] ^ (state[i-1] >> 30)) + i.
void rng_seed(uint32_t seed);
// The next output (genrand_int32).
uint32_t rng_next();
