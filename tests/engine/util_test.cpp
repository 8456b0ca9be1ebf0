/*
 * Checks the allocation, sorting and string helpers. The allocation tests swap in an allocator
 * that fails and expect the program to end. The sorting tests compare the byte-wise heapsort with
 * std::sort, then with the typed one, down to where ties and NaNs land. The string tests cover the
 * shared pool and suffix replacement, whose result the caller has to free.
 */
#include "engine/util_alloc.h"
#include "engine/util_sort.h"
#include "engine/util_strings.h"

#include "support/fake_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

void* failing_alloc(size_t) { return nullptr; }

TEST(Alloc, FailureEndsProgramWithOutOfMemoryBox) {
    // The block runs in a child process, so neither the exit nor the failing allocator touches the
    // other tests. The text is matched against what the child writes to stderr.
    EXPECT_EXIT(
        {
            util_set_allocator_for_tests(failing_alloc);
            util_xmalloc(16);
        },
        ::testing::ExitedWithCode(1), "Error: Out of virtual memory");
}

TEST(Alloc, StringPoolCopyFailureIsFatalToo) {
    EXPECT_EXIT(
        {
            util_set_allocator_for_tests(failing_alloc);
            util_str_intern("new string");
        },
        ::testing::ExitedWithCode(1), "Out of virtual memory");
}

TEST(Alloc, ZeroBytesIsNoFailure) {
    // The C library may answer a request for zero bytes with null, which must not be taken for
    // running out of memory.
    void* p = util_xmalloc(0);
    EXPECT_NE(p, nullptr);
    std::free(p);
}

int cmp_int(const void* a, const void* b) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    // Comparing rather than subtracting avoids overflow for keys far apart.
    return x < y ? -1 : x > y;
}

struct Wide {
    int key;
    char pad[13];  // odd element size: swapped byte by byte
};
int cmp_wide(const void* a, const void* b) {
    return cmp_int(&static_cast<const Wide*>(a)->key, &static_cast<const Wide*>(b)->key);
}

TEST(Heapsort, MatchesStdSort) {
    std::mt19937 gen(9);
    for (size_t n : {0, 1, 2, 3, 7, 16, 100, 1001}) {
        // A range of 3 gives only the keys -1, 0 and 1, so nearly everything ties; the large one
        // makes ties rare.
        for (int range : {3, 1000000}) {
            std::vector<int> v(n);
            for (int& x : v) x = int(gen() % unsigned(range)) - range / 2;
            std::vector<int> expected = v;
            std::sort(expected.begin(), expected.end());
            util_heapsort(v.data(), v.size(), sizeof(int), cmp_int);
            EXPECT_EQ(v, expected) << n << " " << range;
        }
    }
    std::vector<Wide> w(50);
    for (size_t i = 0; i < w.size(); i++) {
        // 37 and 50 share no factor, so the keys are 0 to 49 once each, in the order 0, 37, 24,
        // 11. After sorting, element i must therefore hold key i.
        w[i].key = int((i * 37) % 50);
        std::memset(w[i].pad, w[i].key, sizeof w[i].pad);
    }
    vfs_heapsort(w.data(), w.size(), sizeof(Wide), cmp_wide);
    for (size_t i = 0; i < w.size(); i++) {
        EXPECT_EQ(w[i].key, int(i));
        EXPECT_EQ(w[i].pad[12], char(i));  // the whole record moved with its key
    }
}

// A speed list's order: the faster first; a NaN is neither faster nor slower
// than anything, so where it ends up depends on the comparisons made.
struct SpeedRow {
    float speed2;
    int32_t slot;
};
int cmp_speed_row(const void* a, const void* b) {
    float x = static_cast<const SpeedRow*>(a)->speed2, y = static_cast<const SpeedRow*>(b)->speed2;
    // With a NaN both comparisons are false, so the result is 0, the same as for a tie.
    return x > y ? -1 : (x < y ? 1 : 0);
}

TEST(Heapsort, TypedSortGivesTheSameOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> tables = {
        {},
        {nan},
        {1, nan},
        {nan, 1, nan},
        {2, 2, 2, 2, 2},
        {0.0f, -0.0f, 0.0f, -0.0f},
        {3, 1, 2, 3, 1, 2, nan, 3, inf, -inf, 1},
        {nan, nan, 5, 4, nan, 4, 5, 0, inf, nan},
    };
    std::mt19937 gen(12);
    std::vector<std::vector<float>> all = tables;
    for (size_t n : {17, 160}) {
        std::vector<float> v(n);
        for (float& x : v) {
            unsigned r = gen() % 16;
            x = r == 0 ? nan : float(gen() % 8);  // many ties, some NaN
        }
        all.push_back(v);
    }
    for (size_t t = 0; t < all.size(); t++) {
        std::vector<SpeedRow> a;
        // The slot keeps the starting place, which tells equal speeds apart after the sort.
        for (size_t i = 0; i < all[t].size(); i++) a.push_back({all[t][i], int32_t(i)});
        std::vector<SpeedRow> b = a;
        util_heapsort(a.data(), a.size(), sizeof(SpeedRow), cmp_speed_row);
        // Heapsort is not stable and NaN breaks the ordering, so the slots agree only if both
        // versions compare and move elements in the same sequence.
        util_heapsort_by(b.data(), b.size(), [](const SpeedRow& x, const SpeedRow& y) { return cmp_speed_row(&x, &y); });
        for (size_t i = 0; i < a.size(); i++) {
            EXPECT_EQ(a[i].slot, b[i].slot) << "table " << t << " at " << i;
            // Compared as bytes, because a NaN never equals itself and 0.0 equals -0.0.
            EXPECT_EQ(std::memcmp(&a[i].speed2, &b[i].speed2, sizeof(float)), 0) << "table " << t << " at " << i;
        }
    }
}

TEST(Strings, InternSharesOnePointerPerText) {
    char a[] = "rider_body-red", b[] = "rider_body-red";
    const char* x = util_str_intern(a);
    EXPECT_EQ(util_str_intern(b), x);
    EXPECT_NE(x, a);
    a[0] = 'R';  // the pool holds its own copy
    EXPECT_STREQ(x, "rider_body-red");
    EXPECT_NE(util_str_intern("other"), x);
    util_str_intern_reset_for_tests();
}

TEST(Strings, ReplaceSuffix) {
    struct Case {
        // A null expected means the suffix is not there. Only the last match is replaced, so
        // x.png.png keeps its first .png.
        const char *s, *suffix, *replacement, *expected;
    } cases[] = {
        {"rider.png", ".png", "_norm.png", "rider_norm.png"},
        {"rider.png", ".jpg", "_norm.png", nullptr},
        {"a", ".png", "x", nullptr},
        {".png", ".png", "", ""},
        {"x.png.png", ".png", ".gz", "x.png.gz"},
    };
    for (const Case& c : cases) {
        char* r = util_replace_suffix(c.s, c.suffix, c.replacement);
        if (c.expected) EXPECT_STREQ(r, c.expected) << c.s;
        else EXPECT_EQ(r, nullptr) << c.s;
        // Freeing null does nothing, so the cases without a result need no branch.
        std::free(r);
    }
}

}  // namespace
