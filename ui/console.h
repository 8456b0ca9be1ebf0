#pragma once
// The console line (menu screen 16): the message page with its scroll-back,
// an input line with a history of earlier lines, chat to the game server and
// the slash commands that tune the game while it runs.
#include "engine/widget.h"

#include <cstdint>

constexpr int kConHistoryEntries = 100;  // entry 0 is the line being edited
constexpr int kConLineBytes = 120;       // one line and its NUL
constexpr int kConScrollMax = 950;       // lines the page can be scrolled back
constexpr int kConPageLines = 50;
constexpr double kConChatGuard = 2.0;    // seconds between two chat attempts
constexpr int kConChatPayload = 466;     // bytes of a chat message at most
constexpr int kConNameBytes = 1024;      // a file name built from the console, NUL included
constexpr int kNetMsgChat = 19;          // reliable message kinds the console queues
constexpr int kNetMsgSendFile = 24;

struct ConsoleState {
    char history[kConHistoryEntries][kConLineBytes];
    int32_t count = 1;     // entries in use, 1..100
    int32_t position = 0;  // the entry being shown (0 = the line being edited)
    int32_t scroll = 0;    // 0..kConScrollMax
    bool chatted = false;  // a chat attempt was made (last_chat is valid)
    double last_chat = 0;  // clock of the last chat attempt, seconds
    char input[kConLineBytes];
    MenuTextField field;
};
extern ConsoleState g_console;

// What the console reaches in the online client and the HUD. Every entry may
// be NULL: offline, nothing to tell.
struct ConsoleHooks {
    int (*connected)();
    // Queues a reliable message; the bytes are copied. 1 when queued.
    int (*queue_reliable)(int kind, const void* data, int size);
    // The rider information (name, bike, setup) is to be sent to the server again.
    void (*rider_info_changed)();
    // Pushes the setup settings into the viewed bike (driven by the local human).
    void (*apply_bike_setup)(int slot);
    // Zeroes the render statistics' maxima (they are being turned on).
    void (*render_stats_reset)();
    // Offers a file ("@outgoing/..." name) to the server: the announcement goes
    // out now, the file's parts once the server agrees, then final_text. 1 when
    // the file was read and the offer queued, 0 when it cannot be read.
    int (*send_file)(const char* at_name, const char* announce, const char* final_text);
    // Stops a file transfer under way; 1 when there was one.
    int (*stop_sending)();
};
extern ConsoleHooks g_con_hooks;

// Empties the history, the input line, the scroll-back and the chat guard
// (start-up and tests).
void con_reset();
// Screen 16's key handler.
void con_line_key(uint32_t code);
// Executes one line: 1 when consumed (it goes to the history), 0 when not (an
// unknown command word, a command that needs a bike in the viewed slot, chat
// refused by the guard).
int con_exec(const char* line);
// "sendfile": offers "@outgoing/" + name to the server.
void con_sendfile(const char* line);
// Inserts a keyframe of the free camera at the current tick.
void con_keyframe_add();
// Removes one keyframe around the current tick (see the console's table).
void con_keyframe_delete();
// Draws screen 16.
void menu_draw_console();
// Registers screen 16.
void con_install();

// A file name typed at the console names a regular file inside its folder:
// 1..limit-1 characters, letters, digits, "_" and "." only, not starting with ".".
int con_file_name_ok(const char* name, int limit);
