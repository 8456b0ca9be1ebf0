// The console line: bytes split into lines at line feeds, each line typed key
// by key into the input field and entered, with a viewed bike and a
// connection that checks what is queued: a chat message stays within its
// bound, and the history,
// scroll, the field of view and the camera aim stay in their ranges.
#include "bike/bike.h"
#include "engine/menu_keys.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/settings.h"
#include "engine/vfs_index.h"
#include "race/camera_path.h"
#include "race/views.h"
#include "race/play_state.h"
#include "ui/console.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

std::filesystem::path g_root;
double g_clock = 0;

void remove_root() {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    std::random_device rd;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    g_root = base / ("skarvo-fuzz-con-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(g_root / "home" / "Skarvo" / "outgoing");
    std::filesystem::create_directories(g_root / "data");
    std::atexit(remove_root);
    setenv("XDG_DATA_HOME", (g_root / "home").c_str(), 1);
    setenv("QV_HOME", (g_root / "data").c_str(), 1);
    vfs_reset_for_tests();
    settings_reset_defaults();
    util_set_message_clock([] { return g_clock; });
    g_menu_keys.enter = '\r';
    g_menu_keys.up = 0x101, g_menu_keys.down = 0x102, g_menu_keys.page_up = 0x103, g_menu_keys.page_down = 0x104;
    g_menu_keys.cursor_left = 0x105, g_menu_keys.cursor_right = 0x106;
    g_con_hooks.connected = [] { return 1; };
    g_con_hooks.queue_reliable = [](int kind, const void*, int size) {
        if (size < 0 || size > kConChatPayload || (kind != kNetMsgChat && kind != kNetMsgSendFile)) __builtin_trap();
        return 1;
    };
    // A file offered names a regular file inside "outgoing", and is announced as such.
    g_con_hooks.send_file = [](const char* at_name, const char* announce, const char* final_text) {
        const char* prefix = "@outgoing/";
        if (std::strncmp(at_name, prefix, std::strlen(prefix)) != 0 ||
            !con_file_name_ok(at_name + std::strlen(prefix), kConNameBytes) || std::strcmp(announce, "sendfile") != 0 ||
            std::strncmp(final_text, "namefile ", 9) != 0 || std::strcmp(final_text + 9, at_name + std::strlen(prefix)) != 0)
            __builtin_trap();
        return 0;
    };
    con_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    set_up();
    static std::unique_ptr<Bike> bike = std::make_unique<Bike>();
    bike->model.bike_class = size && (data[0] & 1) ? "450f" : "125";
    g_race.bikes[0] = bike.get();
    g_viewed_slot = size && (data[0] & 2) ? 0 : kRiderSlots;
    for (size_t i = 0; i < size; i++) {
        const uint8_t c = data[i];
        g_clock += 0.75;
        if (c == '\n') {
            con_line_key('\r');
        } else if (c >= 0xf8) {
            con_line_key(0x101 + (c - 0xf8) % 6);  // the arrows, the page keys, the cursor keys
        } else {
            con_line_key(c);
        }
    }
    con_line_key('\r');
    const ConsoleState& s = g_console;
    if (s.count < 1 || s.count > kConHistoryEntries || s.position < 0 || s.position >= s.count) __builtin_trap();
    if (s.scroll < 0 || s.scroll > kConScrollMax) __builtin_trap();
    if (int(strlen(s.input)) > kConLineBytes - 1) __builtin_trap();
    if (!std::isfinite(g_settings.fov.value) || g_settings.fov.value < 10 || g_settings.fov.value > 170) __builtin_trap();
    if (!std::isfinite(g_view_cameras.free_yaw) || !std::isfinite(g_view_cameras.free_pitch)) __builtin_trap();
    if (g_camera_path.count > 4096) g_camera_path.count = 0;  // bounded between inputs
    return 0;
}
