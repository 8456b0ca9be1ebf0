// Key and button names both ways.
#include "platform/vorn_keys.h"

#include "platform/vorn_devices.h"
#include "platform/vorn_events.h"
#include "platform/vorn_sdl_input.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

// Clears the alias table for vorn_keys_reset_for_tests; declared here because the header does not
// offer it.
void vorn_aliases_reset_for_tests();

namespace {

// In kSpecialNames the code is a whole event code; in kKeyNames it is a scan code, to which
// VORN_EV_KEY is added.
struct CodeName {
    uint32_t code;
    const char* name;
};

const CodeName kSpecialNames[] = {
    {VORN_EV_CLOSE, "Close"},
    {VORN_EV_MOUSE_LEFT, "Mouse Left"},
    {VORN_EV_MOUSE_MIDDLE, "Mouse Middle"},
    {VORN_EV_MOUSE_RIGHT, "Mouse Right"},
};

// Fallback names by scan code, used where the system has no name for a key.
// M is scan code 0x32 and N is 0x31 on a PC keyboard, so they are named where the keys really are.
const CodeName kKeyNames[] = {
    {0x01, "Esc"},        {0x0b, "0"},          {0x02, "1"},           {0x03, "2"},
    {0x04, "3"},          {0x05, "4"},          {0x06, "5"},           {0x07, "6"},
    {0x08, "7"},          {0x09, "8"},          {0x0a, "9"},           {0x1e, "A"},
    {0x30, "B"},          {0x2e, "C"},          {0x20, "D"},           {0x12, "E"},
    {0x21, "F"},          {0x22, "G"},          {0x23, "H"},           {0x17, "I"},
    {0x24, "J"},          {0x25, "K"},          {0x26, "L"},           {0x32, "M"},
    {0x31, "N"},          {0x18, "O"},          {0x19, "P"},           {0x10, "Q"},
    {0x13, "R"},          {0x1f, "S"},          {0x14, "T"},           {0x16, "U"},
    {0x2f, "V"},          {0x11, "W"},          {0x2d, "X"},           {0x15, "Y"},
    {0x2c, "Z"},          {0x0c, "-"},          {0x0d, "="},           {0x1a, "["},
    {0x1b, "]"},          {0x27, ";"},          {0x28, "'"},           {0x29, "`"},
    {0x2b, "\\"},         {0x33, ","},          {0x34, "."},           {0x35, "/"},
    {0x0e, "Backspace"},  {0x0f, "Tab"},        {0x1c, "Enter"},       {0x1d, "Left Ctrl"},
    {0x2a, "Left Shift"}, {0x36, "Right Shift"}, {0x39, "Space"},      {0x39, " "},
    {0x3a, "Caps Lock"},  {0x11d, "Right Ctrl"}, {0x152, "Insert"},    {0x153, "Delete"},
    {0x147, "Home"},      {0x14f, "End"},       {0x149, "Page Up"},    {0x151, "Page Down"},
    {0x148, "Up"},        {0x150, "Down"},      {0x14b, "Left"},       {0x14d, "Right"},
    {0x3b, "F1"},         {0x3c, "F2"},         {0x3d, "F3"},          {0x3e, "F4"},
    {0x3f, "F5"},         {0x40, "F6"},         {0x41, "F7"},          {0x42, "F8"},
    {0x43, "F9"},         {0x44, "F10"},        {0x57, "F11"},         {0x58, "F12"},
    {0x45, "Pause"},      {0x145, "Num Lock"},  {0x135, "Keypad /"},   {0x37, "Keypad *"},
    {0x4a, "Keypad -"},   {0x47, "Keypad 7"},   {0x48, "Keypad 8"},    {0x49, "Keypad 9"},
    {0x4e, "Keypad +"},   {0x4b, "Keypad 4"},   {0x4c, "Keypad 5"},    {0x4d, "Keypad 6"},
    {0x4f, "Keypad 1"},   {0x50, "Keypad 2"},   {0x51, "Keypad 3"},    {0x11c, "Keypad Enter"},
    {0x52, "Keypad 0"},   {0x53, "Keypad ."},
};
// A row added or removed must be counted here. Scan code 0x39 has two rows: both "Space" and " "
// are accepted as input, but the first row, "Space", is the one shown.
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 98);

