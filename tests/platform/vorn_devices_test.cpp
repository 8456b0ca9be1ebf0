/*
 * Tests how input devices are named, numbered, opened, read and polled, and how aliases lead to
 * them. A FakeDevice registers itself on a headless window and counts the callbacks it receives,
 * so a test can compare what was asked through axis handles, key codes and event fetches with what
 * reached the device. The window's device list holds pointers to records the tests own, so tests
 * that add devices close the list before those records go away. The later tests use the devices
 * and aliases a window brings by itself, which depend on the options in force when it opens.
 */
#include "platform/vorn_devices.h"

#include "platform/vorn_events.h"
#include "platform/vorn_keys.h"
#include "platform/vorn_options.h"
#include "platform/vorn_window_headless.h"

#include "support/fake_system.h"
#include "support/headless_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A device that counts what the toolkit asks of it.
struct FakeDevice {
    // The window's list points at this member and dev.user points back at the whole object, so a
    // FakeDevice must stay at one address once it is built.
    VornDevice dev{};
    int opens = 0, closes = 0, enables = 0, polls = 0, destroys = 0;
    int refuse_open = 0;
    std::vector<uint32_t> pending_buttons;  // pushed (down) at the next poll

    // The callbacks are lambdas without captures, as plain function pointers require, so they find
    // their counters through the user field.
    static FakeDevice* of(VornDevice* d) { return static_cast<FakeDevice*>(d->user); }

    FakeDevice(VornWindow* w, const char* name, int axes, int buttons) {
        dev.name = name;
        // The id is asked for before the device is added; afterwards its own id would count as
        // taken and the next one would come back.
        dev.id = vorn_device_id(w, name);
        dev.axis_count = axes;
        dev.button_count = buttons;
        dev.user = this;
        dev.enable_buttons = [](VornDevice* d) { return ++of(d)->enables, 1; };
        // A refused open is counted as well, so opens tells how often the device was asked, not
        // how often it opened.
        dev.open = [](VornDevice* d) { return ++of(d)->opens, of(d)->refuse_open ? 0 : 1; };
        dev.close = [](VornDevice* d) { ++of(d)->closes; };
        // The value carries the index, so a read shows which axis it reached: axis 1 gives 1001.
        dev.read_axis = [](VornDevice*, int32_t index) { return int32_t(1000 + index); };
        dev.poll = [](VornDevice* d) {
            FakeDevice* f = of(d);
            f->polls++;
            // A button's event code is the device id plus the button index. The list is cleared
            // afterwards, so each entry is reported by one poll.
            for (uint32_t b : f->pending_buttons) vorn_event_push_now(d->window, d->id + b, 1);
            f->pending_buttons.clear();
        };
        dev.destroy = [](VornDevice* d) { ++of(d)->destroys; };  // the test owns the record
        vorn_device_add(w, &dev);
    }
};

struct Devices : ::testing::Test {
    // Key state and aliases are not tied to one window, so they are reset before and after each
    // test to keep the tests independent of their order.
    void SetUp() override { vorn_keys_reset_for_tests(); }
    void TearDown() override { vorn_keys_reset_for_tests(); }
};

