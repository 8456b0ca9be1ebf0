/*
 * Drives the console through con_exec() for whole lines and con_line_key() for single keys, then
 * checks the messages, settings, files and outgoing data that result. The fixture replaces the
 * network with hooks that record into globals, the message clock with a number the tests advance
 * by hand, and the user's folders with temporary ones. Since the console, settings, messages and
 * race state are all global, SetUp() has to put them back to known values before a test, and
 * TearDown() has to drop the pointers and hooks that lead into the fixture.
 */
#include "ui/console.h"

#include "bike/bike.h"
#include "bike/engine_sound.h"
#include "engine/menu_keys.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/settings.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "platform/vorn_log.h"
#include "race/camera_path.h"
#include "race/views.h"
#include "race/demo.h"
#include "race/frame_timing.h"
#include "race/play_state.h"
#include "race/race_world.h"
#include "support/temp_dir.h"
#include "ui/cfg_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The time the message clock returns. It moves only when a test changes it, so the chat guard's
// waiting time can be checked to the hundredth of a second.
double g_now = 0;
bool g_online = false;
// One thing handed to the network hooks: a message from the send hook, or the announcement of a
// file offer.
struct Sent {
    int kind;
    std::string bytes;
};
std::vector<Sent> g_sent;
int g_info_changed = 0, g_applied = 0;
std::string g_final;   // the last file offer's final text
bool g_sending = false;  // a file offer is under way

// Key codes the tests give the menu keys.
constexpr uint32_t kEnter = 13, kUp = 1001, kDown = 1002, kPgUp = 1003, kPgDn = 1004;

struct Console : ::testing::Test {
    TempDir xdg, data, logs;
    std::unique_ptr<Bike> bike = std::make_unique<Bike>();

