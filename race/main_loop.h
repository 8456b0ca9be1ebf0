#pragma once
// The main loop: one frame per iteration, then every fixed tick of 1/128 s
// that has fallen due, each with the input events stamped up to its time.
#include "bike/bike_controls.h"
#include "race/cmdline.h"
#include "race/controls.h"
#include "race/discovery.h"
#include "race/views.h"

#include <cstdint>
#include <cstdio>

struct VornWindow;
struct VornAxis;
struct VornSound;
struct VfsFile;

// "--record-audio": the mix at 88320 Hz, one block of 690 stereo frames a tick.
constexpr int kAudioRate = 88320;
constexpr int kAudioFramesPerTick = 690;

struct MainLoop {
    VornWindow* window = nullptr;
    LoopOptions opt;            // caption, HUD, glFinish, frame-rate lock, warp
    int windowed = 0;           // the window is windowed (start-up's mode, then each frame's)
    int sound_open = 0;         // a sound driver is open
    VornSound* sound = nullptr; // the open driver
    VfsFile* audio_file = nullptr;  // "--record-audio", renamed into place at shutdown
    int64_t audio_blocks = 0;       // blocks written to it

    int view = kViewTitle;
    int paused = 0;
    int left_held = 0;          // "cursor-left" held
    double last_frame_time = 0; // toolkit clock, seconds
    double due_time = 0;
    double simulated_time = 0;
    double total_elapsed = 0;   // sum of all frame steps
    int tick_menu_screen = -1;  // menu screen seen at the start of the tick's events

    ControlTableEntry controls[kControlEntries];
    float input[kControlSlots] = {};  // this tick's ControlInput
    ControlApplyState control_apply = {};  // the sit/dab latch: kept over races and bikes

    VornAxis* cursor_x = nullptr;
    VornAxis* cursor_y = nullptr;
    int32_t pointer_prev_x = 0, pointer_prev_y = 0;
    ScreenshotCounter screenshots;
    int screenshot_wanted = 0;  // the screenshot key was pressed: save the next frame

    int64_t ticks_run = 0;
    // Called at the end of every tick (tests watch the loop through it).
    void (*tick_observer)(const MainLoop& loop) = nullptr;
};

// The control table copied from its template, every value 0.
void loop_controls_init(MainLoop* L);

// Clock of the toolkit in seconds.
double loop_clock();

// One frame and its ticks; false when the loop ends (quit flag, failed swap).
bool loop_frame(MainLoop* L);
// Frames until the loop ends.
void loop_run(MainLoop* L);

// One tick: its events up to its due time, the controls, the online step and the race tick.
void loop_tick(MainLoop* L);
// One input event of a tick, in the dispatch order of the loop.
void loop_dispatch_event(MainLoop* L, uint32_t code, int down);

// A phase label in the log, flushed at once, so a hang shows where it happened.
void loop_phase(const char* label);

// 1 when the viewed slot is driven by the local human.
int loop_viewing_local_human();
