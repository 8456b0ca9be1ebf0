/*
 * Checks the streams behind VfsFile: plain files, archive members and memory buffers for reading,
 * and files for writing or replacing. A name that starts with "@" is looked for in the home
 * directory, the data directory and the archives, while other names are paths used as they stand.
 * Writes to "@" names go to the home directory, or to the data directory when there is no home.
 * Failures show only in return values, which differ by function (null, 0, EOF or a negative
 * number), so the tests check those and then the files left on disk.
 */
#include "data_dirs.h"

#include "engine/path.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Streams = DataDirs;

// The calls share one position in the five bytes "ab\ncd", so their order matters: each
// expectation depends on what the calls before it consumed.
TEST_F(Streams, PlainFileReadsThroughLookAhead) {
    std::string path = write_data("t.txt", "ab\ncd");
    VfsFile* f = vfs_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(vfs_peekc(f), 'a');
    EXPECT_EQ(vfs_peekc(f), 'a');
    EXPECT_EQ(vfs_tell(f), 1u);  // the look-ahead byte counts as taken
    EXPECT_EQ(vfs_getc(f), 'a');
    char buf[16];
    EXPECT_STREQ(vfs_gets(f, buf, sizeof buf), "b\n");
    // A buffer of one byte has room only for the NUL, so the result is an empty string and nothing
    // is consumed; the next call still gets "c".
    EXPECT_STREQ(vfs_gets(f, buf, 1), "");
    EXPECT_STREQ(vfs_gets(f, buf, 2), "c");
    EXPECT_EQ(vfs_gets(f, buf, 0), nullptr);
    EXPECT_EQ(vfs_peekc(f), 'd');
    EXPECT_EQ(vfs_read(f, buf, 10), 1u);  // the look-ahead byte first
    EXPECT_EQ(buf[0], 'd');
    EXPECT_EQ(vfs_getc(f), -1);
    EXPECT_EQ(vfs_peekc(f), -1);
    EXPECT_EQ(vfs_gets(f, buf, sizeof buf), nullptr);
    EXPECT_EQ(vfs_read(f, buf, 0), 0u);
    // Seeking works after the end has been reached. Offset 3 is the 'c', behind "ab" and the line
    // feed.
    ASSERT_EQ(vfs_seek(f, 3), 1);
    EXPECT_EQ(vfs_getc(f), 'c');
    EXPECT_EQ(vfs_seek(f, -1), 0);
    vfs_fclose(f);
    vfs_fclose(nullptr);
}

TEST_F(Streams, ArchiveMemberReadsInPlaceAndStopsAtItsEnd) {
    // The directory of two members is 43 bytes long, so the second one starts at 1277.
    std::string sky(1234, 's'), desc = "Mud Valley\n" + std::string(77, 'm');
    std::string saf = make_saf({{"textures/sky.png", sky}, {"tracks/mud/desc", desc}});
    // These two checks pin down the layout made by make_saf: lines of 22 and 19 bytes and the
    // closing 2 give 43, and 43 + 1234 = 1277.
    ASSERT_EQ(saf.find("-\n") + 2, 43u);
    ASSERT_EQ(saf.substr(1277, 10), "Mud Valley");
    write_data("pack.saf", saf);

    // The second member's bytes follow directly, so an exact match also shows that reading stops
    // after 1234 bytes.
    EXPECT_EQ(vfs_slurp("@textures/sky.png"), sky);
    VfsFile* f = vfs_fopen("@tracks/mud/desc", "rb");
    ASSERT_NE(f, nullptr);
    char buf[200];
    EXPECT_STREQ(vfs_gets(f, buf, sizeof buf), "Mud Valley\n");
    // Offsets count from the member's first byte: of its 88 bytes, 8 are left after 80.
    ASSERT_EQ(vfs_seek(f, 80), 1);
    EXPECT_EQ(vfs_read(f, buf, sizeof buf), 8u);  // to the member's end, not the archive's
    EXPECT_EQ(vfs_getc(f), -1);
    EXPECT_EQ(vfs_seek(f, 88), 0);                // not below the length
    // A refused seek leaves the stream usable. Valid offsets for this member are 0 to 87.
    EXPECT_EQ(vfs_seek(f, 0), 1);
    EXPECT_EQ(vfs_getc(f), 'M');
    vfs_fclose(f);
}

