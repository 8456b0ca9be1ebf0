/*
 * Tests the data builder from its parts up to the whole program. Archives and gzip streams are
 * made in memory and read back, gzip by zlib as well as by the game's reader. The builder itself
 * runs as a separate process into temporary folders, whose files are compared, digested and
 * finally opened through the game's own file start-up. That last test changes process-wide state,
 * so it resets the file index before and after.
 */
#include "engine/path.h"
#include "engine/rmd160.h"
#include "engine/saf_directory.h"
#include "engine/sys_files.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "tools/data_set.h"
#include "tools/digest_source.h"
#include "tools/gzip_writer.h"
#include "tools/saf_writer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(SafWriter, WritesDirectoryInNameOrderThenData) {
    std::string saf = saf_write({{"b/two", "22"}, {"a", "1"}, {"c", ""}});
    // One line of size and name for each member, sorted by name, then "-" to end the directory.
    // The data follows with no separators: "1", "22" and nothing for c make "122".
    EXPECT_EQ(saf, "1 a\n2 b/two\n0 c\n-\n122");

    VfsFile* f = vfs_open_memory(saf.data(), saf.size(), 0);
    std::vector<SafMember> m;
    ASSERT_EQ(saf_read_directory(f, int64_t(saf.size()), &m, nullptr, nullptr), 1);
    vfs_fclose(f);
    ASSERT_EQ(m.size(), 3u);
    // Offsets count from the start of the archive: the directory takes 4 + 8 + 4 + 2 = 18 bytes
    // and a's data one, so b/two begins at 19.
    EXPECT_EQ(saf.substr(size_t(m[1].offset), size_t(m[1].size)), "22");
    EXPECT_EQ(saf_write({}), "-\n");
}

TEST(SafWriter, RefusesMembersTheReaderWouldNot) {
    for (const char* bad : {"", "/abs", "../up", "a/../b", "two//slashes", "line\nfeed"})
        EXPECT_NE(saf_member_problem(bad, 1), "") << bad;
    EXPECT_NE(saf_member_problem(std::string(1021, 'n'), 1), "");
    EXPECT_EQ(saf_member_problem(std::string(1020, 'n'), 1), "");  // "1 " + name + "\n" = 1023 bytes
    // 2^31 is one more than a signed 32-bit size can hold.
    EXPECT_NE(saf_member_problem("big", size_t(1) << 31), "");

    DataSet set;
    data_add_member(&set, "x", "1");
    data_add_member(&set, "x", "2");
    data_add_loose(&set, "../escape", "3");
    // The repeated x and the name that climbs out of the folder account for the two errors.
    EXPECT_EQ(set.errors.size(), 2u);
    std::string error;
    TempDir out;
    // A set with errors is refused whole: the valid first x does not get an archive either.
    EXPECT_EQ(data_write(set, out.path(), &error), 0);
    EXPECT_FALSE(out.exists("zzzz.saf"));
}

TEST(GzipWriter, SameBytesEveryTimeAndReadableByBothReaders) {
    std::string text;
    // The numbers come round every 1000 lines, so the text has repeats to compress.
    for (int i = 0; i < 5000; i++) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    std::string gz = gzip_compress(text);
    EXPECT_EQ(gzip_compress(text), gz);
    // The gzip header: magic, deflate, no flags, a zero modification time, 2 for strongest
    // compression and 255 for an unknown system. A real time here would make runs differ. The
    // length 10 is given because the string holds zero bytes.
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10));

    VfsFile* f = vfs_open_memory(gz.data(), gz.size(), 1);
    ASSERT_NE(f, nullptr);
    std::string back;
    char buf[999];
    while (size_t n = vfs_read(f, buf, sizeof buf)) back.append(buf, n);
    vfs_fclose(f);
    EXPECT_EQ(back, text);

    // zlib's own gzip reader also checks the trailer's CRC and length.
    z_stream z{};
    // 15 is the largest window; adding 16 makes zlib expect a gzip wrapper instead of its own.
    inflateInit2(&z, 16 + 15);
    // The spare bytes let output slightly longer than the text show up in total_out.
    std::string out(text.size() + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(gz.data());
    z.avail_in = uInt(gz.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.total_out, text.size());
    inflateEnd(&z);
}

// Maps each file's path relative to dir to its contents, so trees in different places compare
// equal when names and bytes agree.
std::map<std::string, std::string> files_below(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
    return out;
}

