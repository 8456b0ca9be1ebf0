/*
 * Checks that gzip data read through the vfs comes back as the text that went in, whether it lies
 * in memory, in a loose file or in an archive member. The tests pack a text with make_gzip or
 * gzip(1), open it and compare what is read up to the end. In memory a stream is opened with
 * vfs_open_memory and a last argument of 1; on disk it is found by asking for its name without
 * ".gz". Damage in the header must fail the open, while damage behind it shows only during
 * reading.
 */
#include "data_dirs.h"

#include "engine/vfs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using GzipStreams = DataDirs;

TEST_F(GzipStreams, EveryHeaderFieldIsSkipped) {
    std::string text = noisy_text(5000);
    // The explicit length keeps the zero byte inside the extra field; as a plain literal it would
    // end after two bytes.
    GzipHeader all{"name.txt", "a comment", std::string("\x01\x02\x00\x04", 4), true};
    struct Case {
        const char* what;
        GzipHeader header;
    } cases[] = {{"plain", {}}, {"name", {"n", "", "", false}}, {"comment", {"", "c", "", false}},
                 {"extra", {"", "", "xyz", false}}, {"header crc", {"", "", "", true}}, {"all", all}};
    for (const Case& c : cases) {
        std::string gz = make_gzip(text, c.header);
        VfsFile* f = vfs_open_memory(gz.data(), gz.size(), 1);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(vfs_is_compressed(f), 1);
        EXPECT_EQ(vfs_slurp_stream(f, 333), text) << c.what;
        vfs_fclose(f);
    }
}