TEST_F(Streams, DataNamesResolveInPrecedenceOrder) {
    write_data("a.saf", make_saf({{"x", "a.saf"}, {"only/in/a", "A"}, {"dir//file", "collapsed"},
                                  {"Textures/Mixed.PNG", "mixed"}, {"z.gz", make_gzip("unzipped z")}}));
    write_data("b.saf", make_saf({{"x", "b.saf"}, {"y", "b.saf"}, {"only/in/a", "B"}}));
    write_data("y", "data y");
    write_home("w", "home w");
    write_data("w", "data w");
    write_home("v.gz", make_gzip("home v, unzipped"));
    write_data("v", "data v");

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"@x", "a.saf"},                      // archives in the byte order of their names
        {"@only/in/a", "A"},
        {"@y", "data y"},                     // a loose file beats every archive
        {"@w", "home w"},                     // the home directory beats the data directory
        {"@v", "home v, unzipped"},           // home's "v.gz" comes before data's "v"
        {"@dir/file", "collapsed"},
        {"@textures/mixed.png", "mixed"},     // through the index, case ignored
        {"@TEXTURES/MIXED.png", "mixed"},
        {"@z", "unzipped z"},                 // a ".gz" member asked for without ".gz"
        {"@z.gz", make_gzip("unzipped z")},   // ... and as stored
        {"@missing", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(vfs_slurp(c.name), c.expected) << c.name;
}

TEST_F(Streams, WritingDataNameCreatesFoldersInHome) {
    VfsFile* f = vfs_fopen("@a/b/c.txt", "wb");
    ASSERT_NE(f, nullptr);
    // The writers report success differently: vfs_putc returns 1, vfs_puts a value that is not
    // negative, vfs_write and vfs_printf the number of bytes ("ld 42" is 5), and vfs_flush 0.
    EXPECT_EQ(vfs_putc(f, 'h'), 1);
    EXPECT_GE(vfs_puts(f, "ello "), 0);
    EXPECT_EQ(vfs_write(f, "wor", 3), 3u);
    EXPECT_EQ(vfs_printf(f, "%s %d", "ld", 42), 5);
    EXPECT_EQ(vfs_flush(f), 0);
    vfs_fclose(f);
    EXPECT_EQ(xdg.read("Skarvo/a/b/c.txt"), "hello world 42");
    // The folders are made in the home directory only; the data directory stays untouched.
    EXPECT_FALSE(data.exists("a"));
    EXPECT_EQ(vfs_slurp("@a/b/c.txt"), "hello world 42");  // found directly, not through the index
}

TEST_F(Streams, WithoutHomeWritesLandInDataDirectory) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // The reset follows the changes to the environment, so that the missing home is noticed.
    vfs_reset_for_tests();
    ASSERT_EQ(path_has_home(), 0);
    VfsFile* f = vfs_fopen("@out/file", "wb");
    ASSERT_NE(f, nullptr);
    vfs_puts(f, "x");
    vfs_fclose(f);
    EXPECT_EQ(data.read("out/file"), "x");
}

