/*
 * Turns SDL keyboard, text, mouse and close events into toolkit events. vorn_sdl_translate does
 * the work on a state the caller keeps between calls: which key presses were delivered, whether
 * left Alt is held, and the pointer's position, motion and buttons. Keys pass through a scan-code
 * table that can also be searched the other way, and text is decoded from UTF-8. Events must be
 * fed in the order they arrive, because releases and text depend on the key events before them.
 */
#include "platform/vorn_sdl_input.h"

#include "platform/vorn_devices.h"

#include "platform/vorn_events.h"

namespace {

// One row of kScanMap, which is searched in both directions with the first match winning. Code
// 0x2b has two rows, so backslash and the non-US hash key both map to it, but the way back gives
// backslash.
struct ScanPair {
    SDL_Scancode sdl;
    int set1;
};

// SDL's USB-style scan codes to the PC set-1 codes of the key table; the
// extended keys carry bit 8. Pause and Keypad * are not extended.
const ScanPair kScanMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},     {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},          {SDL_SCANCODE_4, 0x05},          {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},          {SDL_SCANCODE_7, 0x08},          {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0a},          {SDL_SCANCODE_0, 0x0b},          {SDL_SCANCODE_MINUS, 0x0c},
    {SDL_SCANCODE_EQUALS, 0x0d},     {SDL_SCANCODE_BACKSPACE, 0x0e},  {SDL_SCANCODE_TAB, 0x0f},
    {SDL_SCANCODE_Q, 0x10},          {SDL_SCANCODE_W, 0x11},          {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},          {SDL_SCANCODE_T, 0x14},          {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},          {SDL_SCANCODE_I, 0x17},          {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},          {SDL_SCANCODE_LEFTBRACKET, 0x1a}, {SDL_SCANCODE_RIGHTBRACKET, 0x1b},
    {SDL_SCANCODE_RETURN, 0x1c},     {SDL_SCANCODE_LCTRL, 0x1d},      {SDL_SCANCODE_A, 0x1e},
    {SDL_SCANCODE_S, 0x1f},          {SDL_SCANCODE_D, 0x20},          {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},          {SDL_SCANCODE_H, 0x23},          {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},          {SDL_SCANCODE_L, 0x26},          {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},      {SDL_SCANCODE_LSHIFT, 0x2a},
    {SDL_SCANCODE_BACKSLASH, 0x2b},  {SDL_SCANCODE_NONUSHASH, 0x2b},  {SDL_SCANCODE_Z, 0x2c},
    {SDL_SCANCODE_X, 0x2d},          {SDL_SCANCODE_C, 0x2e},          {SDL_SCANCODE_V, 0x2f},
    {SDL_SCANCODE_B, 0x30},          {SDL_SCANCODE_N, 0x31},          {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},      {SDL_SCANCODE_PERIOD, 0x34},     {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},     {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},      {SDL_SCANCODE_CAPSLOCK, 0x3a},   {SDL_SCANCODE_F1, 0x3b},
    {SDL_SCANCODE_F2, 0x3c},         {SDL_SCANCODE_F3, 0x3d},         {SDL_SCANCODE_F4, 0x3e},
    {SDL_SCANCODE_F5, 0x3f},         {SDL_SCANCODE_F6, 0x40},         {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},         {SDL_SCANCODE_F9, 0x43},         {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_PAUSE, 0x45},      {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},       {SDL_SCANCODE_KP_9, 0x49},       {SDL_SCANCODE_KP_MINUS, 0x4a},
    {SDL_SCANCODE_KP_4, 0x4b},       {SDL_SCANCODE_KP_5, 0x4c},       {SDL_SCANCODE_KP_6, 0x4d},
    {SDL_SCANCODE_KP_PLUS, 0x4e},    {SDL_SCANCODE_KP_1, 0x4f},       {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},       {SDL_SCANCODE_KP_0, 0x52},       {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_EQUALS, 0x59},  {SDL_SCANCODE_F13, 0x64},        {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},        {SDL_SCANCODE_F16, 0x67},        {SDL_SCANCODE_F17, 0x68},
    {SDL_SCANCODE_F18, 0x69},        {SDL_SCANCODE_F19, 0x6a},        {SDL_SCANCODE_F20, 0x6b},
    {SDL_SCANCODE_F21, 0x6c},        {SDL_SCANCODE_F22, 0x6d},        {SDL_SCANCODE_F23, 0x6e},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7b},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7d}, {SDL_SCANCODE_F24, 0x76},
    {SDL_SCANCODE_KP_ENTER, 0x11c},  {SDL_SCANCODE_RCTRL, 0x11d},     {SDL_SCANCODE_KP_DIVIDE, 0x135},
    {SDL_SCANCODE_PRINTSCREEN, 0x137}, {SDL_SCANCODE_RALT, 0x138},    {SDL_SCANCODE_NUMLOCKCLEAR, 0x145},
    {SDL_SCANCODE_HOME, 0x147},      {SDL_SCANCODE_UP, 0x148},        {SDL_SCANCODE_PAGEUP, 0x149},
    {SDL_SCANCODE_LEFT, 0x14b},      {SDL_SCANCODE_RIGHT, 0x14d},     {SDL_SCANCODE_END, 0x14f},
    {SDL_SCANCODE_DOWN, 0x150},      {SDL_SCANCODE_PAGEDOWN, 0x151},  {SDL_SCANCODE_INSERT, 0x152},
    {SDL_SCANCODE_DELETE, 0x153},    {SDL_SCANCODE_LGUI, 0x15b},      {SDL_SCANCODE_RGUI, 0x15c},
    {SDL_SCANCODE_APPLICATION, 0x15d},
};