// Eight bits of scan code plus the extended bit: Right Ctrl is 0x11d, that is 0x1d with bit 8 set,
// and 0x1ff is the last index.
constexpr int kSystemKeys = 512;

// The layout's name of a key when the video system is up, else SDL's name of
// the physical key.
const char* sdl_system_name(int k) {
    SDL_Scancode sc = vorn_set1_to_sdl_scan(k);
    if (sc == SDL_SCANCODE_UNKNOWN) return "";
    // The keycode depends on the keyboard layout, so it is asked for only with video up; an
    // unnamed key falls through to the physical name.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Keycode key = SDL_GetKeyFromScancode(sc);
        if (key != SDLK_UNKNOWN) {
            const char* name = SDL_GetKeyName(key);
            if (name && *name) return name;
        }
    }
    const char* name = SDL_GetScancodeName(sc);
    return name ? name : "";
}

const char* (*g_provider)(int) = sdl_system_name;
bool g_system_built = false;
// Each entry, once built, is an interned string or "", so a pointer handed out earlier outlives a
// rebuild.
const char* g_system_names[kSystemKeys];

void build_system_names() {
    if (g_system_built) return;
    for (int k = 0; k < kSystemKeys; k++) {
        const char* name = g_provider(k);
        // Copied at once, because SDL may reuse the buffer behind SDL_GetKeyName at its next call.
        // The names are then kept: a layout change shows only after g_system_built is cleared.
        const char* stored = vorn_intern(name ? name : "");
        g_system_names[k] = stored ? stored : "";
    }
    g_system_built = true;
}

// A system name that can match: an empty one would match the empty name.
const char* system_name(int k) {
    const char* n = g_system_names[k];
    return (n && *n) ? n : nullptr;
}

template <class Same>
int match_names(uint32_t* code, const char* name, Same same) {
    // Specials win over system names, and those over the table. If the system calls key 0x1e "Q"
    // and 0x10 "A", "Q" gives 0x1e although the table has it at 0x10. *code is written only on a
    // match.
    for (const CodeName& s : kSpecialNames)
        if (same(s.name, name)) return *code = s.code, 1;
    for (int k = 0; k < kSystemKeys; k++) {
        const char* n = system_name(k);
        if (n && same(n, name)) return *code = VORN_EV_KEY + uint32_t(k), 1;
    }
    for (const CodeName& t : kKeyNames)
        if (same(t.name, name)) return *code = VORN_EV_KEY + t.code, 1;
    return 0;
}

// "0x" and hexadecimal digits to the end.
bool parse_hex(const char* s, unsigned long* value) {
    if (s[0] != '0' || s[1] != 'x') return false;
    s += 2;
    if (!*s) return false;
    unsigned long v = 0;
    for (; *s; s++) {
        int d;
        if (*s >= '0' && *s <= '9')
            d = *s - '0';
        else if (*s >= 'a' && *s <= 'f')
            d = *s - 'a' + 10;
        else if (*s >= 'A' && *s <= 'F')
            d = *s - 'A' + 10;
        else
            return false;
        v = v * 16 + unsigned(d);
        // Checked at every digit, so v is at most 0xffffff before the next multiplication and
        // cannot overflow, however long the text.
        if (v > 0xffffff) return false;
    }
    *value = v;
    return true;
}

VornDevice* find_device_by_name(VornWindow* w, const char* name) {
    for (VornDevice* d = vorn_device_list_head(w); d; d = d->next)
        if (d->name && std::strcmp(d->name, name) == 0) return d;
    return nullptr;
}

}  // namespace