TEST_F(Streams, ReadStreamRefusesWrites) {
    write_data("r", "keep");
    VfsFile* f = vfs_fopen("@r", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(vfs_putc(f, 'x'), 0);
    EXPECT_EQ(vfs_puts(f, "x"), EOF);
    EXPECT_EQ(vfs_write(f, "x", 1), 0u);
    EXPECT_LT(vfs_printf(f, "x"), 0);
    vfs_fclose(f);
    EXPECT_EQ(data.read("r"), "keep");
}

TEST_F(Streams, NamesThatClimbOutAreRefused) {
    write_data("inside", "in");
    std::string outside = xdg.path() + "outside";  // beside the home directory
    // The folder has to exist, or the file system itself would fail "sub/../../outside" for want
    // of "sub" and the refusal would go untested.
    write_home("sub/x", "x");
    for (const char* name : {"@../outside", "@sub/../../outside", "@..", "@/etc/passwd", "@", "@sub/.."}) {
        EXPECT_EQ(vfs_fopen(name, "rb"), nullptr) << name;
        VfsFile* w = vfs_fopen(name, "wb");
        EXPECT_EQ(w, nullptr) << name;
        // Closing null is allowed, so this needs no test; it matters only if the expectation
        // failed and a stream was opened after all.
        vfs_fclose(w);
        EXPECT_EQ(vfs_fopen_replace(name), nullptr) << name;
        EXPECT_EQ(vfs_rename("@inside", name), 0) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(vfs_slurp("@inside"), "in");
    EXPECT_EQ(vfs_slurp("@sub/./x"), "x");  // "." stays inside
}

TEST_F(Streams, DirectoriesAndOverlongNamesDoNotOpen) {
    // On Linux fopen can open a directory for reading and only the reads fail, so the look-up must
    // tell folders from files before it settles on home's "d".
    write_home("d/file", "f");
    write_data("d", "data d");
    EXPECT_EQ(vfs_slurp("@d"), "data d");  // home's folder "d" is no file
    // Linux file systems commonly allow 255 bytes for one component; 600 must give a plain
    // failure.
    std::string longname = "@" + std::string(600, 'n');
    EXPECT_EQ(vfs_fopen(longname.c_str(), "wb"), nullptr);
}

// A FIFO or a device among the data would block an open for ever: data and
// home names pass it by (and the log says so); a path the user names opens
// without waiting for a writer.
TEST_F(Streams, SpecialFilesNeverBlockAnOpen) {
    vorn_log_reset_for_tests();
    write_home("log.txt", "");
    vorn_log_directive((home + "log.txt").c_str());
    // Writing this file creates the folder "sub", which mkfifo would not do.
    write_home("sub/keep", "");
    ASSERT_EQ(mkfifo((home + "fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((home + "sub/pipe.gz").c_str(), 0600), 0);
    // Opening /dev/zero does not block, but reading it would never end. The name is a link, so the
    // check has to look at the link's target.
    ASSERT_EQ(symlink("/dev/zero", (home + "zero").c_str()), 0);
    write_data("fifo", "data copy");
    // The FIFO in home is passed over and the search goes on to the data directory.
    EXPECT_EQ(vfs_slurp("@fifo"), "data copy");
    EXPECT_EQ(vfs_slurp("@zero"), "<none>");
    EXPECT_EQ(vfs_slurp("@sub/pipe"), "<none>");
    EXPECT_EQ(vfs_slurp((home + "fifo").c_str()), "") << "named by the user: opened, nothing to read";
    EXPECT_EQ(vfs_slurp(home.c_str()), "<none>");
    // The log is closed before it is read, so that buffered lines are in the file.
    vorn_log_close();
    std::string log = xdg.read("Skarvo/log.txt");
    EXPECT_NE(log.find("Refusing '" + home + "fifo': not a regular file\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Refusing '" + home + "zero': not a regular file\n"), std::string::npos) << log;
    vorn_log_reset_for_tests();
}

// The system's rename would silently replace an existing target, so the refusal needs a check of
// its own. After it the source must still be there, since the next rename uses it.
TEST_F(Streams, RenameRefusesToReplaceAndResolvesHome) {
    write_home("demos/default.qvdemo", "new");
    write_home("demos/best.qvdemo", "old best");
    EXPECT_EQ(vfs_rename("@demos/default.qvdemo", "@demos/best.qvdemo"), 0);
    EXPECT_EQ(xdg.read("Skarvo/demos/best.qvdemo"), "old best");
    EXPECT_EQ(vfs_rename("@demos/default.qvdemo", "@demos/run2.qvdemo"), 1);
    EXPECT_EQ(xdg.read("Skarvo/demos/run2.qvdemo"), "new");
    EXPECT_FALSE(xdg.exists("Skarvo/demos/default.qvdemo"));
    EXPECT_EQ(vfs_rename("@demos/none", "@demos/other"), 0);
    EXPECT_EQ(vfs_rename("@demos/run2.qvdemo", "@nofolder/run2.qvdemo"), 0);  // makes no folders
}

// The new text goes to "config.tmp" beside the target and takes its place only in
// vfs_fclose_replace, so a reader finds either the old file or the complete new one.
TEST_F(Streams, ReplaceCommitsOnlyWhenEveryWriteSucceeded) {
    write_home("config", "old");
    VfsFile* f = vfs_fopen_replace("@config");
    ASSERT_NE(f, nullptr);
    vfs_puts(f, "new");
    EXPECT_EQ(xdg.read("Skarvo/config"), "old");  // untouched until the commit
    EXPECT_EQ(vfs_fclose_replace(f), 1);
    EXPECT_EQ(xdg.read("Skarvo/config"), "new");
    EXPECT_FALSE(xdg.exists("Skarvo/config.tmp"));

    f = vfs_fopen_replace("@config");
    ASSERT_NE(f, nullptr);
    vfs_puts(f, "abandoned");
    vfs_fclose(f);  // a plain close discards
    EXPECT_EQ(xdg.read("Skarvo/config"), "new");
    EXPECT_FALSE(xdg.exists("Skarvo/config.tmp"));

    f = vfs_fopen_replace("@deep/folder/file");  // creates folders like a writing open
    ASSERT_NE(f, nullptr);
    // Nothing was written, yet the commit succeeds and leaves an empty file.
    EXPECT_EQ(vfs_fclose_replace(f), 1);
    EXPECT_TRUE(xdg.exists("Skarvo/deep/folder/file"));
}

TEST_F(Streams, ReplaceKeepsOldFileWhenWriteFails) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A write error: the temporary lands on a device that is always full.
    TempDir dir;
    std::string target = dir.write("target", "old");
    // The test relies on the temporary being named target plus ".tmp" and opened through this
    // link. Every write to /dev/full fails for lack of space.
    std::filesystem::create_symlink("/dev/full", target + ".tmp");
    VfsFile* f = vfs_fopen_replace(target.c_str());
    ASSERT_NE(f, nullptr);
    std::string big(1 << 16, 'x');
    // The result is ignored on purpose: the stream must remember the failure until the commit,
    // which then keeps the old file.
    vfs_write(f, big.data(), big.size());
    EXPECT_EQ(vfs_fclose_replace(f), 0);
    EXPECT_EQ(read_file(target), "old");
}

TEST(MemoryStream, ReadsBufferAndSeeks) {
    const char bytes[] = "memory\0bytes";
    // sizeof counts the literal's closing NUL, so one less gives 12 bytes: 6, the inner zero and
    // 5. The zero must be read like any other byte.
    VfsFile* f = vfs_open_memory(bytes, sizeof bytes - 1, 0);
    ASSERT_NE(f, nullptr);
    char buf[32];
    EXPECT_EQ(vfs_read(f, buf, sizeof buf), 12u);
    EXPECT_EQ(std::string(buf, 12), std::string(bytes, 12));
    EXPECT_EQ(vfs_getc(f), -1);
    EXPECT_EQ(vfs_seek(f, 7), 1);
    EXPECT_EQ(vfs_getc(f), 'b');
    // As with archive members, the length itself is no valid offset; the last one is 11.
    EXPECT_EQ(vfs_seek(f, 12), 0);
    EXPECT_EQ(vfs_putc(f, 'x'), 0);
    vfs_fclose(f);

    // An empty buffer opens as a stream already at its end, whereas the same buffer opened as gzip
    // is refused for its missing header.
    VfsFile* empty = vfs_open_memory("", 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(vfs_peekc(empty), -1);
    vfs_fclose(empty);
}

}  // namespace