// One bit per set-1 code: the byte is k / 8, the bit k % 8. Keypad Enter, 0x11c = 284, is bit 4 of
// byte 35. The largest code in the table, 0x15d, falls in byte 43 of 64.
bool key_is_down(const VornSdlInput* s, int k) { return (s->key_down[k >> 3] >> (k & 7)) & 1; }
void set_key_down(VornSdlInput* s, int k, bool down) {
    if (down)
        s->key_down[k >> 3] = uint8_t(s->key_down[k >> 3] | (1u << (k & 7)));
    else
        s->key_down[k >> 3] = uint8_t(s->key_down[k >> 3] & ~(1u << (k & 7)));
}

// Keys that the old window system sent as system keys, never to the game:
// F10, and any key while Alt is held without Ctrl (Alt itself included).
bool is_system_key(const SDL_Keysym& ks) {
    // F10 is held back whatever modifiers are down, even with Ctrl.
    if (ks.scancode == SDL_SCANCODE_F10) return true;
    // Both masks cover the left and the right key, so Ctrl+Alt combinations pass whichever side is
    // used.
    return (ks.mod & KMOD_ALT) && !(ks.mod & KMOD_CTRL);
}

// The character a key press types that SDL delivers as no text event; -1 for none.
int control_character(const SDL_Keysym& ks) {
    // These are chosen by key position, not by layout or modifiers, and both Enter keys give 13.
    switch (ks.scancode) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_DELETE: return 127;
    default: break;
    }
    // This test uses the layout's key symbol instead of the scan code, so Ctrl with the key that
    // types "c" gives 3 on any layout.
    if ((ks.mod & KMOD_CTRL) && ks.sym >= SDLK_a && ks.sym <= SDLK_z) return int(ks.sym - SDLK_a) + 1;
    return -1;
}

// Decodes one UTF-8 sequence; returns its length (at least 1) and the code point
// (-1 for a malformed sequence).
int utf8_next(const unsigned char* s, int* cp) {
    unsigned c = s[0];
    // The leading bits give the length: 0 is one byte, 110 two, 1110 three, 11110 four. Anything
    // else, such as a stray continuation byte, gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Reporting length 1 for a bad first byte keeps the caller's loop moving.
    if (len == 0) return *cp = -1, 1;
    // Strips the length bits from the first byte: the mask is 0x1f for two bytes, 0x0f for three
    // and 0x07 for four.
    unsigned v = len == 1 ? c : c & (0x7fu >> len);
    for (int i = 1; i < len; i++) {
        // Returning i leaves the offending byte to be decoded as a new start. The terminating zero
        // fails this test as well, so a cut-off sequence is not read past the end of the string.
        if ((s[i] & 0xc0) != 0x80) return *cp = -1, i;
        // Each further byte adds six bits: 0xc3 0xa9 starts as 3 and becomes 3 * 64 + 0x29 = 233.
        v = (v << 6) | (s[i] & 0x3f);
    }
    *cp = int(v);
    return len;
}

}  // namespace

int vorn_sdl_scan_to_set1(SDL_Scancode sc) {
    for (const ScanPair& p : kScanMap)
        if (p.sdl == sc) return p.set1;
    return 0;
}

SDL_Scancode vorn_set1_to_sdl_scan(int k) {
    // 0 is what vorn_sdl_scan_to_set1 returns for "no code", so it must not match a key here.
    if (k <= 0) return SDL_SCANCODE_UNKNOWN;
    for (const ScanPair& p : kScanMap)
        if (p.set1 == k) return p.sdl;
    return SDL_SCANCODE_UNKNOWN;
}