TEST_F(Devices, IdsHashTheNameAndSkipTakenOnes) {
    HeadlessWindow w;
    // (even bytes + 256 x odd bytes) masked to 15 bits, in bits 16..30.
    struct Case {
        const char* name;
        uint32_t id;
    } cases[] = {
        {"ab", 0x62610000u},                  // 'a' + 256 * 'b'
        {"\xff\xff\xff", 0x7efe0000u},        // -2 + 256 * -1: negative sums never reach bit 31
        {"", 0x10000u},                       // hash 0 is no id: the next one
        {"Joystick1", (uint32_t((('J' + 'y' + 't' + 'c' + '1') + 256 * ('o' + 's' + 'i' + 'k')) & 0x7fff)) << 16},
        {"\xff", 0x7fff0000u},
    };
    // Bytes count as signed. For three 0xff bytes the sum is -2 - 256 = -258, which masked with
    // 0x7fff is 0x7efe. Asking for an id reserves nothing, so the cases do not affect each other.
    for (const Case& c : cases) EXPECT_EQ(vorn_device_id(w, c.name), c.id) << c.name;
    FakeDevice a(w, "ab", 0, 0);
    EXPECT_EQ(a.dev.id, 0x62610000u);
    EXPECT_EQ(vorn_device_id(w, "ab"), 0x62620000u);  // taken: the next candidate
    FakeDevice top(w, "\xff", 0, 0);
    EXPECT_EQ(vorn_device_id(w, "\xff"), 0x10000u);  // wraps past 0, never into bit 31
    EXPECT_EQ(vorn_device_list_head(w), &top.dev);  // newest first, ahead of the cursor
    // The fake devices are declared after w and so are destroyed before it. The list has to let go
    // of them while they still exist.
    vorn_devices_close(w);
}

TEST_F(Devices, NamesDropBlanksAndDotsTakeSuffixesAndParseBack) {
    HeadlessWindow w;
    // The lengths sit around the limit of 63 characters: 70 is cut to 63, and 61 plus the two of
    // "#2" is 63 again.
    const std::string x70(70, 'x'), x63(63, 'x'), x61(61, 'x');
    struct Case {
        std::string instance, expected;
    } cases[] = {
        {"Joystick 1", "Joystick1"},
        {"Joystick 1", "Joystick1#2"},  // each one stays on the list for the next
        {"Joy.stick 1", "Joystick1#3"},
        {"a.b c\td\n", "abcd"},
        {x70, x63},
        {x70, x61 + "#2"},  // the base gives way to the suffix
        {" . ", "Device"},
    };
    std::vector<std::unique_ptr<FakeDevice>> made;
    std::vector<std::unique_ptr<char[]>> names;
    for (const Case& c : cases) {
        // FakeDevice keeps the name pointer without copying the text, so each buffer has to live
        // until the devices are closed.
        names.emplace_back(new char[VORN_DEVICE_NAME_MAX + 1]);
        char* name = names.back().get();
        vorn_device_name_make(w, c.instance.c_str(), name);
        EXPECT_EQ(std::string(name), c.expected) << c.instance;
        // Registering the device is what makes its name taken, so the second "Joystick 1" becomes
        // "Joystick1#2".
        made.push_back(std::make_unique<FakeDevice>(w, name, 1, 1));
        // Both spellings must lead to the same device, also when the name itself holds a "#" and a
        // digit.
        for (std::string form : {std::string(name) + " axis 0", std::string(name) + ".axis[0]"}) {
            VornAxis* a = vorn_axis_open(w, form.c_str());
            ASSERT_NE(a, nullptr) << form;
            EXPECT_EQ(a->device, &made.back()->dev) << form;
            vorn_axis_close(a);
        }
        uint32_t code = 0;
        EXPECT_EQ(vorn_key_code(w, &code, (std::string(name) + " button 0").c_str()), 1) << name;
        EXPECT_EQ(code, made.back()->dev.id);
    }
    vorn_devices_close(w);
}