    void SetUp() override {
        // Both variables are set before the vfs reset, so that folders looked up afterwards are
        // the temporary ones and not the user's own.
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", data.path().c_str(), 1);
        vfs_reset_for_tests();
        vorn_log_reset_for_tests();
        vorn_log_directive((logs.path() + "log.txt").c_str());
        settings_reset_defaults();
        util_clear_messages();
        g_now = 10;
        util_set_message_clock([] { return g_now; });
        g_online = false;
        g_sent.clear();
        g_info_changed = g_applied = 0;
        g_final.clear();
        g_sending = false;
        // The hooks are filled by position, so their order must match the struct. The lambdas
        // capture nothing, which is why what they record lives in globals.
        g_con_hooks = {[] { return int(g_online); },
                       [](int kind, const void* d, int n) {
                           // Built from pointer and length, so the data needs no terminating zero
                           // and a zero byte inside it would be kept.
                           g_sent.push_back({kind, std::string(static_cast<const char*>(d), size_t(n))});
                           return 1;
                       },
                       [] { g_info_changed++; }, [](int) { g_applied++; }, nullptr,
                       [](const char* at_name, const char* announce, const char* final_text) {
                           // The open is only a probe: a file that can't be opened gives 0 before
                           // anything is recorded, so a failed offer leaves no trace in g_sent.
                           VfsFile* f = vfs_fopen(at_name, "rb");
                           if (!f) return 0;
                           vfs_fclose(f);
                           g_sent.push_back({kNetMsgSendFile, announce});
                           g_final = final_text;
                           g_sending = true;
                           return 1;
                       },
                       [] {
                           // Reports whether an offer was under way and ends it, so a second call
                           // in a row returns 0.
                           const int was = g_sending;
                           g_sending = false;
                           return was;
                       }};
        g_menu_keys = {};
        g_menu_keys.enter = kEnter, g_menu_keys.up = kUp, g_menu_keys.down = kDown;
        g_menu_keys.page_up = kPgUp, g_menu_keys.page_down = kPgDn;
        g_menu_keys.cursor_left = 1005, g_menu_keys.cursor_right = 1006;
        con_reset();
        g_camera_path.count = 0;
        g_view_cameras = ViewCameras();
        g_race.tick = 0;
        // One past the last slot stands for no viewed bike; tests that need one call view_bike().
        g_viewed_slot = kRiderSlots;
        g_time_trial = 0;
        bike->model.bike_class = "250f";
    }
    void TearDown() override {
        con_reset();
        // The bike belongs to the fixture and is freed with it, so the global pointer must not
        // outlive the test.
        g_race.bikes[0] = nullptr;
        g_viewed_slot = kRiderSlots;
        vorn_array_free(&g_camera_path);
        util_set_message_clock(nullptr);
        g_con_hooks = {};
        vorn_log_reset_for_tests();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    // Puts the fixture's bike in slot 0 and views it, which commands such as /pipe and /camangle
    // need in order to be accepted.
    void view_bike() {
        g_race.bikes[0] = bike.get();
        g_race.control_kind[0] = 0;
        g_viewed_slot = 0;
    }
    // Needs at least one visible message, otherwise the index would be -1.
    static std::string last_message() { return util_visible_message(g_messages.visible - 1); }
    static void type(const char* text) {
        // The cast keeps bytes above 127 from turning negative and then into huge key codes.
        for (const char* p = text; *p; p++) con_line_key(uint8_t(*p));
    }
    std::string home(const std::string& name) const { return xdg.path() + "Skarvo/" + name; }
};

// One line through con_exec: what it returns, the last message, and what it queued.
TEST_F(Console, LinesGiveTheirResultsAndReplies) {
    struct Case {
        const char* line;
        bool online, bike;
        int result;
        const char* reply;  // "" for no message at all
    };
    // A slash or a backslash starts a command and anything else is chat. The result says whether
    // the line was taken, not whether it succeeded: a usage or error reply still gives 1, while an
    // unknown command or a missing bike gives 0 with no message.
    const Case cases[] = {
        {"hello", false, false, 1, "Not connected to server"},
        {"/nosuchcommand", false, false, 0, ""},
        {"/togglespyx", false, false, 0, ""},  // exact match only
        {"/togglespy", false, false, 1, "Spy mode ON"},
        {"\\togglefps", false, false, 1, "FPS display ON"},
        {"/pipe", false, false, 0, ""},          // needs a bike
        {"/camangle 10 20", false, false, 0, ""},
        {"/pipe 1 0.5 -0.5 0 3", false, true, 1, "Pipe updated"},
        {"/pipe nan", false, true, 1, "Pipe updated"},  // "nan" is no number: the defaults stand
        {"/camangle 90", false, true, 1, "Usage: camangle <yaw> <pitch>"},
        {"/camangle 90 -45", false, true, 1, "Camera aimed"},
        {"/fov", false, false, 1, "Usage: fov <degrees>"},
        {"/fov inf", false, false, 1, "Usage: fov <degrees>"},
        {"/fov 200", false, false, 1, "fov set"},
        {"/bbopt 12", false, false, 1, "Billboard optimization window is now 12"},
        {"/messagelines", false, false, 1, "Maximum showing messages is now 4"},
        {"/  messagelines 7", false, false, 1, "Maximum showing messages is now 7"},
        {"/messagelinesx 7", false, false, 0, ""},  // word match: a blank must follow
        {"/forcereload", false, false, 1, "Track will be reloaded on next restart"},
        {"/namedemo x", false, false, 1, "Not currently recording a demo"},
        {"/savetrackinfo", false, false, 1, ""},  // no track: nothing
        {"/sendfile a/b", false, false, 1, "Filename may only contain alphanumeric characters, '_' or '.'"},
        {"/sendfile ..", false, false, 1, "Filename may only contain alphanumeric characters, '_' or '.'"},
        {"/sendfile missing.txt", false, false, 1, "Can't open file"},
        {"/writesetup ../../x", false, false, 1, "Filename may only contain alphanumeric characters, '_' or '.'"},
        {"/readsetup none", false, false, 1, "Error reading setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Called by hand so that each line starts from fresh state. The framework runs the pair
        // once more around the whole test, so both functions must bear being repeated.
        SetUp();
        g_settings.message_lines = 4;
        g_online = c.online;
        if (c.bike) view_bike();
        // For lines without a reply the count of visible messages must stay the same; comparing
        // the last text alone would miss a repeated message.
        const int before = g_messages.visible;
        EXPECT_EQ(con_exec(c.line), c.result);
        if (c.reply[0])
            EXPECT_EQ(last_message(), c.reply);
        else
            EXPECT_EQ(g_messages.visible, before);
        TearDown();
    }
}

TEST_F(Console, CommandsChangeTheirState) {
    view_bike();
    con_exec("/fov 200");
    // The field of view is held between 10 and 170 degrees, so 200 becomes 170 and 3 becomes 10.
    EXPECT_EQ(g_settings.fov.value, 170);
    con_exec("/fov 3");
    EXPECT_EQ(g_settings.fov.value, 10);
    con_exec("/camangle 90 -45");
    EXPECT_NEAR(g_view_cameras.free_yaw, M_PI / 2, 1e-6);
    EXPECT_NEAR(g_view_cameras.free_pitch, -M_PI / 4, 1e-6);
    // Bucket 0 is printed under 128 and each further bucket under half the rate, so bucket 7 comes
    // out under 1. Printing also empties the histogram.
    g_frame_stats.histogram[0] = 3, g_frame_stats.histogram[7] = 5;
    con_exec("/fpshist");
    EXPECT_EQ(last_message(), "128=3 64=0 32=0 16=0 8=0 4=0 2=0 1=5 ");
    EXPECT_EQ(g_frame_stats.histogram[0], 0);
    con_exec("/togglekeycam");
    EXPECT_EQ(g_view_cameras.path_play, 1);
    EXPECT_EQ(last_message(), "Keycam mode ON");
    con_exec("/messagelines 5000");
    EXPECT_EQ(g_settings.message_lines, kMessageRingLines);
}

TEST_F(Console, ChatIsGuardedAndQueued) {
    g_online = true;
    EXPECT_EQ(con_exec("first"), 1);  // the first chat is never a spammer's
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].kind, kNetMsgChat);
    EXPECT_EQ(g_sent[0].bytes, "first");
    // The first chat went out at 10, so this one comes at 12. Exactly 2 seconds is still too soon;
    // the next try at 14.01, 2.01 after the refusal, passes.
    g_now += 2.0;
    EXPECT_EQ(con_exec("again"), 0);
    EXPECT_EQ(last_message(), "No one likes a spammer");
    g_now += 2.01;  // the refused attempt counted as one
    EXPECT_EQ(con_exec(std::string(600, 'x').c_str()), 1);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1].bytes.size(), size_t(kConChatPayload));
}