// Returns the status of std::system, 0 for success. Single quotes hold each argument together, so
// a path may contain blanks but no single quote.
int run_builder(const std::string& out, const std::string& digest_source) {
    std::string cmd = std::string("'") + SKARVO_DATABUILD + "' '" + out + "' '" + digest_source + "'";
    return std::system(cmd.c_str());
}

TEST(DataBuilder, TwoRunsWriteTheSameBytes) {
    TempDir a, b;
    ASSERT_EQ(run_builder(a.path() + "game", a.path() + "digest.cpp"), 0);
    ASSERT_EQ(run_builder(b.path() + "game", b.path() + "digest.cpp"), 0);
    auto first = files_below(a.path() + "game"), second = files_below(b.path() + "game");
    // Checked before the comparison, as two empty trees would also be equal.
    for (const char* f : {"zzzz.saf", "rabbithill/desc", "rabbithill/terrain.hf"}) EXPECT_EQ(first.count(f), 1u) << f;
    EXPECT_TRUE(first == second);
    EXPECT_EQ(a.read("digest.cpp"), b.read("digest.cpp"));

    // The build's own data directory holds the same bytes.
    EXPECT_EQ(read_file(std::string(SKARVO_GAME_DIR) + "/zzzz.saf"), first["zzzz.saf"]);
}

TEST(DataBuilder, DigestSourceNamesTheArchiveItWrote) {
    TempDir out;
    ASSERT_EQ(run_builder(out.path(), out.path() + "digest.cpp"), 0);
    uint8_t digest[20];
    ASSERT_EQ(sys_digest_file_head((out.path() + "zzzz.saf").c_str(), digest), 1);
    // 20 bytes make 40 digits, plus the closing null.
    char hex[41];
    rmd160_to_hex(digest, hex);
    // The stock shapes' digest is 40 hex digits of its own.
    std::string text = out.read("digest.cpp");
    const std::string key = "kStockShapesDigest[] = \"";
    size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    std::string shapes = text.substr(at + key.size(), 40);
    EXPECT_EQ(shapes.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(shapes, hex);
    // With both digests known the whole source text can be rebuilt, so every byte of the file is
    // checked and not just the key's line.
    EXPECT_EQ(text, digest_source_text(hex, shapes));
}

TEST(DataBuilder, GameFindsItsDataAndTheDefaultTrack) {
    TempDir out, xdg;
    ASSERT_EQ(run_builder(out.path(), out.path() + "digest.cpp"), 0);
    uint8_t digest[20];
    ASSERT_EQ(sys_digest_file_head((out.path() + "zzzz.saf").c_str(), digest), 1);
    char hex[41];
    rmd160_to_hex(digest, hex);

    setenv("QV_HOME", out.path().c_str(), 1);
    setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
    vfs_reset_for_tests();
    // The folders and the expected digest must be set before sys_init_files runs.
    sys_set_game_data_digest(hex);
    EXPECT_EQ(sys_init_files(), 1);

    bool terrain = false, member = false;
    // The list ends with a null pointer; loose files and archive members appear in it together.
    for (const char* const* n = vfs_list_names(); *n; n++) {
        terrain |= std::string(*n) == "rabbithill/terrain.hf";
        member |= std::string(*n) == "skarvo_data.txt";  // read from inside the archive
    }
    EXPECT_TRUE(terrain);
    EXPECT_TRUE(member);
    VfsFile* desc = vfs_fopen("@rabbithill/desc", "rb");
    ASSERT_NE(desc, nullptr);
    char line[64];
    EXPECT_STREQ(vfs_gets(desc, line, sizeof line), "Rabbit Hill\n");
    vfs_fclose(desc);

    // The height field: "k cell min max", then ':' and (2 * 2^k + 1)^2 16-bit heights.
    std::string hf = out.read("rabbithill/terrain.hf");
    int k = 0;
    float cell = 0, lo = 0, hi = 0;
    int used = 0;
    // %n stores how many characters were read and does not count as a conversion, hence 4. The
    // blank before it skips spaces, so used lands on the colon.
    ASSERT_EQ(std::sscanf(hf.c_str(), "%d %f %f %f %n", &k, &cell, &lo, &hi, &used), 4);
    ASSERT_EQ(hf[size_t(used)], ':');
    // For k = 6 a side has 2 * 64 + 1 = 129 points, and 129 * 129 * 2 = 33282 bytes must follow
    // the colon.
    size_t n = size_t(2 * (1 << k) + 1);
    EXPECT_EQ(hf.size() - size_t(used) - 1, n * n * 2);
    EXPECT_GE(k, 6);
    EXPECT_GT(hi, lo);
    vfs_reset_for_tests();
    sys_set_game_data_digest(nullptr);
}

}  // namespace