TEST_F(Devices, AxisOpensOnceAndClosesWithTheLastHandle) {
    HeadlessWindow w;
    FakeDevice f(w, "Joystick1", 2, 0);
    VornAxis* a = vorn_axis_open(w, "Joystick1.axis[1]");
    VornAxis* b = vorn_axis_open(w, "Joystick1 axis 1");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The second handle shares the open device: the open callback ran once while open_count went
    // to 2. The close callback waits until that count is back at 0.
    EXPECT_EQ(f.opens, 1);
    EXPECT_EQ(f.dev.open_count, 2);
    EXPECT_EQ(vorn_axis_read(a), 1001);
    vorn_axis_close(a);
    EXPECT_EQ(f.closes, 0);
    vorn_axis_close(b);
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(f.dev.open_count, 0);

    EXPECT_EQ(vorn_axis_open(w, "Joystick1.axis[2]"), nullptr);  // only two axes
    EXPECT_EQ(vorn_axis_open(w, "Joystick1.axis[-1]"), nullptr);
    EXPECT_EQ(vorn_axis_open(w, "joystick1.axis[0]"), nullptr);  // device names are exact
    EXPECT_EQ(vorn_axis_open(w, "Joystick1"), nullptr);
    f.refuse_open = 1;
    EXPECT_EQ(vorn_axis_open(w, "Joystick1.axis[0]"), nullptr);
    // A refused open must leave the count at 0, or the next open would take the device for open
    // already.
    EXPECT_EQ(f.dev.open_count, 0);

    f.refuse_open = 0;
    VornAxis* left_open = vorn_axis_open(w, "Joystick1.axis[0]");
    ASSERT_NE(left_open, nullptr);
    vorn_devices_close(w);  // closes open devices before destroying them
    // The first close came with handle b above, the second from closing the list while left_open
    // was still in use.
    EXPECT_EQ(f.closes, 2);
    EXPECT_EQ(f.destroys, 1);
    EXPECT_EQ(vorn_device_list_head(w), nullptr);
    delete left_open;  // its device is gone; the handle is only memory now
}

TEST_F(Devices, CursorAxesFollowThePointerThroughTheirAliases) {
    HeadlessWindow w;
    VornAxis* x = vorn_axis_open(w, "cursor-x");
    VornAxis* y = vorn_axis_open(w, "cursor-y");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    vorn_headless_set_cursor(w, 123, 45);
    EXPECT_EQ(vorn_axis_read(x), 123);
    EXPECT_EQ(vorn_axis_read(y), 45);
    EXPECT_EQ(vorn_axis_open(w, "cursor.axis[2]"), nullptr);
    vorn_axis_close(x);
    vorn_axis_close(y);
    // The cursor gives the controls menu no absolute axes to list.
    ASSERT_NE(vorn_axis_names(w), nullptr);
    // The list ends with a null entry, so an empty one is a valid pointer to a null, not a null
    // pointer.
    EXPECT_EQ(vorn_axis_names(w)[0], nullptr);
}

TEST_F(Devices, AxisNamesAreInternedOnce) {
    HeadlessWindow w;
    EXPECT_EQ(vorn_axis_names_add(w, "Joystick1 axis 0"), 1);
    EXPECT_EQ(vorn_axis_names_add(w, "Joystick1 axis 1"), 1);
    EXPECT_EQ(vorn_axis_names_add(w, "Joystick1 axis 0"), 1);
    const char* const* names = vorn_axis_names(w);
    // This compares addresses, not text, and so proves that the list holds the interned string
    // itself.
    EXPECT_EQ(names[0], vorn_intern("Joystick1 axis 0"));
    EXPECT_STREQ(names[1], "Joystick1 axis 1");
    // Adding a name that is already listed reports success but adds no third entry.
    EXPECT_EQ(names[2], nullptr);
}

TEST_F(Devices, ButtonNamesBothFormsAndPollingOnceBound) {
    FakeSystem clock(5000);
    HeadlessWindow w;
    FakeDevice f(w, "Joystick1", 2, 12);
    uint32_t a = 0, b = 0, c = 0;
    EXPECT_EQ(f.polls, 0);
    ASSERT_EQ(vorn_key_code(w, &a, "Joystick1.key[3]"), 1);
    ASSERT_EQ(vorn_key_code(w, &b, "Joystick1 button 3"), 1);
    EXPECT_EQ(a, f.dev.id + 3);
    EXPECT_EQ(a, b);
    // Each successful lookup of a button name calls enable_buttons, so the two spellings make two
    // calls.
    EXPECT_EQ(f.enables, 2);
    EXPECT_EQ(f.dev.button_events, 1);
    EXPECT_STREQ(vorn_key_name(w, a), "Joystick1 button 3");
    EXPECT_EQ(vorn_key_code(w, &c, "Joystick1.key[256]"), 0);
    EXPECT_EQ(vorn_key_code(w, &c, "Joystick1 button 256"), 0);
    EXPECT_EQ(vorn_key_code(w, &c, "Joystick1.key[12]"), 0);  // only 12 buttons
    EXPECT_EQ(vorn_key_code(w, &c, "Joystick2.key[0]"), 0);

    // Bound now: a fetch that finds nothing queued polls it.
    f.pending_buttons = {0};
    uint32_t code = 0;
    int down = -1;
    ASSERT_EQ(vorn_event_next(w, &code, &down), 1);
    EXPECT_EQ(code, f.dev.id);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(f.polls, 1);
    EXPECT_EQ(vorn_event_next(w, &code, &down), 0);
    vorn_devices_close(w);
}

