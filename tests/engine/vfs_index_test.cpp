/*
 * Checks how directories and archives become one index of names, and how names and paths are
 * judged and built. The index tests lay out files in the home and data directories, with archives
 * among them, then ask for the list of names, the sorted entries or a look-up; precedence is a
 * number in each entry, the lowest first. An archive starts with lines of size, blank and name,
 * closed by a line "-", and the members' bytes follow in the same order. Where files are rewritten
 * or the environment changes, vfs_reset_for_tests comes before the next question.
 */
#include "data_dirs.h"

#include "engine/path.h"
#include "engine/saf_directory.h"
#include "engine/vfs_index.h"

#include "platform/vorn_log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using FileIndex = DataDirs;

// Walks the list up to its null pointer and copies the strings, so results can be compared by
// value.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const char* const* p = vfs_list_names(); *p; p++) out.push_back(*p);
    return out;
}

// "x" exists three times, in both directories and in the archive, yet is listed once. Byte order
// puts "sub/B" before "sub/a", since 'B' is 0x42 and 'a' is 0x61. The archive is listed under its
// own file name as well as through its members.
TEST_F(FileIndex, NamesListHoldsEachNameOnceInByteOrder) {
    write_home("x", "h");
    write_data("x", "d");
    write_data("pack.saf", make_saf({{"x", "a"}, {"sub/B", "b"}, {"sub/a", "a"}}));
    write_data("sub/deeper/file", "f");
    EXPECT_EQ(names(), (std::vector<std::string>{"pack.saf", "sub/B", "sub/a", "sub/deeper/file", "x"}));
}

TEST_F(FileIndex, EntriesSortByPrecedence) {
    write_home("h", "1");
    write_data("d", "2");
    // b.saf is written before either a.saf, so the expected order cannot come from the order of
    // creation.
    write_data("b.saf", make_saf({{"from_b", "3"}}));
    write_home("a.saf", make_saf({{"from_a", "4"}}));
    write_data("a.saf", make_saf({{"from_a_data", "5"}}));
    int32_t n = 0;
    const FileIndexEntry* e = vfs_index_entries(&n);
    std::vector<std::pair<int32_t, std::string>> got;
    for (int32_t i = 0; i < n; i++) got.push_back({e[i].priority, e[i].name});
    // Two directories, then the archives by name: home's "a.saf" (2), data's "a.saf" (3), "b.saf" (4).
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, std::string>>{
                       {0, "a.saf"}, {0, "h"}, {1, "a.saf"}, {1, "b.saf"}, {1, "d"},
                       {2, "from_a"}, {3, "from_a_data"}, {4, "from_b"}}));
}

// Equal names inside one archive have the same priority, so the order of the directory lines must
// decide.
TEST_F(FileIndex, FirstOfTwoEqualMemberNamesWins) {
    write_data("dup.saf", make_saf({{"same", "first"}, {"same", "second"}}));
    EXPECT_EQ(vfs_slurp("@same"), "first");
}

// Look-ups against a scan of the whole index in precedence order: names
// differing only in case, compressed copies, in both directories and in two
// archives; the first match of the scan is the one found.
TEST_F(FileIndex, LookUpFindsWhatAScanInPrecedenceOrderFinds) {
    for (const char* v : {"Tr/A", "TR/a.gz", "tr/ab", "tr/x"}) write_home(v, "h");
    for (const char* v : {"tr/a", "tr/A.GZ", "tr/a.gzip", "TR/Y"}) write_data(v, "d");
    write_data("one.saf", make_saf({{"tr/a/b", "1"}, {"TR/A", "1"}, {"tr/Ab", "1"}, {"tr/y", "1"}}));
    write_home("two.saf", make_saf({{"tr/a.gz", "2"}, {"Tr/a/B.gz", "2"}, {"tr/X", "2"}, {"zz.gz", "2"}}));
    int32_t count = 0;
    const FileIndexEntry* all = vfs_index_entries(&count);
    // Comparing the sizes first keeps b[i] in range. The cast matters because std::tolower is
    // undefined for negative char values other than EOF.
    auto same_ignoring_case = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); i++)
            if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
        return true;
    };
    for (const char* q : {"tr/a", "TR/A", "tr/ab", "tr/a.gz", "tr/a.gzip", "tr/", "tr", "tr/a/b", "tr/x", "TR/Y", "zz", ""}) {
        const FileIndexEntry* want = nullptr;
        bool want_gz = false;
        // The scan stops at the first entry that matches either way, so a ".gz" copy in an earlier
        // place beats a plain file in a later one. "tr/a/b" is found as stored in one.saf, ahead
        // of "Tr/a/B.gz" in two.saf; "zz" exists only as "zz.gz", so want_gz is set.
        for (int32_t i = 0; i < count && !want; i++) {
            if (same_ignoring_case(all[i].name, q)) want = &all[i];
            else if (same_ignoring_case(all[i].name, std::string(q) + ".gz")) want = &all[i], want_gz = true;
        }
        bool gz = false;
        // This compares pointers into the array fetched above, so it must be the very same entry,
        // and the index must not be rebuilt in between.
        EXPECT_EQ(vfs_index_find(q, &gz), want) << q;
        // The flag is checked only for a hit; what it holds after a miss is left open.
        if (want) {
            EXPECT_EQ(gz, want_gz) << q;
        }
    }
}

