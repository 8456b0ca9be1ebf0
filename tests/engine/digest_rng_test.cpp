/*
 * Checks the RIPEMD-160 digest and two random number generators against fixed values and
 * independent implementations. The digest runs through a context: init, any number of updates,
 * final, and then the digest is turned into hex or compared with it. Both generators keep their
 * state behind free functions, so each test seeds before it draws and does not depend on the order
 * of the tests. The Mersenne Twister is compared with a plain copy of the algorithm and with
 * std::mt19937, the other generator with a known sequence and its range.
 */
#include "engine/rmd160.h"
#include "engine/rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string digest_hex(const std::string& bytes) {
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    rmd160_update(&ctx, bytes.data(), bytes.size());
    rmd160_final(&ctx);
    // Twenty digest bytes give 40 hex digits, and the last char is for the terminating zero.
    char hex[41];
    rmd160_to_hex(ctx.digest, hex);
    return hex;
}

// The lengths matter as much as the text: 56 and 62 bytes leave no room in a 64-byte block for the
// padding and the 8-byte length, so a second block is needed. A million bytes fill exactly 15625
// blocks, and the padding gets a block of its own.
TEST(Rmd160, PublishedTestVectors) {
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
        {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
        {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "b0e20b6e3116640286ed3a87a5713079b21f5189"},
        {std::string(80, ' ').replace(0, 80, "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
        {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
    };
    // The message shows at most 30 characters of the input, which keeps the million-byte case
    // readable.
    for (const Case& c : cases) EXPECT_EQ(digest_hex(c.input), c.digest) << c.input.substr(0, 30);
}

TEST(Rmd160, PiecesOfAnySizeGiveTheSameDigest) {
    std::string data(1000, 0);
    // The step of 7 is odd, so the bytes repeat only after 256, or four blocks; neighbouring
    // blocks differ, and one hashed twice or out of turn would show.
    for (size_t i = 0; i < data.size(); i++) data[i] = char(i * 7 + 3);
    std::string whole = digest_hex(data);
    // The sizes lie on both sides of a 64-byte block and of the 56-byte padding limit. With 999
    // the second update carries a single byte, which the min below cuts to fit.
    for (size_t piece : {1, 55, 56, 63, 64, 65, 127, 999}) {
        Rmd160Ctx ctx;
        rmd160_init(&ctx);
        for (size_t at = 0; at < data.size(); at += piece)
            rmd160_update(&ctx, data.data() + at, std::min(piece, data.size() - at));
        rmd160_final(&ctx);
        char hex[41];
        rmd160_to_hex(ctx.digest, hex);
        EXPECT_EQ(hex, whole) << piece;
    }
    // Padding edges: lengths around one block.
    for (size_t n : {55, 56, 57, 63, 64, 65, 119, 120}) EXPECT_EQ(digest_hex(std::string(n, 'q')).size(), 40u);
}

TEST(Rmd160, EqualsHexReadsEitherCaseAndRejectsTheRest) {
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    rmd160_update(&ctx, "abc", 3);
    rmd160_final(&ctx);
    EXPECT_EQ(rmd160_equals_hex("8eb208f7e05d987a9b044a8e98c6b087f15a0bfc", ctx.digest), 1);
    EXPECT_EQ(rmd160_equals_hex("8EB208F7E05D987A9B044A8E98C6B087F15A0BFC", ctx.digest), 1);
    EXPECT_EQ(rmd160_equals_hex("8eb208f7e05d987a9b044a8e98c6b087f15a0bfd", ctx.digest), 0);
    EXPECT_EQ(rmd160_equals_hex("8eb208f7e05d987a9b044a8e98c6b087f15a0bf", ctx.digest), 0);  // too short
    // This one has the full 40 characters, so the bad digit alone must cause the rejection.
    EXPECT_EQ(rmd160_equals_hex("8eb208f7e05d987a9b044a8e98c6b087f15a0bgc", ctx.digest), 0);  // not hex
    EXPECT_EQ(rmd160_equals_hex("", ctx.digest), 0);
    EXPECT_EQ(rmd160_equals_hex(nullptr, ctx.digest), 0);
}

// The reference generator, word by word as the algorithm is published.
struct ReferenceMt {
    uint32_t mt[624];
    int mti;
    explicit ReferenceMt(uint32_t s) {
        mt[0] = s;
        // The loop leaves mti at 624, so the first call of next() refills the table before it
        // gives out a word.
        for (mti = 1; mti < 624; mti++) mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + uint32_t(mti);
    }
    uint32_t next() {
        static const uint32_t mag01[2] = {0, 0x9908b0dfu};
        if (mti >= 624) {
            int kk;
            uint32_t y;
            // The refill works in place, so the order counts. The first 227 words read old words
            // 397 places ahead; from 227 on the index wraps, and word 227 reads the new word 0.
            for (kk = 0; kk < 624 - 397; kk++) {
                y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
                mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 1];
            }
            for (; kk < 623; kk++) {
                y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7fffffffu);
                mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 1];
            }
            // The last word pairs with word 0, which has already been renewed in this pass.
            y = (mt[623] & 0x80000000u) | (mt[0] & 0x7fffffffu);
            mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 1];
            mti = 0;
        }
        uint32_t y = mt[mti++];
        // Tempering works on a copy; the table keeps the raw word for the next refill.
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }
};

