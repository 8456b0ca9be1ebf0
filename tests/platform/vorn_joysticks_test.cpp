// Joysticks under SDL's real joystick back end, with virtual sticks in place of
// hardware: the roll call, the aliases, axes, bound buttons and plugging.
#include "platform/vorn_devices.h"

#include "platform/vorn_events.h"
#include "platform/vorn_keys.h"
#include "platform/vorn_log.h"

#include "support/fake_system.h"
#include "support/headless_window.h"
#include "support/temp_dir.h"
#include "support/virtual_pad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Joysticks : ::testing::Test {
    FakeSystem clock{5000};
    TempDir logs;
    void SetUp() override {
        vorn_keys_reset_for_tests();
        vorn_log_reset_for_tests();
        // The directive has to come before a test opens its window. The window logs the roll call,
        // and a first message that finds no directive turns logging off.
        vorn_log_directive((logs.path() + "log.txt").c_str());
    }
    void TearDown() override {
        vorn_log_reset_for_tests();
        vorn_keys_reset_for_tests();
    }
    std::string log() {
        // A lone form feed flushes the log and writes nothing, so the file can be read while it is
        // still open.
        vorn_log("\f");
        return logs.read("log.txt");
    }
    // Every event a fetch gives now, as (code, down).
    static std::vector<std::pair<uint32_t, int>> events(VornWindow* w) {
        // Takes events until the fetch gives 0, so the queue is empty afterwards and a second call
        // shows only what has changed since.
        std::vector<std::pair<uint32_t, int>> got;
        uint32_t code = 0;
        int down = 0;
        while (vorn_event_next(w, &code, &down)) got.push_back({code, down});
        return got;
    }
};