TEST_F(Console, EnterHistoryAndScroll) {
    type("/nosuch");
    con_line_key(kEnter);  // not consumed: stays, no history
    EXPECT_STREQ(g_console.input, "/nosuch");
    // The line being edited counts as an entry itself, so an empty history has a count of 1.
    EXPECT_EQ(g_console.count, 1);
    // Text and cursor are cleared together, since a cursor left at 7 would lie beyond the end of
    // the empty line.
    g_console.input[0] = 0, g_console.field.cursor = 0;
    // More commands than the history holds, so the oldest must drop out while the count stops at
    // its limit.
    for (int i = 0; i < 120; i++) {
        snprintf(g_console.input, kConLineBytes, "/bbopt %d", i);
        con_line_key(kEnter);
        EXPECT_STREQ(g_console.input, "");
    }
    EXPECT_EQ(g_console.count, kConHistoryEntries);
    type("draft");
    con_line_key(kUp);
    EXPECT_STREQ(g_console.input, "/bbopt 119");
    EXPECT_EQ(g_console.field.cursor, int(strlen("/bbopt 119")));
    // Going up stops at the oldest entry instead of wrapping round. The lines from 119 down to 21
    // are the 99 kept, and the draft takes the remaining entry.
    for (int i = 0; i < 200; i++) con_line_key(kUp);
    EXPECT_EQ(g_console.position, kConHistoryEntries - 1);
    EXPECT_STREQ(g_console.input, "/bbopt 21");  // 99 earlier lines kept
    // Going down past the newest line brings back the unfinished draft, which browsing must not
    // lose.
    for (int i = 0; i < 200; i++) con_line_key(kDown);
    EXPECT_STREQ(g_console.input, "draft");
    for (int i = 0; i < 1000; i++) con_line_key(kPgUp);
    EXPECT_EQ(g_console.scroll, kConScrollMax);
    for (int i = 0; i < 1000; i++) con_line_key(kPgDn);
    EXPECT_EQ(g_console.scroll, 0);
}

