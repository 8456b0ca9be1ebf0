#pragma once
// Names of event codes both ways, alias names and the interned name store.
// Every name handed out is interned: its pointer stays valid for the whole run.
#include <cstdint>

struct VornWindow;
struct VornDevice;

// Display name of a code, or NULL (typed characters have none). Keys: the
// system's name, else the key table, else "0x%x" of the scan code.
const char* vorn_key_name(VornWindow* w, uint32_t code);
// Code of a key, special, alias or device-button name ("Joystick1.key[0]",
// "Joystick1 button 0"); binding a device button turns its button events on.
// 1 and the code, else 0. w may be NULL (no device buttons then).
int vorn_key_code(VornWindow* w, uint32_t* code, const char* name);
// Keys and specials only (no aliases, no device buttons): exact, then loose match.
int vorn_keyname_lookup(uint32_t* code, const char* name);
// Interned "<device name> button <code & 0xff>".
const char* vorn_button_name(const VornDevice* device, uint32_t code);

// The first definition of an alias wins; 1, or 0 when it exists already.
int vorn_alias_add(const char* alias, const char* name);
// One level: the name the alias stands for, or the name itself.
const char* vorn_alias_resolve(const char* name);

// The stored copy of the text (the same pointer for equal texts), NULL when out of memory.
const char* vorn_intern(const char* text);
// 0 when equal with white space and "_" read as a space and letters folded to
// lower case; else the signed difference at the first mismatch.
int vorn_name_compare(const char* a, const char* b);

// The system's name of key k (scan code k & 0xff, extended bit k >> 8), "" when
// it has none. Tests replace it before the first lookup; NULL restores SDL's names.
void vorn_key_system_names_set(const char* (*provider)(int k));
// Forgets the built system names and every alias (tests only).
void vorn_keys_reset_for_tests();
