#pragma once
// The bike setup keys: the part of the settings that describes the rider's
// bike and how it handles, set by the same lines in "@config" and in bike
// setup files; the handling preset derived from Stability; the push of the
// setup into a live bike; the rider's graphics choices.
#include <cstdint>
#include <string>

struct Bike;
struct Setting;
struct VfsFile;

// Sets one setup key from its text: 1 when key is a setup key (whether or not
// the value was taken), else 0. "bike" also takes four older model names and
// rebuilds the Bike Graphics choices for the bike (their first item chosen);
// "stability" reapplies the handling preset.
int cfg_setup_set(const char* key, const char* value);

// The same with the outcome: -1 not a setup key, 0 the value was refused (the
// setting unchanged), 1 taken. *row (when given) receives the key's row.
int cfg_setup_apply(const char* key, const char* value, const Setting** row);

// The setup lines ("key=value\n"), in the order of a setup file.
std::string cfg_setup_text();
// The same lines written to a stream; 1 when every byte was written.
int cfg_setup_write(VfsFile* f);

// The Bike option's items: the model names of the bike table (once, at start).
void cfg_setup_items_build();

// --- Graphics choices ----------------------------------------------------------

// The texture-name prefix of a Bike item's graphics variants (NULL outside 0..44).
const char* cfg_bike_texture_prefix(int bike_index);
// The Bike Graphics choices rebuilt for the current bike; item 0 chosen.
void cfg_bike_graphics_rebuild();
// The riding gear, helmet and wheel choices and the bike's (start-up, once
// the file index is read).
void cfg_texture_lists_build();
// The texture path chosen in "rider_texture", "head_texture", "bike_texture"
// or "wheel_texture"; NULL for the built-in texture (and for other keys).
const char* cfg_setting_texture(const char* key);

// --- Handling preset -------------------------------------------------------------

// Sets the 15 handling sliders from a Stability value (0..100, clamped):
// level stability/20 between the preset's columns. Returns the lower column.
int cfg_handling_preset(int stability);
// cfg_handling_preset for the Stability setting's integer part.
void cfg_handling_preset_apply();

// --- Setup push --------------------------------------------------------------------

// One setter call of the push: its name (the setter's without "bike_set_")
// and its arguments.
struct SetupCall {
    const char* name;
    int argc;
    float args[5];
};
constexpr int kSetupCalls = 31;

// Set by the online client while the server has turned arcade physics off.
extern int g_setup_arcade_disabled;
// Set whenever the bike model, rider name, number or a graphics choice
// changes in the menus: the online client resends the rider's identity and clears it.
extern int g_setup_rider_info_changed;

// The calls that push the setup, in order. Every value is finite and within
// the range of its setter, whatever the settings hold.
void cfg_bike_setup_calls(SetupCall out[kSetupCalls]);
// Makes one call on the bike.
void cfg_setup_call_apply(Bike* bike, const SetupCall& call);
// Pushes every setup value into the bike (NULL: nothing).
void cfg_apply_bike_setup(Bike* bike);
// The Arcade Physics value a bike gets: 0 while the server forbids it.
int cfg_arcade_value();
// The Stop Wheelies value a bike gets: 0, 3 or 2 for "No", "Yes", "Front Only".
int cfg_stop_wheelies_value();
