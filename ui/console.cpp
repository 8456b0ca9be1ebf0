/*
 * Runs the console screen: it edits a line, keeps a history, draws the message page and carries
 * out what is typed. con_line_key hands a finished line to con_exec, which sends plain text to
 * chat and looks up slash commands in kCommands. The handler's result travels back the same way: 1
 * moves the line into the history, 0 leaves it in the input for another try. Editing state lives
 * in g_console, and the online client and HUD are reached only through g_con_hooks. con_install
 * fills those hooks and registers the screen.
 */
#include "ui/console.h"

#include "bike/bike.h"
#include "bike/engine_sound.h"
#include "bike/sound_config.h"
#include "engine/font.h"
#include "engine/menu_keys.h"
#include "engine/message_log.h"
#include "engine/path.h"
#include "engine/race_state.h"
#include "engine/scan.h"
#include "engine/settings.h"
#include "engine/vfs.h"
#include "race/camera_path.h"
#include "race/views.h"
#include "race/cmdline.h"
#include "race/demo.h"
#include "race/frame_timing.h"
#include "race/net_client.h"
#include "race/net_riders.h"
#include "race/play_state.h"
#include "race/race_world.h"
#include "ui/cfg_setup.h"
#include "ui/hud_info.h"
#include "ui/menu.h"

#include <algorithm>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// field.text stays null until con_reset has run; the key handler and the drawing code test it to
// set the console up on first use.
ConsoleState g_console;
// A global, so the hooks start out null. Code that calls one tests it first.
ConsoleHooks g_con_hooks;

