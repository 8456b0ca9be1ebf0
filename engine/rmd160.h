#pragma once
// RIPEMD-160 digests: the game-data check, the track identity, the stock-shape
// check and the online password proof.
#include <cstddef>
#include <cstdint>

struct Rmd160Ctx {
    uint32_t h[5];          // chaining values
    uint32_t count_lo;      // bytes fed so far, low and high halves
    uint32_t count_hi;
    uint8_t block[64];
    uint32_t block_used;    // bytes waiting in block
    uint8_t digest[20];     // valid after rmd160_final
};

void rmd160_init(Rmd160Ctx* ctx);
void rmd160_update(Rmd160Ctx* ctx, const void* bytes, size_t n);
// Pads, compresses the last block and stores the digest in ctx->digest.
void rmd160_final(Rmd160Ctx* ctx);
// The compression function over one 64-byte block (sixteen little-endian words).
void rmd160_compress(uint32_t h[5], const uint8_t block[64]);

// 1 when text holds the 40 hexadecimal digits (either case) of digest, else 0.
int rmd160_equals_hex(const char* text, const uint8_t digest[20]);
// Writes the 40 lower-case digits and a NUL into out.
void rmd160_to_hex(const uint8_t digest[20], char out[41]);
