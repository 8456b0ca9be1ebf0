#include "engine/rng.h"

namespace {

constexpr RngState seeded(uint32_t seed) {
    RngState s{};
    s.mt[0] = seed;
    for (uint32_t i = 1; i < 624; i++) s.mt[i] = 1812433253u * (s.mt[i - 1] ^ (s.mt[i - 1] >> 30)) + i;
    s.index = 624;
    return s;
}

// Word i of the next set from words i, i + 1 and i + 397 (mod 624) of the
// current one; the words before i are already the next set's.
inline uint32_t twist(uint32_t here, uint32_t next, uint32_t far) {
    uint32_t y = (here & 0x80000000u) | (next & 0x7fffffffu);
    return far ^ (y >> 1) ^ ((y & 1) ? 0x9908b0dfu : 0u);
}

}  // namespace

// Unseeded, the generator runs from the algorithm's default seed.
constinit RngState g_rng_state = seeded(5489);

void rng_seed(uint32_t seed) { g_rng_state = seeded(seed); }

void rng_refill() {
    uint32_t* mt = g_rng_state.mt;
    int k = 0;
    for (; k < 624 - 397; k++) mt[k] = twist(mt[k], mt[k + 1], mt[k + 397]);
    for (; k < 623; k++) mt[k] = twist(mt[k], mt[k + 1], mt[k + 397 - 624]);
    mt[623] = twist(mt[623], mt[0], mt[396]);
    g_rng_state.index = 0;
}

namespace {
uint32_t g_crt_state = 1;
}  // namespace

int32_t crt_rand() {
    g_crt_state = g_crt_state * 214013u + 2531011u;
    return int32_t((g_crt_state >> 16) & 0x7fff);
}

void crt_srand(uint32_t seed) { g_crt_state = seed; }
