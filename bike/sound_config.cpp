/*
 * Fills a SoundConfig from built-in values picked by bike class, or by laying text lines over one
 * the caller supplies. Both routes lay out the echo taps through engsnd_set_pipe, the one place
 * where lengths become delays. Parsing silences all taps, applies the lines in order, then repairs
 * empty lists; fields that no line sets keep the caller's values.
 */
#include "bike/sound_config.h"

#include "bike/sound_table.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBraapLine = 1024;

struct PipeDefaults {
    float length, spread, gain;
};
constexpr PipeDefaults kFourStrokePipe{5.0f, 0.9182072f, -0.85f};
constexpr PipeDefaults kTwoStrokePipe{1.75f, 0.3f, -0.75f};

SoundConfig make(const SoundTable* table, float fpr, float low, float high, PipeDefaults pipe) {
    SoundConfig c{};
    c.table = table;
    c.firings_per_rev = fpr;
    c.low_torque = low;
    c.high_torque = high;
    c.min_rpm = 1000;
    engsnd_set_pipe(&c, pipe.length, pipe.spread, pipe.gain, 0, 15);
    // One neutral entry in each list, so cyclic use has a nonzero count to wrap on.
    c.bias[0] = 0;
    c.scale[0] = 1;
    c.bias_count = c.scale_count = 1;
    return c;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool begins(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

// After leading blanks, the word followed by a blank or the line's end: the rest, else NULL.
const char* keyword(const char* line, const char* word) {
    while (*line == ' ' || *line == '\t') line++;
    // The character after the word decides: "scaled 2" is refused, while a bare "scale" passes and
    // yields an empty rest.
    size_t n = std::strlen(word);
    if (std::strncmp(line, word, n) != 0) return nullptr;
    if (line[n] && !is_blank(line[n])) return nullptr;
    return line + n;
}

// Up to kSoundListMax numbers from the rest of a line; the count read.
int32_t read_list(const char* rest, float* out) {
    // One source serves the whole loop, so each scan resumes where the last stopped. The first
    // text that is not a number ends the list.
    ScanMemory m = scan_memory(rest);
    ScanSource src = scan_source_memory(&m);
    int32_t n = 0;
    while (n < kSoundListMax && scan_from(src, "%f", &out[n]) == 1) n++;
    return n;
}

void parse_line(SoundConfig* c, char* line, SoundTableLoader load_table) {
    if (char* hash = std::strchr(line, '#')) *hash = 0;
    const char* rest = nullptr;
    if (begins(line, "pipe")) {
        // Preset because a short line fills only its leading fields: "pipe 3" changes the length
        // and keeps the other four.
        float length = 5.0f, spread = 0.9182072f, gain = -0.85f;
        int first = 0, last = 15;
        scan_text(line, "pipe %f %f %f %d %d", &length, &spread, &gain, &first, &last);
        engsnd_set_pipe(c, length, spread, gain, first, last);
    } else if (begins(line, "minrpm")) {
        scan_text(line, "minrpm %f", &c->min_rpm);
    } else if (begins(line, "lowtorque")) {
        scan_text(line, "lowtorque %f", &c->low_torque);
    } else if (begins(line, "hightorque")) {
        scan_text(line, "hightorque %f", &c->high_torque);
    } else if ((rest = keyword(line, "bias"))) {
        c->bias_count = read_list(rest, c->bias);
    } else if ((rest = keyword(line, "scale"))) {
        c->scale_count = read_list(rest, c->scale);
    } else if ((rest = keyword(line, "soundtable"))) {
        while (is_blank(*rest)) rest++;
        char name[kBraapLine + 1];
        size_t n = std::strlen(rest);
        while (n > 0 && is_blank(rest[n - 1])) n--;
        // The line buffer has the same size as name, so the trimmed rest and its terminator fit.
        // Blanks inside the name survive.
        std::memcpy(name, rest, n);
        name[n] = 0;
        if (n > 0 && load_table)
            if (const SoundTable* t = load_table(name)) c->table = t;
    }
}

}  // namespace

SoundConfig sound_config_builtin(SoundClass k) {
    switch (k) {
        case kSoundTwoStroke: return make(sound_table_two_stroke(), 1.0f, -3.5f, 3.5f, kTwoStrokePipe);
        case kSoundFifty: return make(sound_table_two_stroke(), 1.0f, -3.5f, 1.5f, kTwoStrokePipe);
        case kSoundFourStroke: break;
    }
    return make(sound_table_four_stroke(), 0.5f, -2.5f, 2.5f, kFourStrokePipe);
}

SoundClass sound_class_of(const char* bike_class) {
    if (!bike_class) return kSoundFourStroke;
    if (std::strcmp(bike_class, "50") == 0) return kSoundFifty;
    size_t n = std::strlen(bike_class);
    // Case matters: "250f" is a four-stroke, "250F" a two-stroke. The length test keeps an empty
    // text from indexing before its start.
    return n > 0 && bike_class[n - 1] == 'f' ? kSoundFourStroke : kSoundTwoStroke;
}

void engsnd_set_pipe(SoundConfig* c, float length, float spread, float gain, int first, int last) {
    // A last below first still sets one tap: 3 and 1 give tap 3 alone.
    const int f = std::clamp(first, 0, kPipeTaps - 1);
    const int e = std::max(f, std::min(last, kPipeTaps - 1));
    const int n = e - f + 1;
    const float m = std::min(length, spread);
    for (int d = 0; d < n; d++) {
        float l = length;
        if (n > 1) {
            float q = float(d) / float(n - 1);
            // With 5.0, 0.9182 and 16 taps, tap 0 keeps 5.0 and tap 15 loses 16/16 of the spread,
            // giving 4.082: delays of 386 and 315 samples.
            l = length - (float(d) + q * q) * m / float(n);
        }
        // A length from a file or the console may be anything: the delay stays
        // inside the history ring (and a NaN gives no delay).
        double delay = 2.0 * kSynthRate * double(l) / double(kSpeedOfSound);
        // The range is tested before the cast, because converting an out-of-range double to
        // int32_t is undefined.
        int32_t samples = delay >= 0 ? (delay < kSoundRing - 1 ? int32_t(delay) : kSoundRing - 1) : 0;
        c->tap_delay[f + d] = kSoundRing - samples;
        c->tap_gain[f + d] = gain / float(n);
    }
}

void sound_config_parse(SoundConfig* c, const ScanSource& src, SoundTableLoader load_table) {
    // Taps outside every pipe line's range therefore stay silent.
    engsnd_set_pipe(c, 1.0f, 1.0f, 0.0f, 0, 15);
    char line[kBraapLine + 1];
    while (scan_gets(src, line, sizeof line)) parse_line(c, line, load_table);
    // A "bias" or "scale" line without numbers leaves a count of 0.
    if (c->scale_count < 1) {
        c->scale[0] = 1.0f;
        c->scale_count = 1;
    }
    if (c->bias_count < 1) {
        c->bias[0] = 0.0f;
        c->bias_count = 1;
    }
}
