/*
 * Turns a text script into SDL keyboard events, step by step. The first pump loads and parses the
 * script; later pumps resume at the step where the last one stopped and run on until a wait or
 * sleep is still pending, so neither blocks the caller. A wait ends through the log: observe, run
 * by whichever thread logs, sets g_seen, which the pump polls. For a screenshot the pump only
 * raises a flag, which vorn_input_script_take_shot hands over and clears.
 */
#include "platform/vorn_input_script.h"

#include "platform/vorn_log.h"
#include "platform/vorn_time.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Returns a view into the caller's text; a carriage return goes only from the end, for CRLF files.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool parse_seconds(std::string_view text, double* out) {
    std::string t(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    // The number must reach the last byte, so "2s" is refused. NaN needs its own test, as it fails
    // both comparisons. 0 and 3600 themselves pass.
    if (errno != 0 || end != t.c_str() + t.size() || !std::isfinite(v) || v < 0 || v > 3600) return false;
    *out = v;
    return true;
}

// The runner: the steps, the one due next, when it became due, and whether
// the awaited message was logged since (set from any thread that logs).
struct ScriptRun {
    bool loaded = false;
    std::vector<VornScriptStep> steps;
    size_t next = 0;
    // Seconds at which the step was first reached; negative while the step at next has not
    // started.
    double began = -1;
};
ScriptRun g_run;
// Guards g_awaited, which logging threads read. g_run and g_shot_wanted have no lock, so the pump,
// take_shot and the reset must share one thread.
std::mutex g_wait_mutex;
std::string g_awaited;
std::atomic<bool> g_seen{false};
bool g_shot_wanted = false;

void observe(const char* text) {
    // vorn_log calls this with its own mutex held, so logging from here would lock that mutex
    // twice. The text is one message without its time prefix, cut at 1023 bytes; phase labels do
    // not come this way.
    std::lock_guard<std::mutex> lock(g_wait_mutex);
    if (!g_awaited.empty() && std::strstr(text, g_awaited.c_str())) g_seen.store(true);
}

void await(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_wait_mutex);
    g_awaited = text;
    // Cleared under the same lock as the new text, or a late match of the old one could end the
    // new wait.
    g_seen.store(false);
}

void load() {
    // Set before anything can fail, so a missing or bad script is not tried again at every pump.
    g_run.loaded = true;
    const char* path = std::getenv("SKARVO_TEST_INPUT");
    if (!path || !*path) return;
    std::string text;
    FILE* f = std::fopen(path, "rb");
    if (f) {
        // Reading goes on past the limit by at most one buffer; that excess makes the parser
        // refuse a large file instead of running a cut one.
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= kScriptMaxBytes) text.append(buf, n);
        std::fclose(f);
    }
    std::string error;
    if (!f) {
        vorn_log("Input script '%.200s' can't be read\n", path);
    } else if (!vorn_input_script_parse(text, &g_run.steps, &error)) {
        vorn_log("Input script '%.200s' ignored: %.200s\n", path, error.c_str());
        g_run.steps.clear();
    } else {
        vorn_log("Input script '%.200s': %d steps\n", path, int(g_run.steps.size()));
        vorn_log_set_observer(observe);
    }
}

void push_key(int scancode, bool down) {
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.timestamp = SDL_GetTicks();
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = SDL_Scancode(scancode);
    ev.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    SDL_PushEvent(&ev);
}

void push_text(const std::string& text) {
    // Whole characters only, at most 31 bytes an event.
    size_t at = 0;
    while (at < text.size()) {
        // The split backs off while the next byte is a UTF-8 continuation: with 30 letters and a
        // two-byte character, n drops from 31 to 30 and the character opens the next event.
        // Stopping at 1 keeps malformed text moving.
        size_t n = std::min<size_t>(SDL_TEXTINPUTEVENT_TEXT_SIZE - 1, text.size() - at);
        while (n > 1 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xc0) == 0x80) n--;
        SDL_Event ev;
        std::memset(&ev, 0, sizeof ev);
        ev.type = SDL_TEXTINPUT;
        ev.text.timestamp = SDL_GetTicks();
        std::memcpy(ev.text.text, text.data() + at, n);
        SDL_PushEvent(&ev);
        at += n;
    }
}

}  // namespace