void vorn_key_system_names_set(const char* (*provider)(int k)) {
    g_provider = provider ? provider : sdl_system_name;
    // The next lookup builds the names again, from the new provider.
    g_system_built = false;
}

void vorn_keys_reset_for_tests() {
    g_system_built = false;
    vorn_aliases_reset_for_tests();
}

int vorn_keyname_lookup(uint32_t* code, const char* name) {
    if (!name || !code) return 0;
    build_system_names();
    // The exact pass runs through all the names before the loose one starts, so a loose match on
    // an early name can't hide an exact match on a later one. "left_shift" is found only in the
    // second pass.
    if (match_names(code, name, [](const char* a, const char* b) { return std::strcmp(a, b) == 0; })) return 1;
    if (match_names(code, name, [](const char* a, const char* b) { return vorn_name_compare(a, b) == 0; })) return 1;
    unsigned long v = 0;
    // Reads back what vorn_key_name writes for a key without a name: "0x1ff" is the highest
    // accepted, "0x200" fails.
    if (parse_hex(name, &v) && v <= 0x1ff) return *code = VORN_EV_KEY + uint32_t(v), 1;
    return 0;
}

int vorn_key_code(VornWindow* w, uint32_t* code, const char* name) {
    if (!name || !code) return 0;
    // Aliases come first, so an alias spelled like a key hides that key.
    name = vorn_alias_resolve(name);
    if (vorn_keyname_lookup(code, name)) return 1;
    if (!w) return 0;
    char device_name[64];
    // Two spellings are tried: the first takes the device name up to a dot, the second up to white
    // space. The width of 63 leaves room for the terminator in device_name.
    int index = -1;
    if (std::sscanf(name, "%63[^.].key[%d]", device_name, &index) != 2 &&
        std::sscanf(name, "%63s button %d", device_name, &index) != 2)
        return 0;
    // The index has to fit the low eight bits, which is all vorn_button_name keeps of a code.
    if (index < 0 || index > 255) return 0;
    VornDevice* d = find_device_by_name(w, device_name);
    if (!d || d->button_count <= index) return 0;
    // A successful lookup has this side effect, so it is no mere query: it asks the device to
    // report its buttons. Without the hook button_events becomes 0, and the code is still
    // returned.
    d->button_events = d->enable_buttons ? d->enable_buttons(d) : 0;
    *code = d->id + uint32_t(index);
    return 1;
}

const char* vorn_button_name(const VornDevice* device, uint32_t code) {
    if (!device) return nullptr;
    char text[1100];
    // At most 1000 bytes of name, 8 of " button " and 3 digits, so the text always fits.
    std::snprintf(text, sizeof text, "%.1000s button %d", device->name ? device->name : "", int(code & 0xff));
    return vorn_intern(text);
}

const char* vorn_key_name(VornWindow* w, uint32_t code) {
    build_system_names();
    for (const CodeName& s : kSpecialNames)
        if (s.code == code) return vorn_intern(s.name);
    if (code < VORN_EV_KEY || code > VORN_EV_KEY_LAST) {
        // The upper half names the device and the low byte the button: 0x00030005 would be button
        // 5 of the device with id 0x00030000. An upper half of zero belongs to no device.
        uint32_t id = code & 0xffff0000u;
        if (!id || !w) return nullptr;
        for (VornDevice* d = vorn_device_list_head(w); d; d = d->next)
            if (d->id == id) return vorn_button_name(d, code);
        return nullptr;
    }
    // system_name does not check its index, so the key range must stay within kSystemKeys.
    int k = int(code - VORN_EV_KEY);
    // Already interned, unlike the table's literals below, which are interned on the way out so
    // that equal names share one pointer.
    if (const char* n = system_name(k)) return n;
    for (const CodeName& t : kKeyNames)
        if (t.code == uint32_t(k)) return vorn_intern(t.name);
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(k));
    return vorn_intern(text);
}