// The toolkit options for the windows a test opens.
struct Options {
    explicit Options(const char* text) {
        setenv("VORN_OPTIONS", text, 1);
        vorn_options_reset_for_tests();
    }
    ~Options() {
        unsetenv("VORN_OPTIONS");
        vorn_options_reset_for_tests();
    }
};

TEST_F(Devices, RollCallAliasesFollowTheDinputOption) {
    {
        Options off("[dinput:off]");
        HeadlessWindow w;
        // A name that is no alias comes back unchanged.
        EXPECT_STREQ(vorn_alias_resolve("joystick-a-x"), "joystick-a-x");
        EXPECT_EQ(vorn_axis_open(w, "joystick-a-x"), nullptr);
        EXPECT_EQ(vorn_di_roll_call(w), 0);
    }
    HeadlessWindow w;  // on by default: the aliases exist even with no stick attached
    EXPECT_STREQ(vorn_alias_resolve("joystick-a-x"), "Joystick1.axis[0]");
    // Alias buttons count from 1 and key indexes from 0, so button 2 is key[1].
    EXPECT_STREQ(vorn_alias_resolve("joystick-b-2"), "Joystick2.key[1]");
    EXPECT_STREQ(vorn_alias_resolve("mouse-left"), "Mouse.key[0]");
    EXPECT_EQ(vorn_axis_open(w, "joystick-a-x"), nullptr);
    EXPECT_EQ(vorn_axis_open(w, "mouse-x"), nullptr);  // "dinputsticksonly" is on: no Mouse
}

TEST_F(Devices, RelativeMouseReadsItsMotionThenZero) {
    Options all("[dinputsticksonly:off]");
    HeadlessWindow w;
    VornAxis* x = vorn_axis_open(w, "mouse-x");
    VornAxis* y = vorn_axis_open(w, "mouse-y");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(vorn_axis_read(x), 0);
    vorn_headless_mouse_motion(w, 5, -3);
    vorn_headless_mouse_motion(w, 7, 1);
    // Motion adds up between reads: 5 + 7 = 12 for x and -3 + 1 = -2 for y. Reading x clears x
    // alone.
    EXPECT_EQ(vorn_axis_read(x), 12);
    EXPECT_EQ(vorn_axis_read(x), 0);
    EXPECT_EQ(vorn_axis_read(y), -2);  // each axis keeps its own motion until read
    EXPECT_EQ(vorn_axis_read(y), 0);
    vorn_headless_mouse_motion(w, 1 << 30, 0);
    vorn_headless_mouse_motion(w, 1 << 30, 0);  // held, never wrapping negative
    // The sum would be 2147483648, one more than int32_t can hold, so the value stays at 1 << 30.
    EXPECT_EQ(vorn_axis_read(x), 1 << 30);
    EXPECT_EQ(vorn_axis_names(w)[0], nullptr);  // relative axes are not listed
    uint32_t code = 0;
    EXPECT_EQ(vorn_key_code(w, &code, "mouse-middle"), 1);
    // In w the name Mouse is taken, so asking there would give the next candidate. A null window
    // gives the plain id, and the middle button is index 2.
    EXPECT_EQ(code, vorn_device_id(nullptr, "Mouse") + 2);
    vorn_axis_close(x);
    vorn_axis_close(y);
}

}  // namespace
