#pragma once
// Test tooling: scripted input. When the variable SKARVO_TEST_INPUT names a
// file, the window's pump feeds the program the key presses and typed text it
// lists, as if from the keyboard, so that a test can drive a whole game
// process (ride a bike, open a menu, type into the console) without anyone at
// the keys. Nothing happens without the variable.
//
// One step a line, in order; blank lines and lines starting with "#" skipped:
//   wait TEXT       until a log message holding TEXT is written (after the step before)
//   sleep SECONDS   0..3600
//   down KEY        a key pressed (SDL key names: "x", "Left", "Return", "F1")
//   up KEY          released
//   press KEY       pressed and released
//   type TEXT       the text typed (after one blank; may hold blanks)
//   shot            a screenshot of the next frame drawn, whatever screen is open
#include <string>
#include <string_view>
#include <vector>

enum VornScriptKind { kScriptWait, kScriptSleep, kScriptDown, kScriptUp, kScriptPress, kScriptType, kScriptShot };

struct VornScriptStep {
    VornScriptKind kind = kScriptWait;
    std::string text;    // wait, type
    double seconds = 0;  // sleep
    int scancode = 0;    // down, up, press: an SDL scan code
};

// Largest script read; longest line.
constexpr size_t kScriptMaxBytes = 1 << 20;
constexpr size_t kScriptMaxLine = 1024;

// Parses a script. 1 with the steps; 0 with "line N: why" in *error for the
// first line that is not a step (an unknown word, a key without a name, a
// sleep out of range, a line too long, a text too long), or a script too large.
int vorn_input_script_parse(std::string_view text, std::vector<VornScriptStep>* out, std::string* error);

// Runs the script's due steps (the window pump calls it first thing). The
// first call reads the file SKARVO_TEST_INPUT names; a file that cannot be
// read or parsed is logged and ignored.
void vorn_input_script_pump();
// 1 once after each `shot` step ran (the frame's end asks, and saves the
// frame it drew); 0 otherwise.
int vorn_input_script_take_shot();
// Forgets the script and its progress (tests only).
void vorn_input_script_reset_for_tests();
