#pragma once
// The bike setup keys: the part of the settings that describes the rider's
// bike and how it handles, set by the same lines in "@config" and in bike
// setup files.
#include <string>

struct Setting;

// Sets one setup key from its text: 1 when key is a setup key (whether or not
// the value was taken), else 0. "bike" also takes four older model names and
// puts Bike Graphics back on its first item; "stability" reapplies the
// handling preset.
int cfg_setup_set(const char* key, const char* value);

// The same with the outcome: -1 not a setup key, 0 the value was refused (the
// setting unchanged), 1 taken. *row (when given) receives the key's row.
int cfg_setup_apply(const char* key, const char* value, const Setting** row);

// The setup lines ("key=value\n"), in the order of a setup file.
std::string cfg_setup_text();

// The Bike option's items: the model names of the bike table (once, at start).
void cfg_setup_items_build();