TEST_F(FileIndex, SymlinkLoopIsWalkedOnce) {
    write_data("real/file", "f");
    // One link leads back to its own folder and the other to the root of the data directory, so a
    // walk that followed links blindly would find "real/file" under ever longer names.
    std::filesystem::create_directory_symlink(data.path() + "real", data.path() + "real/loop");
    std::filesystem::create_directory_symlink(data.path(), data.path() + "up");
    std::vector<std::string> n = names();
    EXPECT_EQ(std::count(n.begin(), n.end(), "real/file"), 1);
    // The bound leaves room for the links themselves to be listed, but not for a repeated walk.
    EXPECT_LT(n.size(), 5u);
}

TEST_F(FileIndex, DamagedArchivesContributeNothing) {
    std::string ok = make_saf({{"good", "g"}});
    // Several cases have a sound "1 bad" line ahead of the damage, so a reader that kept the
    // entries it had already parsed would be caught. The long line is 2 + 1021 + 1 = 1024 bytes,
    // one more than the longest accepted. The zero byte case gives its length of 9 because a
    // literal would end at the zero.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no end line", "1 bad\nx"},
        {"file ends inside a line", "1 bad\n-"},
        {"line too long", "1 " + std::string(1021, 'n') + "\n-\nx"},
        {"line that is no entry", "1 bad\nhello\n-\nx"},
        {"no blank after size", "1\tbad\n-\nx"},
        {"size without a name", "1\n-\nx"},
        {"negative size", "-1 bad\n-\nx"},
        {"size past the end", "2 bad\n-\nx"},
        {"size past 2 GiB", "99999999999 bad\n-\nx"},
        {"zero byte in the directory", std::string("1 b\0d\n-\nx", 9)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        write_data("damaged.saf", c.bytes);
        write_data("fine.saf", ok);
        vfs_reset_for_tests();
        EXPECT_EQ(vfs_slurp("@bad"), "<none>") << c.what;
        // damaged.saf sorts before fine.saf, so this shows that a damaged archive does not stop
        // the ones after it.
        EXPECT_EQ(vfs_slurp("@good"), "g") << c.what;
        // The damaged file is still listed as a loose file; only its members are missing.
        EXPECT_EQ(names(), (std::vector<std::string>{"damaged.saf", "fine.saf", "good"})) << c.what;
    }
}

TEST_F(FileIndex, LongestLineAndSignedSizesFollowStrtol) {
    std::string name(1023 - 3, 'n');  // "1 " + name + "\n" is exactly 1023 bytes
    // Blanks and a plus sign before a size are accepted, and "-0" counts as zero although other
    // negative sizes are refused. The three sizes 1, 2 and 0 share out "abc" as "a", "bc" and
    // nothing.
    write_data("edge.saf", "1 " + name + "\n  +2 plus\n-0 zero\n-\nabc");
    EXPECT_EQ(vfs_slurp(("@" + name).c_str()), "a");
    EXPECT_EQ(vfs_slurp("@plus"), "bc");
    EXPECT_EQ(vfs_slurp("@zero"), "");
}

TEST_F(FileIndex, MemberNamesThatClimbOutAreRefused) {
    write_data("evil.saf", make_saf({{"../escape", "1"}, {"/abs", "2"}, {"a/../../b", "3"}, {"fine", "4"}}));
    // Unlike a damaged directory, a refused name costs only that member and not the whole archive.
    EXPECT_EQ(names(), (std::vector<std::string>{"evil.saf", "fine"}));
    EXPECT_EQ(vfs_slurp("@fine"), "4");  // offsets still count the refused members
}

TEST(ArchiveDirectory, ReportsMembersAndOffsets) {
    std::string saf = make_saf({{"textures/sky.png", std::string(1234, 's')}, {"tracks//mud/desc", std::string(88, 'm')}});
    VfsFile* f = vfs_open_memory(saf.data(), saf.size(), 0);
    std::vector<SafMember> m;
    const char* why = nullptr;
    ASSERT_EQ(saf_read_directory(f, int64_t(saf.size()), &m, nullptr, &why), 1);
    // The members are checked after the close, so the vector may not depend on the open stream.
    vfs_fclose(f);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].name, "textures/sky.png");
    EXPECT_EQ(m[0].offset, 44);  // 22 + 20 + 2 bytes of directory lines, "//" as written
    EXPECT_EQ(m[1].name, "tracks/mud/desc");
    EXPECT_EQ(m[1].offset, 44 + 1234);
    // 1278 + 88 = 1366 is also the size of the archive, so the last member ends exactly with the
    // file.
    EXPECT_EQ(m[1].size, 88);
}

