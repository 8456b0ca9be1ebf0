#pragma once
// The command line: parsed once at start-up, after the configuration file, so
// its values win over both the settings and the derived render options.
#include "engine/render_options.h"

#include <string>

// Plain option values that race control, the online client and the views read.
struct CmdLineOptions {
    int nosound = 0;
    int learn = 0;              // write the riding-line memory back
    int record_video = 0;       // PPM frames on standard output
    int rotate_lineup = 0;      // slots the line-up turns after each New Race
    int editor = 0;
    int accurate_skip = 0;      // demo seeking simulates every tick
    int print_orientation = 0;
    int draw_render_stats = 0;
    int open_home = 0;          // "--open-home": open the home folder and end
    int fake_loss = 0;          // percent of received datagrams dropped
    float fake_lag = 0;         // seconds every received datagram is held
    float max_detail_distance = 0;  // checked, otherwise unused
    std::string record_audio;   // raw audio file; empty: play the sound
    std::string track;          // folder of the race started at once; empty: none
    std::string connect;        // server name; empty: offline
    std::string password;       // never logged
    std::string demo_file;      // demo to play at start-up; empty: none
};

extern CmdLineOptions g_cmdline;

// Main-loop locals that the command line sets.
struct LoopOptions {
    int caption_shown = 1;      // "Paused" caption
    int hud_shown = 1;          // HUD and information overlay
    int glfinish = 0;
    float lock_fps = 0;         // offline frame-rate lock; 0 = none
    int warp = 0;
    int colour_depth = 16;
    float chase_center[3] = {0, 2.52f, 0.52f};
};

// Cursor over the argument vector, the program name already skipped.
struct OptCursor {
    int remaining = 0;
    char** argv = nullptr;
    int end_of_options = 0;
};

// Tests the current argument against one option. Without a value out only the
// exact name matches. With one, "--" ends the options (result 0), "name value"
// and "name=value" match; a name given last matches with a NULL value.
int app_opt_match(OptCursor* c, const char* name, const char** value);

// What the parsed options are stored into.
struct CmdLineTargets {
    RenderOptions* render;
    CmdLineOptions* opts;
    LoopOptions* loop;
    int* mmx;  // the span routines' MMX flag
};

// Parses the arguments (argv[0] is the program name) against the table of
// options. Returns -1 to go on, or the exit code: 1 after an error, whose
// message is appended to err; 0 after "--open-home", which ends the command
// line there (the caller opens the folder). Notices that do not end the run
// ("--bikes") are appended to err as well.
int app_parse_cmdline(int argc, char** argv, const CmdLineTargets& t, std::string* err);
