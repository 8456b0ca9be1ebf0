/*
 * Checks where a fatal message goes: to standard error when CI is set, or to a test's own system
 * if one is already in place.
 */
#include "platform/vorn_message_box.h"

#include "platform/vorn_error.h"
#include "platform/vorn_time.h"

#include "support/fake_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Under CI nobody can press OK: the box must go to standard error at once.
TEST(MessageBox, UnderCiTheBoxGoesToStandardError) {
    setenv("CI", "true", 1);
    vorn_message_box_install();
    EXPECT_NE(vorn_system(), vorn_system_default());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vorn_fatal_box("Problem starting Skarvo", "Can't find game data\n"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Problem starting Skarvo: Can't find game data\n");
    // The installed system is global, so it is taken out again for later tests.
    vorn_system_set(nullptr);
}

TEST(MessageBox, LeavesAnInstalledTestSystemAlone) {
    FakeSystem sys;
    // sys is already in place, so this call must not replace it.
    vorn_message_box_install();
    vorn_fatal_box("Error", "boom");
    ASSERT_EQ(sys.boxes.size(), 1u);
    EXPECT_EQ(sys.boxes[0].text, "boom");
}

}  // namespace