TEST_F(Console, KeyframesStaySortedAndDeleteAroundTheTick) {
    auto ticks = [] {
        std::vector<int> t;
        for (int i = 0; i < g_camera_path.count; i++)
            t.push_back(vorn_array_items<CameraKeyframe>(&g_camera_path)[i].tick);
        return t;
    };
    // Added out of order and with tick 200 twice: each key is put in its sorted place, and an
    // equal tick adds a second key instead of replacing the first.
    for (int t : {200, 100, 200, 150}) {
        g_race.tick = t;
        con_keyframe_add();
    }
    EXPECT_EQ(ticks(), (std::vector<int>{100, 150, 200, 200}));
    // A yaw of half a turn with no pitch. A quaternion holds half the angle, so the y part is sin
    // 90° = 1 and the last part cos 90° = 0.
    g_view_cameras.free_yaw = float(M_PI), g_view_cameras.free_pitch = 0;
    g_race.tick = 300;
    con_exec("/addkey");
    const CameraKeyframe& k = vorn_array_items<CameraKeyframe>(&g_camera_path)[4];
    EXPECT_NEAR(k.rotation[1], 1, 1e-6);
    EXPECT_NEAR(k.rotation[3], 0, 1e-6);

    struct Case {
        int tick;
        std::vector<int> left;
    };
    // With keys at 100 and 200, ticks 150 and 250 both lose the key at 200, and tick 50 loses the
    // one at 100. The last case starts with the key at 100 alone and must end empty.
    const Case cases[] = {{150, {100}}, {250, {100}}, {50, {200}}, {0, {}}};
    for (const Case& c : cases) {
        // Only the count is reset; the array's storage is reused and freed in TearDown().
        g_camera_path.count = 0;
        for (int t : {100, 200}) {
            g_race.tick = t;
            con_keyframe_add();
        }
        g_race.tick = c.tick;
        if (c.tick == 0) g_camera_path.count = 1;
        con_exec("/rmkey");
        EXPECT_EQ(ticks(), c.left) << c.tick;
    }
    con_exec("/listkeys");
    con_exec("/clearkeys");
    EXPECT_EQ(g_camera_path.count, 0);
}

TEST_F(Console, SetupFilesStayInTheirFolder) {
    snprintf(g_settings.name_text, sizeof g_settings.name_text, "Rider");
    // The blanks after the name are not part of it: the file is read back below as mine.txt.
    EXPECT_EQ(con_exec("/writesetup mine.txt  "), 1);
    EXPECT_EQ(last_message(), "Setup written");
    const std::string text = read_file(home("setups/mine.txt"));
    EXPECT_EQ(text, cfg_setup_text());
    for (const char* bad : {"/writesetup ../../x", "/writesetup /etc/x", "/readsetup ../config", "/writesetup .x"}) {
        con_exec(bad);
        EXPECT_EQ(last_message(), "Filename may only contain alphanumeric characters, '_' or '.'") << bad;
    }
    // A folder where the file would be: no success claimed.
    xdg.write("Skarvo/setups/dir/keep", "");
    // A folder can't be opened for writing, so the command has to report the error.
    con_exec("/writesetup dir");
    EXPECT_EQ(last_message(), "Error writing setup");

    view_bike();
    g_settings.stability.value = 0;
    // Lines without a known key are passed over and a carriage return before the line end does no
    // harm, so stability goes from 0 to 3.
    xdg.write("Skarvo/setups/other", "junk line\r\nstability=3\r\nunknown=1\n");
    con_exec("/readsetup other");
    EXPECT_EQ(last_message(), "Setup updated");
    EXPECT_EQ(g_settings.stability.value, 3);
    // One read gives one notice that the rider's information changed and one call to apply the
    // settings to the viewed bike, however many lines the file has.
    EXPECT_EQ(g_info_changed, 1);
    EXPECT_EQ(g_applied, 1);
}

