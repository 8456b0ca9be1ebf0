// The formatted reader: conversions, widths, look-ahead and results.
#include "engine/scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A memory source that the test can look at after the scan.
struct Input {
    explicit Input(std::string text) : bytes(std::move(text)), mem(scan_memory(bytes)), src(scan_source_memory(&mem)) {}
    int next() { return src.peekc(src.ctx); }
    std::string rest() const { return bytes.substr(mem.pos); }
    std::string bytes;
    ScanMemory mem;
    ScanSource src;
};

TEST(ScanReader, LiteralMismatchGivesMinusOneAndKeepsTheByte) {
    Input in("5 y");
    int v = 0;
    EXPECT_EQ(scan_from(in.src, "%d x", &v), -1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(in.next(), 'y');

    Input pct("7%");
    EXPECT_EQ(scan_from(pct.src, "%d%%", &v), 1);
    Input nopct("7!");
    EXPECT_EQ(scan_from(nopct.src, "%d%%", &v), -1);
    Input literal_at_end("5");
    EXPECT_EQ(scan_from(literal_at_end.src, "%d,", &v), -1);
}

TEST(ScanReader, NoNumberAndEndOfInput) {
    int v = 99;
    Input abc("abc");
    EXPECT_EQ(scan_from(abc.src, "%d", &v), 0);
    EXPECT_EQ(abc.next(), 'a');
    Input empty("");
    EXPECT_EQ(scan_from(empty.src, "%d", &v), -1);
    Input blanks("  \n\t ");
    EXPECT_EQ(scan_from(blanks.src, "%d", &v), -1);
    int a = 0, b = 0;
    Input one("12");
    EXPECT_EQ(scan_from(one.src, "%d %d", &a, &b), 1);  // end after an assignment: the count
    EXPECT_EQ(a, 12);
    Input sign("-x");
    EXPECT_EQ(scan_from(sign.src, "%d", &v), 0);  // the sign is taken, no digit
    EXPECT_EQ(sign.next(), 'x');
    EXPECT_EQ(v, 99);
}

TEST(ScanReader, IntegerConversions) {
    struct Case {
        const char* input;
        char conv;
        int width;
        int expected;
        int result;
        const char* rest;
    } cases[] = {
        {"0x1F", 'i', 0, 31, 1, ""},
        {"017", 'i', 0, 15, 1, ""},
        {"0", 'i', 0, 0, 1, ""},
        {"-0X10z", 'i', 0, -16, 1, "z"},
        {"0xg", 'i', 0, 0, 0, "g"},     // "0x" without a hex digit fails
        {"019", 'i', 0, 1, 1, "9"},     // octal stops at 9
        {"0x1F", 'x', 0, 0, 1, "x1F"},  // %x takes no prefix
        {"ff", 'x', 0, 255, 1, ""},
        {"FFFFFFFF", 'x', 0, -1, 1, ""},
        {"777", 'o', 0, 511, 1, ""},
        {"12345", 'd', 3, 123, 1, "45"},
        {"-12345", 'd', 3, -12, 1, "345"},  // the sign counts in the width
        {"+7", 'd', 0, 7, 1, ""},
        {"99999999999", 'd', 0, 2147483647, 1, ""},
        {"-2147483648", 'd', 0, -2147483648, 1, ""},
        {"-99999999999999999999", 'd', 0, -2147483648, 1, ""},
        {"12a", 'd', 0, 12, 1, "a"},
    };
    for (const Case& c : cases) {
        Input in(c.input);
        int v = 0;
        int r = scan_int(in.src, &v, c.conv == 'd' ? 10 : c.conv == 'i' ? 0 : c.conv == 'o' ? 8 : 16, c.width);
        EXPECT_EQ(r, c.result) << c.input;
        if (r == 1) {
            EXPECT_EQ(v, c.expected) << c.input;
        }
        EXPECT_EQ(in.rest(), c.rest) << c.input;
    }
    Input hs("70000 -3");
    short h = 0;
    int i = 0;
    EXPECT_EQ(scan_from(hs.src, "%hd %ld", &h, &i), 2);
    EXPECT_EQ(h, static_cast<short>(70000));
    EXPECT_EQ(i, -3);
}

TEST(ScanReader, FloatConversions) {
    struct Case {
        const char* input;
        double expected;
        const char* rest;
    } cases[] = {
        {"-2.5e1", -25.0, ""},   {"1.", 1.0, ""},         {".5", 0.5, ""},
        {"3.25E-2x", 0.0325, "x"}, {"+4e+2", 400.0, ""},   {"12.5.3", 12.5, ".3"},
        {"1e", 1.0, ""},         {"7e400", HUGE_VAL, ""}, {"1e-400", 0.0, ""},
    };
    for (const Case& c : cases) {
        Input in(c.input);
        double v = -1;
        EXPECT_EQ(scan_from(in.src, "%lf", &v), 1) << c.input;
        EXPECT_EQ(v, c.expected) << c.input;
        EXPECT_EQ(in.rest(), c.rest) << c.input;
    }
    Input f("0.1 0.1 0.1");
    float a = 0;
    double b = 0;
    long double c = 0;
    EXPECT_EQ(scan_from(f.src, "%f %lf %Lf", &a, &b, &c), 3);
    EXPECT_EQ(a, 0.1f);
    EXPECT_EQ(b, 0.1);
    EXPECT_EQ(c, 0.1L);
    Input huge("1e39");
    EXPECT_EQ(scan_from(huge.src, "%f", &a), 1);
    EXPECT_TRUE(std::isinf(a));
    // No inf, nan or hexadecimal forms.
    Input inf("inf");
    EXPECT_EQ(scan_from(inf.src, "%f", &a), 0);
    Input dot(".");
    EXPECT_EQ(scan_from(dot.src, "%f", &a), 0);
    // A very long digit string neither overflows nor loses its magnitude.
    Input many(std::string(6000, '9') + "e-5990");
    EXPECT_EQ(scan_from(many.src, "%lf", &b), 1);
    EXPECT_NEAR(b, 1e10, 1e-4 * 1e10);
}

TEST(ScanReader, StringsAreBoundedByWidthAndDestination) {
    Input in("  " + std::string(100, 'w') + " next");
    char word[81];
    EXPECT_EQ(scan_from(in.src, " %80s ", word), 1);
    EXPECT_EQ(std::string(word), std::string(80, 'w'));
    EXPECT_EQ(in.rest(), std::string(20, 'w') + " next");

    Input small("abcdefgh");
    char four[4];
    EXPECT_EQ(scan_from(small.src, "%s", four), 1);  // no width: the array bounds it
    EXPECT_STREQ(four, "abc");
    EXPECT_EQ(small.rest(), "defgh");

    Input sp("hello world");
    char buf[8];
    EXPECT_EQ(scan_from(sp.src, "%s", std::span<char>(buf, 3)), 1);
    EXPECT_STREQ(buf, "he");
}

TEST(ScanReader, CharactersAndSets) {
    Input in(" ab]c-d\"name with space\"");
    char c2[2], set[16], quoted[32], one;
    EXPECT_EQ(scan_from(in.src, "%c", &one), 1);
    EXPECT_EQ(one, ' ');  // no skipping
    EXPECT_EQ(scan_from(in.src, "%2c", c2), 1);
    EXPECT_EQ(std::string(c2, 2), "ab");
    EXPECT_EQ(scan_from(in.src, "%[]a-c-]", set), 1);  // ']' first is a member, trailing '-' literal
    EXPECT_STREQ(set, "]c-");
    EXPECT_EQ(scan_from(in.src, "%[^\"]\"%31[^\"]\"", set, quoted), 2);
    EXPECT_STREQ(set, "d");
    EXPECT_STREQ(quoted, "name with space");

    Input nomatch("xyz");
    EXPECT_EQ(scan_from(nomatch.src, "%[abc]", set), 0);
    EXPECT_EQ(nomatch.next(), 'x');
    Input end("");
    EXPECT_EQ(scan_from(end.src, "%[abc]", set), -1);
    EXPECT_EQ(scan_from(end.src, "%c", &one), -1);
}

TEST(ScanReader, CommentScanOfImageHeaders) {
    char hash[2];
    Input comment("# a comment\n12");
    EXPECT_EQ(scan_from(comment.src, " %1[#]%*[^\n]", hash), 1);
    EXPECT_EQ(comment.next(), '\n');
    Input number("12");
    EXPECT_EQ(scan_from(number.src, " %1[#]%*[^\n]", hash), 0);
    EXPECT_EQ(number.next(), '1');

    Input lines("  # one\n#two\n\n 42 rest");
    scan_skip_comments(lines.src);
    EXPECT_EQ(scan_read_int(lines.src), 42);
    EXPECT_EQ(scan_read_int(lines.src), INT_MIN);
}

TEST(ScanReader, SuppressionAndCount) {
    Input in("3 4");
    int v = 0, n = -1;
    EXPECT_EQ(scan_from(in.src, "%*d %d%n", &v, &n), 1);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(n, 3);
    Input line("1.5 2 3 @dirt.png\n");
    float a, b, c;
    EXPECT_EQ(scan_from(line.src, "%f %f %f %n", &a, &b, &c, &n), 3);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(line.rest(), "@dirt.png\n");
    Input sup("abc");
    EXPECT_EQ(scan_from(sup.src, "%*s"), 0);  // suppressed: matched, nothing counted
    EXPECT_EQ(sup.rest(), "");
}

TEST(ScanReader, UnknownConversionStopsAtRunTime) {
    // Only formats built at run time can reach this: the checked ones do not compile.
    Input in("5 6");
    int a = 0;
    ScanArg args[] = {scan_arg(&a)};
    EXPECT_EQ(scan_run(in.src, "%d %e", args, 1), 1);
    EXPECT_EQ(scan_run(in.src, "%d", args, 0), 0);  // a missing destination stops the scan
    float f;
    ScanArg wrong[] = {scan_arg(&f)};
    Input w("5");
    EXPECT_EQ(scan_run(w.src, "%d", wrong, 1), 0);  // and so does a wrong one
    EXPECT_EQ(w.next(), '5');
}

// Every misuse of a checked format must stop the build.
TEST(ScanReader, WrongArgumentsDoNotCompile) {
    const std::string dir = ::testing::TempDir();
    auto compiles = [&](const std::string& body) {
        std::string path = dir + "scan_check.cpp";
        std::ofstream(path) << "#include \"engine/scan.h\"\nvoid f(const ScanSource& s) {\n"
                               "int i; short h; float x; double d; char w[16]; char c;\n"
                            << body << ";\n(void)i; (void)h; (void)x; (void)d; (void)w; (void)c; }\n";
        std::string cmd = "c++ -std=c++20 -fsyntax-only -I" SKARVO_SOURCE_DIR " " + path + " 2>/dev/null";
        return std::system(cmd.c_str()) == 0;
    };
    ASSERT_TRUE(compiles("scan_from(s, \"%d %hd %f %lf %15s %c %[a-z] %*d%n\", &i, &h, &x, &d, w, &c, w, &i)"));
    const char* wrong[] = {
        "scan_from(s, \"%d\", &x)",        // float for %d
        "scan_from(s, \"%f\", &d)",        // double needs %lf
        "scan_from(s, \"%ld\", &d)",       // l on an integer still stores an int
        "scan_from(s, \"%d %d\", &i)",     // too few
        "scan_from(s, \"%d\", &i, &i)",    // too many
        "scan_from(s, \"%16s\", w)",       // no room for the NUL
        "scan_from(s, \"%2c\", &c)",       // two bytes into one char
        "scan_from(s, \"%e\", &x)",        // not a conversion of the reader
        "scan_from(s, \"%[abc\", w)",      // unterminated set
        "scan_from(s, \"%s\", &i)",        // int for a string
    };
    for (const char* body : wrong) EXPECT_FALSE(compiles(body)) << body;
}

}  // namespace
