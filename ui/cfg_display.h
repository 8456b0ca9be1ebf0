#pragma once
// The graphics presets, the video-mode list and the bike setup files.
#include <string>

struct VornMode;

// --- Graphics presets ----------------------------------------------------------

constexpr int kGraphicsPresets = 4;  // Compatibility, High FPS, Normal, High Detail
extern const char* const kGraphicsPresetNames[kGraphicsPresets];

// Sets the twelve graphics settings to a preset's column (0..3; others ignored).
void cfg_graphics_preset(int column);
// The Compatibility column (start-up, before the file is read).
void cfg_graphics_presets_apply();
// The last column the twelve settings all match (sliders exactly, options by
// index), or -1.
int cfg_graphics_preset_match();
// "Current Settings: <name>" or "Current Settings: Custom".
std::string cfg_graphics_preset_label();

// --- Video modes ------------------------------------------------------------------

struct VideoMode {
    int width, height;  // 0 x 0 for "Default Fullscreen" and "Windowed"
};

// The Video Mode option's items: "Default Fullscreen", "Windowed", then one
// "%dx%d" per listed mode (a list ended by an all-zero entry, NULL for none)
// of the first mode's colour depth, in the list's order. The current item is
// kept by its text where it is still offered.
void cfg_video_modes_build_from(const VornMode* modes);
// The same over the display's modes (start-up, before the file is read).
void cfg_video_modes_build();
// Item i's size (0 x 0 outside the list).
VideoMode cfg_video_mode(int index);
// The item whose mode the window is in (set when it opens and on a switch).
extern int g_video_mode_in_use;

// --- Setup files -------------------------------------------------------------------

// The path "@setups/<name>" of a setup file named by the player; false (path
// untouched) for a name that could reach outside the folder or is no plain
// file name: empty, longer than 64 characters, holding "/", "\\", ":" or
// control characters, or beginning with ".".
bool cfg_setup_file_path(const char* name, std::string* path);
// Writes the setup keys to the named file (through a temporary file); 1 when done.
int cfg_setup_save(const char* name);
// Reads the named file's setup lines; -1 when it cannot be opened, else the
// number of lines skipped with a warning.
int cfg_setup_load(const char* name);
