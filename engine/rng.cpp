#include "engine/rng.h"

#include <random>

namespace {
// std::mt19937 seeds with init_genrand and yields genrand_int32 bit for bit
// (the tests check it against the reference algorithm and outputs).
std::mt19937 g_rng;
}  // namespace

void rng_seed(uint32_t seed) { g_rng.seed(seed); }

uint32_t rng_next() { return uint32_t(g_rng()); }

namespace {
uint32_t g_crt_state = 1;
}  // namespace

int32_t crt_rand() {
    g_crt_state = g_crt_state * 214013u + 2531011u;
    return int32_t((g_crt_state >> 16) & 0x7fff);
}

void crt_srand(uint32_t seed) { g_crt_state = seed; }
