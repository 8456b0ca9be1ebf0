// SDL's events as the toolkit sees them; built by hand, no display needed.
#include "platform/vorn_sdl_input.h"

#include "platform/vorn_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

SDL_Event key(bool down, SDL_Scancode sc, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE,
              int repeat = 0) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = Uint8(repeat);
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    return ev;
}

SDL_Event text(const char* utf8) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    // strncpy fills the rest of its bound with NULs, so the short strings used here end inside the
    // event's array.
    std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
    return ev;
}

SDL_Event button(bool down, Uint8 which) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = which;
    ev.button.x = 7;
    ev.button.y = 9;
    return ev;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    return ev;
}

// "code:down" of each event, e.g. "101e:1 3:1".
std::string run(VornSdlInput* st, const SDL_Event& ev) {
    // One SDL event can give several toolkit events, as Enter gives a key and a character, so the
    // buffer has room for the declared maximum.
    VornInputEvent out[VORN_SDL_MAX_EVENTS];
    int n = vorn_sdl_translate(st, &ev, out);
    std::string s;
    char buf[32];
    for (int i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, "%s%x:%d", i ? " " : "", out[i].code, out[i].down);
        s += buf;
    }
    return s;
}

TEST(SdlInput, KeysBecomeSetOneCodesWithTheirCharacters) {
    // A key gives hex 1000 plus its set-one scan code, with another 100 for extended keys: left
    // Ctrl is 101d, right Ctrl 111d. Pause and Num Lock share 45 and differ only in that 100.
    // Control characters follow as a second event, such as d for Enter or 3 for Ctrl+C (hex 43
    // masked with 1f). Plain letters give no character here, since theirs arrive as text events.
    // Alt suppresses a press unless Ctrl is held too.
    struct Case {
        SDL_Event ev;
        const char* want;
    } cases[] = {
        {key(true, SDL_SCANCODE_A, SDLK_a), "101e:1"},
        {key(true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 1), "101e:1"},  // repeats stay presses
        {key(false, SDL_SCANCODE_A, SDLK_a), "101e:0"},
        {key(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), "111d:1"},
        {key(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), "101d:1"},
        {key(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), "111c:1 d:1"},
        {key(true, SDL_SCANCODE_RETURN, SDLK_RETURN), "101c:1 d:1"},
        {key(true, SDL_SCANCODE_PAUSE, SDLK_PAUSE), "1045:1"},
        {key(true, SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY), "1037:1"},
        {key(true, SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE), "1135:1"},
        {key(true, SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR), "1145:1"},
        {key(true, SDL_SCANCODE_UP, SDLK_UP), "1148:1"},
        {key(true, SDL_SCANCODE_DOWN, SDLK_DOWN), "1150:1"},
        {key(true, SDL_SCANCODE_LEFT, SDLK_LEFT), "114b:1"},
        {key(true, SDL_SCANCODE_RIGHT, SDLK_RIGHT), "114d:1"},
        {key(true, SDL_SCANCODE_INSERT, SDLK_INSERT), "1152:1"},
        {key(true, SDL_SCANCODE_DELETE, SDLK_DELETE), "1153:1 7f:1"},
        {key(true, SDL_SCANCODE_HOME, SDLK_HOME), "1147:1"},
        {key(true, SDL_SCANCODE_END, SDLK_END), "114f:1"},
        {key(true, SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), "1149:1"},
        {key(true, SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), "1151:1"},
        {key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), "100e:1 8:1"},
        {key(true, SDL_SCANCODE_TAB, SDLK_TAB), "100f:1 9:1"},
        {key(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), "1001:1 1b:1"},
        {key(true, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), "102e:1 3:1"},
        {key(true, SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL), "102c:1 1a:1"},
        {key(true, SDL_SCANCODE_M, SDLK_m), "1032:1"},
        {key(true, SDL_SCANCODE_N, SDLK_n), "1031:1"},
        {key(true, SDL_SCANCODE_F10, SDLK_F10), ""},  // system keys of the old window system
        {key(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), ""},
        {key(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT), ""},
        {key(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LCTRL), "102d:1 18:1"},
        {key(true, SDL_SCANCODE_UNKNOWN), ""},
    };
    for (const Case& c : cases) {
        // A fresh state for each case keeps a held key or Alt from affecting the next one.
        VornSdlInput st{};
        // A release is delivered only if its press was, so the press is sent first and its output
        // dropped.
        if (c.ev.type == SDL_KEYUP) run(&st, key(true, c.ev.key.keysym.scancode, c.ev.key.keysym.sym));
        EXPECT_EQ(run(&st, c.ev), c.want) << SDL_GetScancodeName(c.ev.key.keysym.scancode);
    }
}