namespace {

constexpr const char kNameRule[] = "Filename may only contain alphanumeric characters, '_' or '.'";
constexpr const char kDemoSuffix[] = ".qvdemo";
// 1016 characters, the 7 of ".qvdemo" and the NUL make exactly kConNameBytes (1024).
constexpr int kDemoNameLongest = 1016;
// "@setups/" takes 8 bytes, so 8 + 1015 + the NUL is again 1024.
constexpr int kSetupNameLongest = 1015;
constexpr float kPi = 3.14159265358979f;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Returns a narrower view of the same text without copying, so the result is valid only as long as
// the caller's string.
std::string_view skip_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_trailing_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

void print_toggle(const char* what, int on) { util_printf_message("%.60s %s", what, on ? "ON" : "OFF"); }

// The viewed slot's bike, or NULL.
Bike* viewed_bike() {
    // The slot is tested before it is used as an index, so callers may have any value in
    // g_viewed_slot.
    if (g_viewed_slot < 0 || g_viewed_slot >= kRiderSlots) return nullptr;
    return g_race.bikes[g_viewed_slot];
}

bool connected() { return g_con_hooks.connected && g_con_hooks.connected(); }

// Chat: the guard, then the line as it stands to the server.
int chat(const char* line) {
    const double now = util_message_clock();
    // The limit itself is still refused: after an attempt at 10.0 s, one at 12.0 s fails and one
    // at 12.1 s passes. A refused attempt does not move last_chat, so repeating it does not
    // lengthen the wait.
    if (g_console.chatted && now <= g_console.last_chat + kConChatGuard) {
        util_print_message("No one likes a spammer");
        return 0;
    }
    // Stamped before the connection test, so an attempt made offline also starts the guard.
    g_console.chatted = true;
    g_console.last_chat = now;
    if (!connected()) {
        util_print_message("Not connected to server");
        return 1;
    }
    // A longer line is cut to the payload limit; the length goes along separately and the NUL is
    // not counted.
    const size_t n = std::min(strlen(line), size_t(kConChatPayload));
    if (g_con_hooks.queue_reliable) g_con_hooks.queue_reliable(kNetMsgChat, line, int(n));
    return 1;
}

// ---- The commands ----
// Each gets the text just after its word (arguments, blanks first).

int cmd_savetrackinfo(std::string_view) {
    const char* folder = g_race.track_folder;
    // The folder name becomes part of a file name, so an unsuitable one ends the command here,
    // before anything is opened.
    if (!folder || !path_name_is_safe(folder)) return 1;
    const std::string name = std::string("@") + folder + ".trackinfo";
    VfsFile* f = vfs_fopen_replace(name.c_str());
    if (!f) {
        util_printf_message("Can't write %s.trackinfo", folder);
        return 1;
    }
    const char* longname = g_race.track_name && g_race.track_name[0] ? g_race.track_name : folder;
    // "hash=" is left open on purpose: the loop below adds two hex digits per byte (10 becomes
    // "0a") and the newline closes the line.
    vfs_printf(f, "dir=%s\nlongname=%s\nfirstlap=%d\nnormallap=%d\ngatecount=%d\nhash=", folder, longname,
               g_race.first_lap_count, g_race.normal_lap_count, g_race.start_gate_count);
    for (uint8_t b : g_race.track_hash) vfs_printf(f, "%02x", b);
    vfs_putc(f, '\n');
    // Success is reported only from the result of the close, not after the last write.
    if (vfs_fclose_replace(f))
        util_printf_message("Track info saved to %s.trackinfo", folder);
    else
        util_printf_message("Can't write %s.trackinfo", folder);
    return 1;
}

int cmd_renderstats(std::string_view) {
    g_cmdline.draw_render_stats = 1;
    if (g_con_hooks.render_stats_reset) g_con_hooks.render_stats_reset();
    return 1;
}

int cmd_togglespy(std::string_view) {
    g_settings.spy = !g_settings.spy;
    print_toggle("Spy mode", g_settings.spy);
    return 1;
}

int cmd_bbopt(std::string_view args) {
    int n = 0;
    // Without a number the setting is left alone and the message just reports it, so a bare
    // "bbopt" works as a query.
    if (scan_text(args, "%d", &n) == 1) g_settings.billboard_optimize_lookahead = n;
    util_printf_message("Billboard optimization window is now %d", g_settings.billboard_optimize_lookahead);
    return 1;
}

int cmd_pipe(std::string_view args) {
    Bike* b = viewed_bike();
    // The 0 keeps the line in the input, so it can be entered again once a bike is in view.
    if (!b) return 0;
    const char* cls = b->model.bike_class ? b->model.bike_class : "";
    const bool four = !strcmp(cls, "250f") || !strcmp(cls, "450f");
    // The defaults depend on the class, and the scan count is not checked: arguments left out keep
    // the values set here. On a "250f", "pipe 6" means length 6 with spread 0.918 and gain -0.85.
    float a = four ? 5.0f : 1.75f, s = four ? 0.9182071685791016f : 0.3f, g = four ? -0.85f : -0.75f;
    int first = 0, last = 15;
    scan_text(args, "%f %f %f %d %d", &a, &s, &g, &first, &last);
    if (!std::isfinite(a) || !std::isfinite(s) || !std::isfinite(g)) {
        util_print_message("Usage: pipe <length> <spread> <gain> <first> <last>");
        return 1;
    }
    if (EngineSound* es = engsnd_slot(g_viewed_slot)) engsnd_set_pipe(&es->config, a, s, g, first, last);
    util_print_message("Pipe updated");
    return 1;
}

int cmd_namedemo(std::string_view args) {
    if (g_time_trial || !demo_recording()) {
        util_print_message("Not currently recording a demo");
        return 1;
    }
    args = skip_blanks(args);
    // Only the first word is the name; text after a blank is ignored.
    size_t n = 0;
    while (n < args.size() && !is_blank(args[n])) n++;
    std::string name(args.substr(0, n));
    if (name.size() > size_t(kDemoNameLongest)) {
        util_print_message("Name too long");
        return 1;
    }
    const size_t sl = strlen(kDemoSuffix);
    // "lap1" becomes "lap1.qvdemo" and "lap1.qvdemo" stays as it is. With no argument the name is
    // the bare suffix, which the check below refuses for its leading dot.
    if (name.size() < sl || name.compare(name.size() - sl, sl, kDemoSuffix) != 0) name += kDemoSuffix;
    if (!con_file_name_ok(name.c_str(), kConNameBytes) || !demo_set_save_name(name.c_str())) {
        util_print_message(kNameRule);
        return 1;
    }
    util_print_message("Demo name updated");
    return 1;
}

int cmd_camangle(std::string_view args) {
    if (!viewed_bike()) return 0;
    float yaw = 0, pitch = 0;
    if (scan_text(args, "%f %f", &yaw, &pitch) != 2 || !std::isfinite(yaw) || !std::isfinite(pitch)) {
        util_print_message("Usage: camangle <yaw> <pitch>");
        return 1;
    }
    // The turning speeds are cleared too, or the camera would drift away from the angles set here.
    g_view_cameras.free_yaw_speed = g_view_cameras.free_pitch_speed = 0;
    g_view_cameras.free_yaw = yaw * kPi / 180;
    g_view_cameras.free_pitch = pitch * kPi / 180;
    util_print_message("Camera aimed");
    return 1;
}

int cmd_fov(std::string_view args) {
    float deg = 0;
    if (scan_text(args, "%f", &deg) != 1 || !std::isfinite(deg)) {
        util_print_message("Usage: fov <degrees>");
        return 1;
    }
    // Out-of-range angles are pulled in: 5 gives 10 and 200 gives 170. The finite test above has
    // to come first, since clamp would let a NaN through.
    g_settings.fov.value = std::clamp(double(deg), 10.0, 170.0);
    util_print_message("fov set");
    return 1;
}

int cmd_fpshist(std::string_view) {
    static const int kLabels[8] = {128, 64, 32, 16, 8, 4, 2, 1};
    std::string line;
    char part[32];
    for (int i = 0; i < 8; i++) {
        snprintf(part, sizeof part, "%d=%d ", kLabels[i], g_frame_stats.histogram[i]);
        line += part;
        // Reading a bucket empties it, so each call shows the counts gathered since the one
        // before.
        g_frame_stats.histogram[i] = 0;
    }
    util_print_message(line.c_str());
    return 1;
}

int cmd_forcereload(std::string_view) {
    g_race_control.reload_requested = 1;
    util_print_message("Track will be reloaded on next restart");
    return 1;
}

// The setup file a readsetup or writesetup line names, or "" (and the rule
// shown) when the name is not a plain file name.
std::string setup_path(std::string_view args) {
    // " my.set  " gives "@setups/my.set", but a blank inside the name fails the rule. Overlong
    // text is cut to 1015 characters, not refused. Callers take an empty result to mean that the
    // message has already been shown.
    args = skip_blanks(args);
    if (args.size() > size_t(kSetupNameLongest)) args = args.substr(0, kSetupNameLongest);
    const std::string name(trim_trailing_blanks(args));
    if (!con_file_name_ok(name.c_str(), kConNameBytes - 8)) {
        util_print_message(kNameRule);
        return {};
    }
    return "@setups/" + name;
}

int cmd_readsetup(std::string_view args) {
    const std::string path = setup_path(args);
    if (path.empty()) return 1;
    VfsFile* f = vfs_fopen(path.c_str(), "rb");
    if (f) {
        char buf[1024];
        while (vfs_gets(f, buf, sizeof buf)) {
            // Strips "\n" as well as "\r\n", so that no line-end character becomes part of the
            // value.
            size_t n = strlen(buf);
            while (n && (buf[n - 1] == '\r' || buf[n - 1] == '\n')) buf[--n] = 0;
            // Splits at the first "=", so a value may contain more of them. Lines without one are
            // skipped, and a key that is not a setup key has no effect because the result is
            // dropped.
            char* eq = strchr(buf, '=');
            if (!eq) continue;
            *eq = 0;
            cfg_setup_set(buf, eq + 1);
        }
        vfs_fclose(f);
    }
    if (g_con_hooks.rider_info_changed) g_con_hooks.rider_info_changed();
    const int slot = g_viewed_slot;
    // viewed_bike must stay first: it proves slot is in range before control_kind is indexed.
    // Bikes of another control kind do not get the setup pushed.
    if (viewed_bike() && g_race.control_kind[slot] == 0 && g_con_hooks.apply_bike_setup)
        g_con_hooks.apply_bike_setup(slot);
    util_print_message(f ? "Setup updated" : "Error reading setup");
    return 1;
}

int cmd_writesetup(std::string_view args) {
    const std::string path = setup_path(args);
    if (path.empty()) return 1;
    VfsFile* f = vfs_fopen_replace(path.c_str());
    // A failed open needs no branch of its own, as cfg_setup_write returns 0 for a null stream.
    bool ok = cfg_setup_write(f);
    // The close stands on the left of && so that it also runs after a failed write; swapped, the
    // stream would stay open.
    if (f) ok = vfs_fclose_replace(f) && ok;
    util_print_message(ok ? "Setup written" : "Error writing setup");
    return 1;
}

int cmd_addkey(std::string_view) {
    con_keyframe_add();
    util_print_message("Keyframe added");
    return 1;
}

int cmd_deletekey(std::string_view) {
    con_keyframe_delete();
    util_print_message("Keyframe deleted");
    return 1;
}

int cmd_clearkeys(std::string_view) {
    // Only the count is reset. The storage stays and is reused by the next con_keyframe_add.
    g_camera_path.count = 0;
    util_print_message("Keyframes cleared");
    return 1;
}

int cmd_listkeys(std::string_view) {
    const CameraKeyframe* k = vorn_array_items<CameraKeyframe>(&g_camera_path);
    // Times are printed as tick / 128, so tick 320 shows as 2.50. With no keyframes the loop does
    // not run and k is not read.
    for (int i = 0; i < g_camera_path.count; i++)
        util_printf_message("pos = { %.2f, %.2f, %.2f }, rot = { %.2f, %.2f, %.2f, %.2f }, time = %.2f",
                            k[i].position[0], k[i].position[1], k[i].position[2], k[i].rotation[0],
                            k[i].rotation[1], k[i].rotation[2], k[i].rotation[3], k[i].tick / 128.0);
    return 1;
}

int cmd_togglekeycam(std::string_view) {
    g_view_cameras.path_play = !g_view_cameras.path_play;
    print_toggle("Keycam mode", g_view_cameras.path_play);
    return 1;
}

int toggle(int32_t* flag, const char* what) {
    *flag = !*flag;
    print_toggle(what, *flag);
    return 1;
}
int cmd_togglefps(std::string_view) { return toggle(&g_settings.draw_fps, "FPS display"); }
int cmd_toggletime(std::string_view) { return toggle(&g_settings.draw_time, "Time display"); }
int cmd_toggleping(std::string_view) { return toggle(&g_settings.draw_ping, "Ping display"); }

int cmd_sendfile(std::string_view args) {
    // con_sendfile drops the first word of its line, so the word is put back in front of the
    // arguments.
    const std::string rest(args);
    con_sendfile(("sendfile" + rest).c_str());
    return 1;
}

int cmd_messagelines(std::string_view args) {
    int n = 0;
    // Limited to the size of the message ring, since no more lines than that are stored.
    if (scan_text(args, "%d", &n) == 1) g_settings.message_lines = std::clamp(n, 0, kMessageRingLines);
    util_printf_message("Maximum showing messages is now %d", g_settings.message_lines);
    return 1;
}

// kExact lets nothing follow the word, not even a blank. kPrefix lets anything follow, so "fov90"
// runs fov with "90". kWord allows blanks before the word and needs a blank or the end after it.
enum Match { kExact, kPrefix, kWord };
struct Command {
    const char* word;
    Match match;
    // The result is passed on by con_exec. Handlers return 1 even after a usage or file error, so
    // the line still enters the history; 0 is for a missing viewed bike.
    int (*run)(std::string_view args);
};

// In matching order: the first command that matches runs.
constexpr Command kCommands[] = {
    {"savetrackinfo", kExact, cmd_savetrackinfo},
    {"renderstats", kExact, cmd_renderstats},
    {"togglespy", kExact, cmd_togglespy},
    {"bbopt", kPrefix, cmd_bbopt},
    {"pipe", kPrefix, cmd_pipe},
    {"namedemo", kPrefix, cmd_namedemo},
    {"camangle", kPrefix, cmd_camangle},
    {"fov", kPrefix, cmd_fov},
    {"fpshist", kPrefix, cmd_fpshist},
    {"forcereload", kExact, cmd_forcereload},
    {"readsetup", kPrefix, cmd_readsetup},
    {"writesetup", kPrefix, cmd_writesetup},
    {"addkey", kExact, cmd_addkey},
    {"deletekey", kExact, cmd_deletekey},
    {"rmkey", kExact, cmd_deletekey},
    {"clearkeys", kExact, cmd_clearkeys},
    {"listkeys", kExact, cmd_listkeys},
    {"togglekeycam", kExact, cmd_togglekeycam},
    {"togglefps", kExact, cmd_togglefps},
    {"toggletime", kExact, cmd_toggletime},
    {"toggleping", kExact, cmd_toggleping},
    {"sendfile", kWord, cmd_sendfile},
    {"messagelines", kWord, cmd_messagelines},
};

// The arguments after the command's word when rest matches it; false when not.
bool match_command(const Command& c, std::string_view rest, std::string_view* args) {
    const std::string_view word = c.word;
    if (c.match == kWord) rest = skip_blanks(rest);
    if (rest.substr(0, word.size()) != word) return false;
    // This substr would throw if rest were shorter than the word; the comparison above has already
    // ruled that out.
    const std::string_view after = rest.substr(word.size());
    if (c.match == kExact && !after.empty()) return false;
    if (c.match == kWord && !after.empty() && !is_blank(after.front())) return false;
    *args = after;
    return true;
}

void copy_line(char* to, const char* from) {
    // Stops at 119 bytes, leaving room for the NUL, so the target is terminated even when the
    // source is too long.
    const size_t n = strnlen(from, kConLineBytes - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

void load_entry(int i) {
    widget_textfield_set(&g_console.field, g_console.history[i]);
    // Puts the cursor behind the last character, ready for typing on.
    g_console.field.cursor = int32_t(strlen(g_console.input));
}

}  // namespace

// With no slash, backslash or colon allowed, the name cannot lead to another folder, and the ban
// on a leading dot excludes "." and "..".
int con_file_name_ok(const char* name, int limit) {
    if (!name || !name[0] || name[0] == '.') return 0;
    int n = 0;
    for (const char* p = name; *p; p++, n++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return 0;
        // Refuses the character that would leave no room for the NUL: with limit 4, "abc" passes
        // and "abcd" fails at n = 3.
        if (n + 1 >= limit) return 0;
    }
    return 1;
}

void con_reset() {
    g_console = ConsoleState{};
    memset(g_console.history, 0, sizeof g_console.history);
    memset(g_console.input, 0, sizeof g_console.input);
    // Must come after the assignment above, which clears the field and its text pointer. The limit
    // of 119 leaves the last byte of input for the NUL.
    g_console.field = MenuTextField{"> ", kConLineBytes - 1, g_console.input, 0, 1, {}};
}

int con_exec(const char* line) {
    if (!line) return 0;
    if (line[0] != '/' && line[0] != '\\') return chat(line);
    const std::string_view rest(line + 1);
    for (const Command& c : kCommands) {
        std::string_view args;
        // The table order decides, so a new kPrefix word placed before a longer word that starts
        // with it would hide that one.
        if (match_command(c, rest, &args)) return c.run(args);
    }
    return 0;
}

void con_sendfile(const char* line) {
    // The first word is skipped whatever it is, and the rest is the name. Trailing blanks are not
    // trimmed and so fail the name rule.
    std::string_view s = skip_blanks(line ? line : "");
    while (!s.empty() && !is_blank(s.front())) s.remove_prefix(1);
    const std::string name(skip_blanks(s));
    // No length limit here, so that a long name gets its own message below instead of the
    // character rule.
    if (!con_file_name_ok(name.c_str(), INT_MAX)) {
        util_print_message(kNameRule);
        return;
    }
    const std::string path = "@outgoing/" + name;
    const std::string pending = "namefile " + name;
    // Both strings must fit with their NUL. "@outgoing/" is the longer prefix with 10 characters,
    // so names up to 1013 pass.
    if (path.size() + 1 > size_t(kConNameBytes) || pending.size() + 1 > size_t(kConNameBytes)) {
        util_print_message("Filename too long");
        return;
    }
    // Comes after the name checks, so a mistyped name does not interrupt a transfer under way.
    if (g_con_hooks.stop_sending && g_con_hooks.stop_sending()) util_print_message("Stopping previous transfer");
    if (!connected()) {
        // Nothing can be offered offline: the file is only checked.
        VfsFile* f = vfs_fopen(path.c_str(), "rb");
        if (!f) {
            util_print_message("Can't open file");
            return;
        }
        vfs_fclose(f);
        util_print_message("Not connected to server");
    } else if (!g_con_hooks.send_file || !g_con_hooks.send_file(path.c_str(), "sendfile", pending.c_str())) {
        util_print_message("Can't open file");
        return;
    }
    util_print_message("Sending file");
}

void con_keyframe_add() {
    // The array is set up on first use; if that fails, no keyframe is added.
    if (!g_camera_path.data && !vorn_array_init(&g_camera_path, sizeof(CameraKeyframe))) return;
    const float y = g_view_cameras.free_yaw, p = g_view_cameras.free_pitch;
    CameraKeyframe k = {};
    memcpy(k.position, g_view_cameras.free_position, sizeof k.position);
    // The quaternion of a pitch about x followed by a yaw about y, scalar last. Yaw and pitch 0
    // give (0, 0, 0, 1); pitch 90 degrees alone gives (0.707, 0, 0, 0.707).
    k.rotation[0] = std::cos(y / 2) * std::sin(p / 2);
    k.rotation[1] = std::sin(y / 2) * std::cos(p / 2);
    k.rotation[2] = -std::sin(y / 2) * std::sin(p / 2);
    k.rotation[3] = std::cos(y / 2) * std::cos(p / 2);
    k.fov = float(g_settings.fov.value);
    k.tick = g_race.tick;
    // Appending first makes room for one more element. The keys pointer is fetched only
    // afterwards, because growing may move the storage.
    if (!vorn_array_append(&g_camera_path, &k)) return;  // grown (or unchanged when memory ran out)
    CameraKeyframe* keys = vorn_array_items<CameraKeyframe>(&g_camera_path);
    // Keeps the path sorted by tick, with equal ticks in the order they were added. Adding 200 to
    // 100, 200, 300 finds 300 at index 2, moves it to 3 and stores the new key at 2.
    int at = g_camera_path.count - 1;
    for (int i = 0; i < g_camera_path.count - 1; i++)
        if (keys[i].tick > k.tick) {
            at = i;
            break;
        }
    memmove(keys + at + 1, keys + at, size_t(g_camera_path.count - 1 - at) * sizeof k);
    // Written from the local copy, since the move above may have overwritten the appended one.
    keys[at] = k;
}

void con_keyframe_delete() {
    // A single keyframe goes whatever its tick is; an empty path just stays empty.
    if (g_camera_path.count <= 1) {
        g_camera_path.count = 0;
        return;
    }
    CameraKeyframe* keys = vorn_array_items<CameraKeyframe>(&g_camera_path);
    // Picks the first keyframe after the current tick, or the last one when none is later. With
    // keys at 100, 200 and 300, tick 150 removes 200 and tick 400 removes 300.
    int at = g_camera_path.count - 1;
    for (int i = 0; i < g_camera_path.count; i++)
        if (keys[i].tick > g_race.tick) {
            at = i;
            break;
        }
    memmove(keys + at, keys + at + 1, size_t(g_camera_path.count - 1 - at) * sizeof *keys);
    g_camera_path.count--;
}

void con_line_key(uint32_t code) {
    ConsoleState& c = g_console;
    if (!c.field.text) con_reset();
    if (menu_key_is(code, g_menu_keys.enter) || menu_key_is(code, g_menu_keys.keypad_enter)) {
        // A line that was not consumed stays in the input and can be corrected.
        if (!con_exec(c.input)) return;
        copy_line(c.history[0], c.input);
        c.count = std::min(c.count + 1, kConHistoryEntries);
        // Runs from the oldest entry down, so each one is copied before it is overwritten. Entry 0
        // then becomes the new empty line; once 100 entries are in use, the oldest drops out.
        for (int i = c.count - 1; i >= 1; i--) memcpy(c.history[i], c.history[i - 1], kConLineBytes);
        c.history[0][0] = 0;
        c.position = 0;
        c.input[0] = 0;
        c.field.cursor = 0;
    } else if (menu_key_is(code, g_menu_keys.up) || menu_key_is(code, g_menu_keys.down)) {
        // Saves the shown text before moving, so edits to any entry, including the unfinished line
        // in entry 0, are there on return.
        copy_line(c.history[c.position], c.input);
        // Up goes to older entries and stops at count - 1; down stops at 0. As count is at least
        // 1, the position cannot become negative.
        c.position = menu_key_is(code, g_menu_keys.up) ? std::min(c.position + 1, c.count - 1)
                                                       : std::max(c.position - 1, 0);
        load_entry(c.position);
    } else if (menu_key_is(code, g_menu_keys.page_up)) {
        c.scroll = std::min(c.scroll + 1, kConScrollMax);
    } else if (menu_key_is(code, g_menu_keys.page_down)) {
        c.scroll = std::max(c.scroll - 1, 0);
    } else {
        widget_textfield_key(&c.field, code);
    }
}

void menu_draw_console() {
    ConsoleState& c = g_console;
    if (!c.field.text) con_reset();
    // The backdrop covers the whole view, in screen units of the 53-unit area.
    constexpr float kUnits = 53;
    widget_begin_screen(kUnits);
    // The width follows the view's aspect: a ratio of 16:9 gives about 94 units across. Without a
    // frustum yet, the 0 avoids a division by zero.
    const float across = g_race.frustum_hy > 0 ? kUnits * g_race.frustum_hx / g_race.frustum_hy : 0;
    widget_draw_quad_rgba(0, 0, 0, 0.75f, 0, 1, across, 1 - kUnits);
    MenuPen pen = {};
    const float pixels_per_unit = g_race.frame_height > 0 ? float(g_race.frame_height) / kUnits : 1;
    pen.scale_x = pixels_per_unit;
    pen.scale_y = -pixels_per_unit;
    widget_translate(&pen, 0.67f, 0);
    const bool fonts = g_font_main.texture != 0;
    for (int i = 0; i < kConPageLines; i++) {
        if (fonts) {
            // While scrolled back, the bottom row shows markers in place of a message, a sign that
            // newer lines lie below.
            if (c.scroll > 0 && i == kConPageLines - 1) {
                font_draw_text_centred_shadow(0.75f, 0.75f, 0.75f, 1, 0, across - 1.34f, "^    ^    ^    ^    ^");
            } else {
                // Unscrolled, the bottom row (i = 49) is the entry just before next, and each
                // scroll step shows one line older. In C++ the remainder of a negative number is
                // negative, hence the correction below.
                int line = (g_messages.next - kConPageLines + i - c.scroll) % kMessageRingLines;
                if (line < 0) line += kMessageRingLines;
                font_draw_text_shadow_grey(g_messages.lines[line]);
            }
        }
        // Outside the font test, so the input line lands in the same place when no text can be
        // drawn.
        widget_translate(&pen, 0, -1);
    }
    widget_translate(&pen, 0, -1);
    widget_draw_textfield(&c.field, 1, pen, 70.67f, 0, 0.04f);
    widget_end();
}

void con_install() {
    con_reset();
    // The slot is not checked here; cmd_readsetup has already made sure that it holds a bike.
    g_con_hooks.apply_bike_setup = [](int slot) { cfg_apply_bike_setup(g_race.bikes[slot]); };
    g_con_hooks.render_stats_reset = hud_render_stats_reset;
    g_con_hooks.connected = net_joined;
    g_con_hooks.queue_reliable = [](int kind, const void* data, int size) {
        // The kind is narrowed to one byte and the size becomes unsigned, so values that would
        // change in the conversion are refused first.
        if (kind < 0 || kind > 255 || size < 0) return 0;
        net_queue_reliable(uint8_t(kind), {static_cast<const uint8_t*>(data), size_t(size)});
        return 1;
    };
    g_con_hooks.rider_info_changed = [] { g_net.rider_info_changed = 1; };
    g_con_hooks.send_file = [](const char* at_name, const char* announce, const char* final_text) {
        return net_send_file(at_name, announce, final_text);
    };
    g_con_hooks.stop_sending = net_send_file_stop;
    menu_screen_set(kMenuConsole, {"Console", menu_draw_console, con_line_key, nullptr});
}