TEST(DataDirectories, HomeAndDataFollowEnvironment) {
    TempDir xdg, home, qv;
    setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
    setenv("QV_HOME", qv.path().c_str(), 1);
    // The variables are set first, so that the directories are worked out from the new values.
    vfs_reset_for_tests();
    EXPECT_EQ(path_data_dir_count(), 2);
    EXPECT_EQ(std::string(path_data_dir(0)), xdg.path() + "Skarvo/");
    EXPECT_EQ(std::string(path_data_dir(1)), qv.path());  // the program's folder is no data directory
    EXPECT_EQ(path_data_dir(2), nullptr);
    EXPECT_EQ(path_data_dir(-1), nullptr);

    // XDG_DATA_HOME unset, or relative (the XDG rules ignore it): ~/.local/share.
    for (const char* xdg_value : {static_cast<const char*>(nullptr), "relative/dir"}) {
        // setenv takes no null value, so the unset case needs its own branch.
        if (xdg_value) setenv("XDG_DATA_HOME", xdg_value, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("QV_HOME");
        vfs_reset_for_tests();
        EXPECT_EQ(std::string(path_data_dir(0)), home.path() + ".local/share/Skarvo/");
        // Without QV_HOME the data directory is the program's own folder.
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
        EXPECT_EQ(std::string(path_data_dir(1)), exe);
    }
    vfs_reset_for_tests();
}

// The two parts are simply put together, with no separator added ("a" and "b" give "ab"). Then
// backslashes become slashes and runs shrink to one, also across the seam: "a/" and "/b" give
// "a/b".
TEST(DataDirectories, PathJoinTurnsAndCollapsesSeparators) {
    struct Case {
        const char *a, *b, *expected;
    } cases[] = {{"a", "b", "ab"}, {"a/", "/b", "a/b"}, {"C:\\Games\\\\x", "\\y", "C:/Games/x/y"},
                 {"//root//", "", "/root/"}, {"", "", ""}};
    for (const Case& c : cases) {
        char* j = path_join(c.a, c.b);
        EXPECT_STREQ(j, c.expected);
        // The caller owns the joined string and releases it with free.
        std::free(j);
    }
    EXPECT_EQ(path_join(nullptr, "b"), nullptr);
    EXPECT_EQ(path_join("a", nullptr), nullptr);
}

// Only a whole component ".." makes a name unsafe, so "a..b" and "..." pass, while "a/../b" fails
// even though it would stay inside.
TEST(DataDirectories, SafeNames) {
    for (const char* ok : {"a", "a/b", "./a", "a..b", "..a/b", "a/.../b"}) EXPECT_EQ(path_name_is_safe(ok), 1) << ok;
    for (const char* bad : {"", "/a", "..", "../a", "a/..", "a/../b", static_cast<const char*>(nullptr)}) EXPECT_EQ(path_name_is_safe(bad), 0) << (bad ? bad : "NULL");
}

TEST(DataDirectories, OpenHomeFolderCreatesItAndPassesItAsOneArgument) {
    TempDir xdg, out;
    // A shell would split this name at the blank and the semicolon and run the command in it,
    // leaving a file "pwned" in the current folder. The folder itself does not exist yet.
    std::string odd = xdg.path() + "with space; $(touch pwned)";
    setenv("XDG_DATA_HOME", odd.c_str(), 1);
    vfs_reset_for_tests();
    // A stand-in opener that records its arguments.
    std::string script = out.write("opener", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + out.path() + "args'\n");
    // The script has to be executable before it can serve as the opener.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    path_set_folder_opener_for_tests(script.c_str(), 1);
    EXPECT_EQ(path_open_home_folder(), 1);
    std::string missing = out.path() + "no-such-opener";  // the opener keeps the pointer
    path_set_folder_opener_for_tests(missing.c_str(), 1);
    EXPECT_EQ(path_open_home_folder(), 0);
    // Clears the kept pointer before the strings it points into go out of scope.
    path_set_folder_opener_for_tests(nullptr, 0);
    EXPECT_TRUE(std::filesystem::is_directory(odd + "/Skarvo"));
    // The script prints its argument count and then each argument, every one followed by "|", so
    // "1|" proves that the path arrived in one piece.
    EXPECT_EQ(out.read("args"), "1|" + odd + "/Skarvo|");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    vfs_reset_for_tests();
}

}  // namespace