TEST(SdlInput, AReleaseFollowsEveryDeliveredPressAndNoOther) {
    // One state serves the whole sequence, because it remembers which presses were delivered. That
    // memory, not the modifier on the release event, decides whether a release goes out.
    VornSdlInput st{};
    EXPECT_EQ(run(&st, key(true, SDL_SCANCODE_X, SDLK_x)), "102d:1");
    EXPECT_EQ(run(&st, key(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)), "");
    // Released while Alt is held: the old system called this a system key and
    // dropped it, leaving the throttle stuck.
    EXPECT_EQ(run(&st, key(false, SDL_SCANCODE_X, SDLK_x, KMOD_LALT)), "102d:0");
    EXPECT_EQ(run(&st, key(true, SDL_SCANCODE_V, SDLK_v, KMOD_LALT)), "");
    EXPECT_EQ(run(&st, key(false, SDL_SCANCODE_V, SDLK_v, KMOD_LALT)), "");  // its press never went out
    EXPECT_EQ(run(&st, key(false, SDL_SCANCODE_LALT, SDLK_LALT)), "");
    // B was never pressed in this state, so its release gives nothing.
    EXPECT_EQ(run(&st, key(false, SDL_SCANCODE_B, SDLK_b)), "");
}

// Text is decoded from UTF-8, and each code point up to 255 becomes one press without a release.
// The bytes c3 a9 give (3 << 6) | 29 hex = e9. The euro sign is 20ac hex, so it is skipped, but
// the "!" after it still comes through.
TEST(SdlInput, TextBecomesCharactersUpTo255) {
    VornSdlInput st{};
    EXPECT_EQ(run(&st, text("a")), "61:1");
    EXPECT_EQ(run(&st, text("Ab")), "41:1 62:1");
    EXPECT_EQ(run(&st, text("\xc3\xa9")), "e9:1");        // e acute
    EXPECT_EQ(run(&st, text("\xe2\x82\xac!")), "21:1");  // the euro sign has no code
    EXPECT_EQ(run(&st, text("\xff")), "");               // malformed
    // SDL's text events carry no modifiers, so whether Alt is held has to be remembered from the
    // key events before them.
    run(&st, key(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT));
    EXPECT_EQ(run(&st, text("x")), "");
    run(&st, key(false, SDL_SCANCODE_LALT, SDLK_LALT));
    EXPECT_EQ(run(&st, text("x")), "78:1");
}

TEST(SdlInput, MouseButtonsPointerAndClose) {
    VornSdlInput st{};
    EXPECT_EQ(run(&st, button(true, SDL_BUTTON_LEFT)), "2000:1");
    // The middle button comes second in the event codes (2001) but has bit 4, not 2, in
    // mouse_buttons.
    EXPECT_EQ(run(&st, button(true, SDL_BUTTON_MIDDLE)), "2001:1");
    EXPECT_EQ(run(&st, button(false, SDL_BUTTON_RIGHT)), "2002:0");
    // Extra buttons give no event and leave mouse_buttons unchanged.
    EXPECT_EQ(run(&st, button(true, SDL_BUTTON_X1)), "");
    EXPECT_EQ(st.mouse_buttons, 1 | 4);  // left and middle held, for the relative mouse device
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 320;
    motion.motion.y = 17;
    motion.motion.xrel = 4;
    motion.motion.yrel = -9;
    // Motion only updates the state. The same event is sent twice to tell the two kinds of value
    // apart: the cursor takes the latest position, while the relative counts add up to 4 + 4 and
    // -9 - 9.
    EXPECT_EQ(run(&st, motion), "");
    EXPECT_EQ(run(&st, motion), "");
    EXPECT_EQ(st.cursor_x, 320);
    EXPECT_EQ(st.cursor_y, 17);
    EXPECT_EQ(st.rel_x, 8);  // summed until the device reads it
    EXPECT_EQ(st.rel_y, -18);
    EXPECT_EQ(run(&st, button(false, SDL_BUTTON_LEFT)), "2000:0");
    EXPECT_EQ(st.mouse_buttons, 4);
    // Closing the window and SDL_QUIT give the same event code, while other window events such as
    // a resize give none.
    EXPECT_EQ(run(&st, window_event(SDL_WINDOWEVENT_CLOSE)), "dead:1");
    EXPECT_EQ(run(&st, window_event(SDL_WINDOWEVENT_RESIZED)), "");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(run(&st, quit), "dead:1");
}

TEST(SdlInput, ScanMapRoundTrips) {
    int mapped = 0;
    // The range covers the plain codes and those with the extended bit, 100 hex. Going to SDL and
    // back must return the same code, so two codes cannot share one SDL scancode.
    for (int k = 1; k < 0x200; k++) {
        SDL_Scancode sc = vorn_set1_to_sdl_scan(k);
        if (sc == SDL_SCANCODE_UNKNOWN) continue;
        mapped++;
        EXPECT_EQ(vorn_sdl_scan_to_set1(sc), k) << std::hex << k;
    }
    // Unmapped codes are skipped above, so without this lower bound an empty table would pass.
    EXPECT_GE(mapped, 104);
}

}  // namespace