TEST_F(Console, SendFileOffersAnOutgoingFile) {
    xdg.write("Skarvo/outgoing/track_1.zip", "bytes");
    con_exec("/sendfile track_1.zip");
    EXPECT_EQ(last_message(), "Sending file");
    // Offline the notice comes first and "Sending file" still follows, so the notice is the last
    // message but one.
    EXPECT_STREQ(util_visible_message(g_messages.visible - 2), "Not connected to server");
    EXPECT_TRUE(g_sent.empty());  // offline nothing is offered
    EXPECT_FALSE(g_sending);
    g_online = true;
    con_exec("/sendfile track_1.zip");
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].kind, kNetMsgSendFile);
    EXPECT_EQ(g_sent[0].bytes, "sendfile");
    EXPECT_EQ(g_final, "namefile track_1.zip");
    EXPECT_EQ(last_message(), "Sending file");
    con_exec("/sendfile track_1.zip");  // a second offer replaces the first
    // The stop hook returned 1 for the offer still under way, which brings up this message before
    // the new offer's own.
    EXPECT_STREQ(util_visible_message(g_messages.visible - 2), "Stopping previous transfer");
    EXPECT_EQ(g_sent.size(), 2u);
    con_exec(("/sendfile " + std::string(1100, 'a')).c_str());
    EXPECT_EQ(last_message(), "Filename too long");
    // Writing a file inside it creates the folder sub, whose name is valid but which can't be sent
    // as a file.
    xdg.write("Skarvo/outgoing/sub/f", "");
    con_exec("/sendfile sub");
    EXPECT_EQ(last_message(), "Can't open file");
    // The file is looked for even when offline, so a missing one is reported as such, and the
    // count of offers stays at 2.
    g_online = false;
    con_exec("/sendfile missing");
    EXPECT_EQ(last_message(), "Can't open file");
    EXPECT_EQ(g_sent.size(), 2u);
}

TEST_F(Console, SaveTrackInfoWritesTheTrackFile) {
    char folder[] = "hills", name[] = "Green Hills";
    g_race.track_folder = folder;
    g_race.track_name = name;
    g_race.first_lap_count = 12, g_race.normal_lap_count = 10, g_race.start_gate_count = 20;
    // Gives bytes from 0 to 247, none of them wrapping. The first two, 00 and 0d, show that small
    // values keep their leading zero in the hash text.
    for (int i = 0; i < 20; i++) g_race.track_hash[i] = uint8_t(i * 13);
    con_exec("/savetrackinfo");
    // The globals point at this test's local arrays, so they are cleared before the checks.
    g_race.track_folder = g_race.track_name = nullptr;
    EXPECT_EQ(last_message(), "Track info saved to hills.trackinfo");
    EXPECT_EQ(read_file(home("hills.trackinfo")),
              "dir=hills\nlongname=Green Hills\nfirstlap=12\nnormallap=10\ngatecount=20\n"
              "hash=000d1a2734414e5b6875828f9ca9b6c3d0ddeaf7\n");
}

TEST(ConsoleNames, OneRuleForFileNames) {
    struct Case {
        const char* name;
        int ok;
    };
    // A name needs at least one character, may not begin with a dot, and may hold only ASCII
    // letters, digits, '_' and '.'. That shuts out both kinds of slash, blanks, control characters
    // and UTF-8 letters.
    const Case cases[] = {{"a.txt", 1}, {"A_9.qvdemo", 1}, {"", 0}, {".", 0}, {"..", 0}, {".hidden", 0},
                          {"a/b", 0}, {"a\\b", 0}, {"a b", 0}, {"x\x1b[1m", 0}, {"\xc3\xa9", 0}};
    for (const Case& c : cases) EXPECT_EQ(con_file_name_ok(c.name, 64), c.ok) << c.name;
    // The size includes the terminating zero, so 64 leaves room for 63 characters and a name of 64
    // is refused.
    EXPECT_EQ(con_file_name_ok(std::string(63, 'a').c_str(), 64), 1);
    EXPECT_EQ(con_file_name_ok(std::string(64, 'a').c_str(), 64), 0);
}

}  // namespace
