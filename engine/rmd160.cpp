/*
 * Computes RIPEMD-160 digests of data fed in pieces, and converts or compares them as hexadecimal
 * text. A context goes through init, any number of updates and one final; it needs init again
 * before the next message. Update gathers bytes in the context's block and hands each full block
 * to the compression function, which folds it into the chaining values. Final sends its padding
 * through update as well, so both share one path. All state between calls lives in the caller's
 * context.
 */
#include "engine/rmd160.h"

#include <cstring>

namespace {

// The block word that each step of the left line adds; a row of sixteen is one round and uses
// every word once.
constexpr uint8_t kWordL[80] = {
    0, 1, 2,  3,  4,  5,  6,  7,  8, 9, 10, 11, 12, 13, 14, 15,  //
    7, 4, 13, 1,  10, 6,  15, 3,  12, 0, 9, 5,  2,  14, 11, 8,   //
    3, 10, 14, 4, 9,  15, 8,  1,  2,  7, 0, 6,  13, 11, 5,  12,  //
    1, 9, 11, 10, 0,  8,  12, 4,  13, 3, 7, 15, 14, 5,  6,  2,   //
    4, 0, 5,  9,  7,  12, 2,  10, 14, 1, 3, 8,  11, 6,  15, 13};
constexpr uint8_t kWordR[80] = {
    5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,  //
    6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,   //
    15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,  //
    8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14,  //
    12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
constexpr uint8_t kShiftL[80] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,   //
    7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,  //
    11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,   //
    11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12,  //
    9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t kShiftR[80] = {
    8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,   //
    9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,  //
    9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,   //
    15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8,   //
    8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t kConstL[5] = {0x00000000, 0x5a827999, 0x6ed9eba1, 0x8f1bbcdc, 0xa953fd4e};
constexpr uint32_t kConstR[5] = {0x50a28be6, 0x5c4dd124, 0x6d703ef3, 0x7a6d76e9, 0x00000000};

// n must be 1 to 31, since a shift by 32 is undefined. The shift tables hold 5 to 15 and the other
// calls pass 10.
inline uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The five boolean functions, by round.
inline uint32_t f(int round, uint32_t x, uint32_t y, uint32_t z) {
    switch (round) {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
    }
}

}  // namespace

void rmd160_compress(uint32_t h[5], const uint8_t block[64]) {
    uint32_t x[16];
    // Putting the words together byte by byte gives the same result on any host byte order and
    // needs no alignment of block.
    for (int i = 0; i < 16; i++)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t al = h[0], bl = h[1], cl = h[2], dl = h[3], el = h[4];
    uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    for (int j = 0; j < 80; j++) {
        int round = j / 16;
        uint32_t t = rol(al + f(round, bl, cl, dl) + x[kWordL[j]] + kConstL[round], kShiftL[j]) + el;
        al = el;
        el = dl;
        dl = rol(cl, 10);
        cl = bl;
        bl = t;
        // The right line takes the boolean functions in reverse: step 0 uses function 4 and step
        // 79 uses function 0.
        t = rol(ar + f(4 - round, br, cr, dr) + x[kWordR[j]] + kConstR[round], kShiftR[j]) + er;
        ar = er;
        er = dr;
        dr = rol(cr, 10);
        cr = br;
        br = t;
    }
    // Each new value mixes an old one with both lines. The new h[0] waits in t because the line
    // for h[4] still needs the old h[0].
    uint32_t t = h[1] + cl + dr;
    h[1] = h[2] + dl + er;
    h[2] = h[3] + el + ar;
    h[3] = h[4] + al + br;
    h[4] = h[0] + bl + cr;
    h[0] = t;
}

void rmd160_init(Rmd160Ctx* ctx) {
    std::memset(ctx, 0, sizeof *ctx);
    ctx->h[0] = 0x67452301;
    ctx->h[1] = 0xefcdab89;
    ctx->h[2] = 0x98badcfe;
    ctx->h[3] = 0x10325476;
    ctx->h[4] = 0xc3d2e1f0;
}

void rmd160_update(Rmd160Ctx* ctx, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t lo = ctx->count_lo + uint32_t(n);
    // A low half that came out smaller has wrapped: 0xfffffff0 plus 0x20 gives 0x10 and carries 1.
    ctx->count_hi += uint32_t(uint64_t(n) >> 32) + (lo < ctx->count_lo ? 1 : 0);
    ctx->count_lo = lo;
    while (n > 0) {
        size_t take = 64 - ctx->block_used;
        if (take > n) take = n;
        std::memcpy(ctx->block + ctx->block_used, p, take);
        ctx->block_used += uint32_t(take);
        p += take;
        n -= take;
        // A full block is compressed at once, so block_used is 0 to 63 between calls; the padding
        // length in rmd160_final relies on that.
        if (ctx->block_used == 64) {
            rmd160_compress(ctx->h, ctx->block);
            ctx->block_used = 0;
        }
    }
}

void rmd160_final(Rmd160Ctx* ctx) {
    uint64_t bits = (uint64_t(ctx->count_hi) << 32 | ctx->count_lo) << 3;
    uint8_t pad[72] = {0x80};
    // Pads until 56 bytes are waiting, which leaves room for the 8 length bytes. With 55 bytes
    // waiting this is 1; with 56 the length no longer fits, so it is 64 and runs into another
    // block.
    size_t pad_len = (ctx->block_used < 56 ? 56 : 120) - ctx->block_used;
    uint8_t length[8];
    for (int i = 0; i < 8; i++) length[i] = uint8_t(bits >> (8 * i));
    // The count must not change while the padding goes in: keep it aside.
    uint32_t lo = ctx->count_lo, hi = ctx->count_hi;
    rmd160_update(ctx, pad, pad_len);
    // These 8 bytes fill the block exactly, so update compresses it and h is final when the digest
    // is copied out.
    rmd160_update(ctx, length, 8);
    ctx->count_lo = lo;
    ctx->count_hi = hi;
    for (int i = 0; i < 5; i++)
        for (int b = 0; b < 4; b++) ctx->digest[4 * i + b] = uint8_t(ctx->h[i] >> (8 * b));
}

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

int rmd160_equals_hex(const char* text, const uint8_t digest[20]) {
    // Exactly two hex digits per byte: a short or non-hex text never matches.
    if (!text) return 0;
    // Stops at the first character that is no hex digit, the NUL included, so a short text is not
    // read past its end. Text after the 40 digits is not looked at.
    for (int i = 0; i < 20; i++) {
        int hi = hex_value(text[2 * i]);
        if (hi < 0) return 0;
        int lo = hex_value(text[2 * i + 1]);
        if (lo < 0) return 0;
        if (uint8_t(hi << 4 | lo) != digest[i]) return 0;
    }
    return 1;
}

void rmd160_to_hex(const uint8_t digest[20], char out[41]) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 20; i++) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    out[40] = 0;
}