// out needs room for VORN_SDL_MAX_EVENTS entries. The state may change even when the count is 0,
// as with pointer motion or a held-back Alt press, so events that yield nothing must still be
// passed in.
int vorn_sdl_translate(VornSdlInput* state, const SDL_Event* ev, VornInputEvent* out) {
    int n = 0;
    switch (ev->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& ks = ev->key.keysym;
        bool down = ev->type == SDL_KEYDOWN;
        // Recorded before any early exit, because an Alt press is normally dropped below as a
        // system key, yet the text case still needs to know about it.
        if (ks.scancode == SDL_SCANCODE_LALT) state->left_alt_held = down;
        int k = vorn_sdl_scan_to_set1(ks.scancode);
        if (k == 0) break;
        if (down) {
            // Leaving before the bit is set means that the release of a dropped press is dropped
            // too.
            if (is_system_key(ks)) break;
            set_key_down(state, k, true);
            // Key events are offset by VORN_EV_KEY, while typed characters go out as their bare
            // code. Ctrl+C therefore gives a key press followed by character 3.
            out[n++] = {VORN_EV_KEY + uint32_t(k), 1};
            int ch = control_character(ks);
            if (ch >= 0) out[n++] = {uint32_t(ch), 1};
        } else if (key_is_down(state, k)) {
            // Modifiers are not checked on release: a key pressed alone and let go while Alt is
            // held still gets its release, so it does not stay down for the receiver.
            set_key_down(state, k, false);
            out[n++] = {VORN_EV_KEY + uint32_t(k), 0};
        }
        break;
    }
    case SDL_TEXTINPUT: {
        // Left Alt makes system characters; AltGr (right Alt) types ordinary text.
        if (state->left_alt_held) break;
        const unsigned char* s = reinterpret_cast<const unsigned char*>(ev->text.text);
        // Stops at the end of the array, at the terminator or when out is full, whichever comes
        // first.
        for (int i = 0; i < SDL_TEXTINPUTEVENT_TEXT_SIZE && s[i] && n < VORN_SDL_MAX_EVENTS;) {
            int cp;
            i += utf8_next(s + i, &cp);
            // Malformed sequences and code points above 255 are skipped and decoding goes on:
            // U+20AC, 8364, yields no event.
            if (cp >= 0 && cp <= 255) out[n++] = {uint32_t(cp), 1};
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Other buttons get code 0: no event and no change to mouse_buttons, though the pointer
        // position is still taken from them.
        uint32_t code = ev->button.button == SDL_BUTTON_LEFT     ? VORN_EV_MOUSE_LEFT
                        : ev->button.button == SDL_BUTTON_MIDDLE ? VORN_EV_MOUSE_MIDDLE
                        : ev->button.button == SDL_BUTTON_RIGHT  ? VORN_EV_MOUSE_RIGHT
                                                                 : 0;
        if (code) out[n++] = {code, ev->type == SDL_MOUSEBUTTONDOWN ? 1 : 0};
        // The bits do not follow SDL's button numbers, where middle is 2 and right is 3.
        uint8_t bit = code == VORN_EV_MOUSE_LEFT ? 1 : code == VORN_EV_MOUSE_RIGHT ? 2 : code == VORN_EV_MOUSE_MIDDLE ? 4 : 0;
        if (ev->type == SDL_MOUSEBUTTONDOWN)
            state->mouse_buttons |= bit;
        else
            state->mouse_buttons &= uint8_t(~bit);
        state->cursor_x = ev->button.x;
        state->cursor_y = ev->button.y;
        break;
    }
    case SDL_MOUSEMOTION:
        state->cursor_x = ev->motion.x;
        state->cursor_y = ev->motion.y;
        // The position is overwritten, but motion is summed until its reader takes it, so several
        // events between two reads all count.
        state->rel_x = vorn_motion_add(state->rel_x, ev->motion.xrel);
        state->rel_y = vorn_motion_add(state->rel_y, ev->motion.yrel);
        break;
    // A program quit and a window close become the same code, with no matching release.
    case SDL_QUIT: out[n++] = {VORN_EV_CLOSE, 1}; break;
    case SDL_WINDOWEVENT:
        if (ev->window.event == SDL_WINDOWEVENT_CLOSE) out[n++] = {VORN_EV_CLOSE, 1};
        break;
    default: break;
    }
    return n;
}
