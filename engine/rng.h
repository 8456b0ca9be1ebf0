#pragma once
// The race's random generator: MT19937, seeded at every race reset.
#include <cstdint>

// The generator's words and the next one to temper. Inline: the roost spray
// takes several draws per particle; only the refill of all 624 words, once
// every 624 draws, is a call.
struct RngState {
    uint32_t mt[624];
    uint32_t index;  // 624: the words are used up, the next draw refills them
};
extern RngState g_rng_state;

// init_genrand: state[0] = seed, state[i] = 1812433253 (state[i-1] ^ (state[i-1] >> 30)) + i.
void rng_seed(uint32_t seed);
// Makes the next 624 words from the used ones and starts at the first.
void rng_refill();
// The next output (genrand_int32).
inline uint32_t rng_next() {
    if (g_rng_state.index >= 624) [[unlikely]]
        rng_refill();
    uint32_t y = g_rng_state.mt[g_rng_state.index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// The other randomness of the program (the editor's tile variants and random
// decal angles): one 15-bit linear congruential generator for the whole run,
// x = x * 214013 + 2531011, output (x >> 16) & 0x7fff, starting from 1 as if
// seeded with 1. Nothing reseeds it but crt_srand (tests).
int32_t crt_rand();  // 0 .. 32767
void crt_srand(uint32_t seed);