TEST_F(Joysticks, RollCallNamesSticksAndTheirAxes) {
    // The pads must exist before the window, because the roll call is made as the window opens.
    // They are numbered in the order they were made.
    VirtualPad a("Test Wheel", 3, 12), b("Test Pad", 2, 4);
    HeadlessWindow w;
    std::string text = log();
    for (const char* line : {"DirectInput roll call...\n", "Joystick 1 (Test Wheel)\n", "3 axes, 12 keys\n",
                             "Adding axis \"Joystick1 axis 2\"\n", "Joystick 2 (Test Pad)\n",
                             "End of DirectInput roll call\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    const char* const* names = vorn_axis_names(w);
    std::vector<std::string> listed;
    // The list ends with a null pointer and has no separate count.
    for (int i = 0; names[i]; i++) listed.push_back(names[i]);
    EXPECT_EQ(listed, (std::vector<std::string>{"Joystick1 axis 0", "Joystick1 axis 1", "Joystick1 axis 2",
                                                "Joystick2 axis 0", "Joystick2 axis 1"}));

    // The aliases reach both sticks; axes read +-32767 as they stand at the last pump.
    VornAxis* ax = vorn_axis_open(w, "joystick-a-x");
    VornAxis* by = vorn_axis_open(w, "joystick-b-y");
    // The dotted spelling with brackets opens the same axis as "Joystick1 axis 2".
    VornAxis* a2 = vorn_axis_open(w, "Joystick1.axis[2]");
    ASSERT_NE(ax, nullptr);
    ASSERT_NE(by, nullptr);
    ASSERT_NE(a2, nullptr);
    // The second pad has two axes, 0 and 1, so axis 2 is refused although the first pad has one.
    EXPECT_EQ(vorn_axis_open(w, "Joystick2 axis 2"), nullptr);
    a.axis(0, -32768);
    b.axis(1, 12345);
    a.axis(2, 32767);
    EXPECT_EQ(vorn_axis_read(ax), 0);  // not pumped yet
    vorn_pump_messages(w);
    // The pad was set to -32768. The lowest value is pulled in to -32767, so both directions have
    // the same reach.
    EXPECT_EQ(vorn_axis_read(ax), -32767);
    EXPECT_EQ(vorn_axis_read(by), 12345);
    EXPECT_EQ(vorn_axis_read(a2), 32767);
    vorn_axis_close(ax);
    vorn_axis_close(by);
    vorn_axis_close(a2);
}

TEST_F(Joysticks, BoundButtonsGiveDownThenUpAndPluggingKeepsTheName) {
    VirtualPad pad("Test Pad", 2, 4);
    HeadlessWindow w;
    uint32_t fire = 0, other = 0;
    // The alias counts buttons from 1 and the full name counts from 0, so "joystick-a-2" is button
    // 1. Codes follow the button number: button 3 is fire + 2, and button 0 is fire - 1.
    ASSERT_EQ(vorn_key_code(w, &fire, "joystick-a-2"), 1);
    ASSERT_EQ(vorn_key_code(w, &other, "Joystick1 button 3"), 1);
    EXPECT_EQ(other, fire + 2);
    EXPECT_STREQ(vorn_key_name(w, fire), "Joystick1 button 1");
    EXPECT_EQ(vorn_key_code(w, &other, "Joystick1 button 4"), 0);  // four buttons
    EXPECT_TRUE(events(w).empty());

    pad.button(1, true);
    EXPECT_EQ(events(w), (std::vector<std::pair<uint32_t, int>>{{fire, 1}}));
    EXPECT_TRUE(events(w).empty());  // held: nothing new
    pad.button(1, false);
    pad.button(0, true);
    // The pad let go of button 1 before it pressed button 0, yet button 0 comes first. Changes
    // found by the same fetch are given in button order, not in the order they were made.
    EXPECT_EQ(events(w), (std::vector<std::pair<uint32_t, int>>{{fire - 1, 1}, {fire, 0}}));

    // Pulled out with a button held: it comes up, and the axes read 0.
    VornAxis* x = vorn_axis_open(w, "joystick-a-x");
    ASSERT_NE(x, nullptr);
    pad.axis(0, 20000);
    vorn_pump_messages(w);
    EXPECT_EQ(vorn_axis_read(x), 20000);
    // Button 0 is still down from the step above, so the unplugging has to give its release, or
    // the game would see it held for ever.
    pad.unplug();
    EXPECT_EQ(events(w), (std::vector<std::pair<uint32_t, int>>{{fire - 1, 0}}));
    EXPECT_EQ(vorn_axis_read(x), 0);
    EXPECT_NE(log().find("Joystick1 unplugged\n"), std::string::npos);

    // Back in: the same device, name and handle work again; no second device.
    pad.plug();
    pad.axis(0, -1000);
    vorn_pump_messages(w);
    pad.axis(0, -1000);  // the fresh pad's state arrives with the next update
    vorn_pump_messages(w);
    // x was opened before the pad was pulled out and has not been opened again.
    EXPECT_EQ(vorn_axis_read(x), -1000);
    EXPECT_NE(log().find("Joystick1 plugged in again\n"), std::string::npos);
    // Two axes fill entries 0 and 1. A null at 2 shows that the returning pad did not add its axes
    // a second time.
    EXPECT_EQ(vorn_axis_names(w)[2], nullptr);
    pad.button(1, true);
    EXPECT_EQ(events(w), (std::vector<std::pair<uint32_t, int>>{{fire, 1}}));
    vorn_axis_close(x);
}

TEST_F(Joysticks, AStickPluggedInLaterIsAddedWithItsAxes) {
    HeadlessWindow w;
    // The alias has no stick to reach yet. The same call works below, once a pump has noticed the
    // new pad.
    EXPECT_EQ(vorn_axis_open(w, "joystick-a-x"), nullptr);
    VirtualPad pad("Late Pad", 2, 2);
    vorn_pump_messages(w);
    EXPECT_STREQ(vorn_axis_names(w)[0], "Joystick1 axis 0");
    VornAxis* x = vorn_axis_open(w, "joystick-a-x");
    ASSERT_NE(x, nullptr);
    pad.axis(0, 777);
    vorn_pump_messages(w);
    EXPECT_EQ(vorn_axis_read(x), 777);
    vorn_axis_close(x);
    EXPECT_NE(log().find("Joystick 1 (Late Pad)\n"), std::string::npos);
}

TEST_F(Joysticks, CountsStopWhereNamesReach) {
    // One axis and 44 buttons more than are kept, so both limits are met in one roll call.
    VirtualPad big("Big Wheel", 101, 300);
    HeadlessWindow w;
    std::string text = log();
    EXPECT_NE(text.find("Wow! This thing has a lot of axes!\nThe first ignored axis is called \"axis 100\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("Wow! This thing has a lot of buttons!\nThe first ignored button is called \"button 256\"\n"),
              std::string::npos);
    // The totals in the log are what was kept, not what the pad reported.
    EXPECT_NE(text.find("100 axes, 256 keys\n"), std::string::npos);
    VornAxis* last = vorn_axis_open(w, "Joystick1 axis 99");
    EXPECT_NE(last, nullptr);
    vorn_axis_close(last);
    EXPECT_EQ(vorn_axis_open(w, "Joystick1 axis 100"), nullptr);
    uint32_t code = 0, first = 0;
    ASSERT_EQ(vorn_key_code(w, &first, "Joystick1 button 0"), 1);
    ASSERT_EQ(vorn_key_code(w, &code, "Joystick1 button 255"), 1);
    EXPECT_EQ(code, first + 255);  // still within the device's id
    // Button 0 has zeros in its low 16 bits and the device's id above them. Adding 255 stays in
    // the low bits, so masking them off gives button 0's code back.
    EXPECT_EQ(code & 0xffff0000u, first);
}

}  // namespace