int vorn_input_script_parse(std::string_view text, std::vector<VornScriptStep>* out, std::string* error) {
    out->clear();
    if (text.size() > kScriptMaxBytes) {
        *error = "script too large";
        return 0;
    }
    int line_no = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line_no++;
        // Drops the steps parsed so far, so the caller gets the whole script or nothing.
        auto fail = [&](const char* why) {
            *error = "line " + std::to_string(line_no) + ": " + why;
            out->clear();
            return 0;
        };
        if (line.size() > kScriptMaxLine) return fail("line too long");
        std::string_view t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t blank = t.find_first_of(" \t");
        std::string_view word = t.substr(0, blank);
        std::string_view rest = blank == std::string_view::npos ? std::string_view() : t.substr(blank + 1);
        VornScriptStep s;
        if (word == "wait") {
            s.kind = kScriptWait;
            s.text = std::string(trim(rest));
            if (s.text.empty()) return fail("wait for what?");
        } else if (word == "sleep") {
            s.kind = kScriptSleep;
            if (!parse_seconds(trim(rest), &s.seconds)) return fail("sleep needs seconds from 0 to 3600");
        } else if (word == "down" || word == "up" || word == "press") {
            s.kind = word == "down" ? kScriptDown : word == "up" ? kScriptUp : kScriptPress;
            std::string name(trim(rest));
            SDL_Scancode sc = name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
            if (sc == SDL_SCANCODE_UNKNOWN) return fail("no key of that name");
            s.scancode = int(sc);
        } else if (word == "type") {
            s.kind = kScriptType;
            // The text keeps its own blanks: only the one after the word goes.
            std::string_view body = line.substr(line.find(word) + word.size());
            // With two blanks after the word, one goes and the other is typed; "type " leaves
            // nothing and fails below.
            if (!body.empty()) body.remove_prefix(1);
            while (!body.empty() && body.back() == '\r') body.remove_suffix(1);
            s.text = std::string(body);
            if (s.text.empty()) return fail("type what?");
        } else if (word == "shot") {
            s.kind = kScriptShot;
            if (!trim(rest).empty()) return fail("shot takes nothing more");
        } else {
            return fail("not a step (wait, sleep, down, up, press, type, shot)");
        }
        out->push_back(std::move(s));
    }
    return 1;
}

void vorn_input_script_pump() {
    if (!g_run.loaded) load();
    double now = double(vorn_time_ms()) / 1000.0;
    while (g_run.next < g_run.steps.size()) {
        const VornScriptStep& s = g_run.steps[g_run.next];
        if (g_run.began < 0) {
            g_run.began = now;
            // Armed once, on reaching the step: earlier messages don't count, and arming at every
            // pump would wipe a match made in between.
            if (s.kind == kScriptWait) await(s.text);
        }
        if (s.kind == kScriptWait && !g_seen.load()) return;
        // A sleep of 0.5 reached at 10.0 holds until a pump at 10.5 or later; a sleep of 0 passes
        // at once.
        if (s.kind == kScriptSleep && now < g_run.began + s.seconds) return;
        if (s.kind == kScriptDown || s.kind == kScriptPress) push_key(s.scancode, true);
        if (s.kind == kScriptUp || s.kind == kScriptPress) push_key(s.scancode, false);
        if (s.kind == kScriptType) push_text(s.text);
        if (s.kind == kScriptShot) g_shot_wanted = true;
        if (s.kind == kScriptWait) await("");
        g_run.next++;
        g_run.began = -1;
    }
}

int vorn_input_script_take_shot() {
    if (!g_shot_wanted) return 0;
    g_shot_wanted = false;
    return 1;
}

void vorn_input_script_reset_for_tests() {
    // Unhooking takes the log mutex, so no observe call is still running when the state below is
    // cleared.
    vorn_log_set_observer(nullptr);
    await("");
    g_shot_wanted = false;
    g_run = ScriptRun();
}