TEST(Mt19937, KnownOutputsOfStandardSeeds) {
    rng_seed(5489);
    EXPECT_EQ(rng_next(), 3499211612u);
    // One output is drawn above and this loop draws 9998 more, so the next is number 10000, the
    // one whose value the C++ standard gives for the default seed 5489.
    for (int i = 2; i < 10000; i++) rng_next();
    EXPECT_EQ(rng_next(), 4123659995u);  // the 10000th output
    rng_seed(1);
    EXPECT_EQ(rng_next(), 1791095845u);
    rng_seed(0);
    EXPECT_EQ(rng_next(), 2357136044u);
}

TEST(Mt19937, MatchesReferenceAlgorithmBitForBit) {
    for (uint32_t seed : {0u, 1u, 5489u, 19650218u, 0xffffffffu, 123456789u}) {
        ReferenceMt ref(seed);
        rng_seed(seed);
        // 3000 draws cross several refills of 624. ASSERT stops at the first mismatch, since every
        // later draw would probably fail too.
        for (int i = 0; i < 3000; i++) ASSERT_EQ(rng_next(), ref.next()) << "seed " << seed << " draw " << i;
    }
    // Re-seeding starts over.
    rng_seed(42);
    uint32_t first = rng_next();
    // A second draw moves the state on, so the match below can only come from seeding again.
    rng_next();
    rng_seed(42);
    EXPECT_EQ(rng_next(), first);
}

// The inline draw and its refill every 624 draws against the library's
// generator, over eight refills.
TEST(Mt19937, EqualsStandardGeneratorAcrossRefills) {
    for (uint32_t seed : {0u, 7u, 5489u, 0x80000000u, 0xffffffffu}) {
        std::mt19937 ref(seed);
        rng_seed(seed);
        // The cast is needed because the library's result type may be wider than 32 bits.
        for (int i = 0; i < 5000; i++) ASSERT_EQ(rng_next(), uint32_t(ref())) << "seed " << seed << " draw " << i;
    }
}

// The runtime generator's outputs for seed 1, the sequence every run starts with.
TEST(CrtRand, KnownOutputsAndReseeding) {
    crt_srand(1);
    const int32_t first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32_t v : first) EXPECT_EQ(crt_rand(), v);
    // Each bound starts at the opposite end of the range, so the draws themselves must reach 0 and
    // 32767. About three draws fall to each of the 32768 values, and the fixed seed makes the
    // outcome the same on every run.
    int32_t lo = 32767, hi = 0;
    for (int i = 0; i < 100000; i++) {
        const int32_t v = crt_rand();
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
    crt_srand(1);
    EXPECT_EQ(crt_rand(), 41);
}

}  // namespace