TEST_F(GzipStreams, ReadsAcrossWindowRefillsInOrder) {
    // 100000 bytes are more than three of deflate's 32 KiB windows, so the decoder has to keep its
    // history while it hands output out.
    std::string text = noisy_text(100000, 7);
    write_data("big.gz", make_gzip(text, {}, 9));
    for (size_t chunk : {size_t(1), size_t(7), size_t(1023), size_t(1024), size_t(1025), size_t(4096), size_t(70000)}) {
        VfsFile* f = vfs_fopen("@big", "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(vfs_slurp_stream(f, chunk), text) << "chunk " << chunk;
        vfs_fclose(f);
    }
    // Byte by byte, with the look-ahead in between.
    VfsFile* f = vfs_fopen("@big", "rb");
    ASSERT_NE(f, nullptr);
    std::string out;
    // The loop ends on the peeked value but appends the one from vfs_getc, so a peek that used up
    // its byte would leave gaps in the text.
    for (int c; (c = vfs_peekc(f)) >= 0;) out += char(vfs_getc(f));
    EXPECT_EQ(out, text);
    EXPECT_EQ(vfs_seek(f, 0), 0);  // a compressed stream cannot seek
    vfs_fclose(f);
}

TEST_F(GzipStreams, ArchiveMemberDecompressesWithinItsBounds) {
    std::string text = noisy_text(30000, 3);
    std::string gz = make_gzip(text);
    // A member followed by another: the inflater must not read past its own bytes.
    write_data("p.saf", make_saf({{"m.gz", gz}, {"next", std::string(50000, '\x1f')}}));
    EXPECT_EQ(vfs_slurp("@m"), text);
    EXPECT_EQ(vfs_slurp("@M"), text);
}

TEST_F(GzipStreams, FileMadeByGzipReadsBack) {
    std::string text = noisy_text(70000, 11) + std::string(3000, '\n');
    std::string plain = write_data("tool.txt", text);
    std::string cmd = "gzip -9 -n -k '" + plain + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "gzip(1) not installed";
    // With the plain file gone, only "tool.txt.gz" can answer the look-up; otherwise the text
    // would come back without any decompression.
    std::remove(plain.c_str());
    EXPECT_EQ(vfs_slurp("@tool.txt"), text);
    // With its name kept in the header too.
    write_data("named.txt", text);
    // Without -k gzip removes named.txt itself, so again only the compressed copy is left.
    cmd = "gzip -N '" + data.path() + "named.txt'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(vfs_slurp("@named.txt"), text);
}

TEST_F(GzipStreams, DamagedHeadersFailTheOpen) {
    std::string good = make_gzip("payload");
    auto with = [&](size_t at, char byte) {
        std::string s = good;
        s[at] = byte;
        return s;
    };
    // Byte 1 belongs to the magic, byte 2 is the method (8 is deflate) and byte 3 holds the flags,
    // where 32 is a reserved bit. The hand-written headers need explicit lengths because they
    // contain zero bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"three bytes", good.substr(0, 3)},
        {"bad magic", with(1, 0x8c)},
        {"not deflate", with(2, 7)},
        {"reserved flag", with(3, 32)},
        {"name without its NUL", std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03nameless", 18)},
        {"comment without its NUL", std::string("\x1f\x8b\x08\x10\0\0\0\0\0\x03", 10) + "no end"},
        {"extra longer than the file", std::string("\x1f\x8b\x08\x04\0\0\0\0\0\x03\xff\x7f", 12) + "abc"},
        {"extra length cut", std::string("\x1f\x8b\x08\x04\0\0\0\0\0\x03\x05", 11)},
        {"header crc missing", std::string("\x1f\x8b\x08\x02\0\0\0\0\0\x03\x01", 11)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vfs_open_memory(c.bytes.data(), c.bytes.size(), 1), nullptr) << c.what;
        write_data("bad.gz", c.bytes);
        // Each round rewrites the same file name, so the reset has to come between the write and
        // the look-up.
        vfs_reset_for_tests();
        EXPECT_EQ(vfs_slurp("@bad"), "<none>") << c.what;
    }
}

TEST_F(GzipStreams, HeaderMustFitInFirstInputBuffer) {
    GzipHeader h;
    h.name = std::string(17000, 'n');  // the name's NUL lies past 16 KiB
    std::string gz = make_gzip("x", h);
    // The whole stream is in memory, so it is the header's length that fails the open: the NUL
    // sits at offset 10 + 17000 = 17010, past 16384.
    EXPECT_EQ(vfs_open_memory(gz.data(), gz.size(), 1), nullptr);
}

TEST_F(GzipStreams, TruncatedOrCorruptDataEndsTheStream) {
    std::string text = noisy_text(50000, 5);
    std::string gz = make_gzip(text);
    // Cut at many places: each read returns what could be decoded and then ends.
    for (size_t cut = 10; cut < gz.size(); cut += gz.size() / 37) {
        // Cuts start at 10, the length of a header without optional fields, so even the shortest
        // piece opens.
        VfsFile* f = vfs_open_memory(gz.data(), cut, 1);
        ASSERT_NE(f, nullptr) << cut;
        std::string out = vfs_slurp_stream(f, 4000);
        EXPECT_LT(out.size(), text.size()) << cut;
        EXPECT_EQ(out, text.substr(0, out.size())) << cut;
        EXPECT_EQ(vfs_getc(f), -1);
        vfs_fclose(f);
    }
    // Garbage in the middle: the stream ends (possibly early), never hangs.
    std::string bad = gz;
    for (size_t i = 200; i < 260; i++) bad[i] = char(i * 37);
    VfsFile* f = vfs_open_memory(bad.data(), bad.size(), 1);
    ASSERT_NE(f, nullptr);
    EXPECT_LE(vfs_slurp_stream(f, 100).size(), text.size() + 65536);
    vfs_fclose(f);
}

TEST_F(GzipStreams, OnlyFirstMemberIsRead) {
    std::string two = make_gzip("first") + make_gzip("second");
    VfsFile* f = vfs_open_memory(two.data(), two.size(), 1);
    ASSERT_NE(f, nullptr);
    // Both texts together are 11 bytes and would fit in one read of 64, so the read has to stop at
    // the first member's end.
    EXPECT_EQ(vfs_slurp_stream(f, 64), "first");
    vfs_fclose(f);
}

}  // namespace
