/*
 * Synthesises engine samples and writes the text files that refer to them. For each voice,
 * engine_sounds_write adds a text that names a sound table, the table that names a sample file for
 * each speed and throttle state, and the samples as 16-bit raw data. The names come from shared
 * helpers, so references and members agree. The random generator is shared state, seeded anew for
 * each cell, so building cells in another order doesn't change their seeds.
 */
#include "tools/engine_sounds.h"

#include "engine/rng.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kRpmKeys[kEngineRows] = {1500, 4500, 8000, 12000};

// The pipes are the game's built-in ones: a long muffled four-stroke pipe, a
// short two-stroke tail pipe after its chamber.
constexpr float kFourPipe[3] = {5.0f, 0.9182072f, -0.85f};
constexpr float kTwoPipe[3] = {1.75f, 0.3f, -0.75f};

EngineVoiceSpec four(const char* cls, float high, float pulse, float ring_hz, float rasp, float level) {
    return {cls, true, kFourPipe[0], kFourPipe[1], kFourPipe[2], 0.0f, high,
            pulse, 0.45f, ring_hz, 35.0f, 0.35f, rasp, 0.35f, level};
}

EngineVoiceSpec two(const char* cls, float high, float pulse, float ring_hz, float rasp, float level) {
    return {cls, false, kTwoPipe[0], kTwoPipe[1], kTwoPipe[2], 0.0f, high,
            pulse, 0.7f, ring_hz, 60.0f, 0.7f, rasp, 0.3f, level};
}

std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.7g", double(v));
    return b;
}

// The 450f at 1500 rpm with closed throttle becomes "sounds/450f_1500_closed.raw".
std::string sample_name(const EngineVoiceSpec& s, float rpm, int open) {
    return "sounds/" + std::string(s.bike_class) + "_" + num(rpm) + (open ? "_open" : "_closed") + ".raw";
}

// Uniform in [0, 1) from the builder's generator.
double uniform() { return rng_next() / 4294967296.0; }

// Hashes the class name and mixes in speed and throttle, so a cell has the same seed in every run.
uint32_t seed_of(const EngineVoiceSpec& s, float rpm, int open) {
    uint32_t h = 2166136261u;
    for (const char* p = s.bike_class; *p; p++) h = (h ^ uint8_t(*p)) * 16777619u;
    return h ^ uint32_t(rpm) * 2654435761u ^ uint32_t(open);
}

std::string pcm16(const std::vector<float>& samples) {
    std::string out;
    out.reserve(samples.size() * 2);
    for (float v : samples) {
        // Loud values are clipped rather than wrapped: 1.2 scales to 39320 and is stored as 32767.
        // The low byte goes out first.
        long q = std::lround(double(v) * 32767.0);
        int16_t s = int16_t(q > 32767 ? 32767 : (q < -32768 ? -32768 : q));
        out += char(uint16_t(s) & 0xff);
        out += char(uint16_t(s) >> 8);
    }
    return out;
}

}  // namespace

const std::vector<EngineVoiceSpec>& engine_voice_specs() {
    static const std::vector<EngineVoiceSpec> specs = {
        four("450f", 24.0f, 0.35f, 160.0f, 0.22f, 0.28f),
        four("250f", 16.0f, 0.30f, 220.0f, 0.26f, 0.26f),
        two("250", 20.0f, 0.14f, 420.0f, 0.30f, 0.24f),
        two("125", 14.0f, 0.12f, 560.0f, 0.35f, 0.22f),
        two("50", 3.5f, 0.10f, 800.0f, 0.40f, 0.18f),
    };
    return specs;
}

std::vector<float> engine_rpm_keys(const EngineVoiceSpec&) { return {kRpmKeys, kRpmKeys + kEngineRows}; }

std::vector<float> engine_cell_samples(const EngineVoiceSpec& s, float rpm, int open) {
    // A four-stroke fires every second turn: at 1500 rpm its cycle is 0.08 s, a two-stroke's 0.04
    // s. With a pulse of 0.35 the blow-down lasts 0.028 s.
    const double cycle = 60.0 / (double(rpm) * (s.four_stroke ? 0.5 : 1.0));  // seconds a firing
    const double width = s.pulse * cycle;                                      // of the blow-down
    // A four-stroke's rasp is dull (more of the last noise kept), a two-stroke's bright.
    const double keep = s.four_stroke ? 0.6 : 0.3;
    const double rasp = s.rasp * (open ? 1.0 : 2.0);
    rng_seed(seed_of(s, rpm, open));
    std::vector<float> out;
    out.reserve(size_t(kEngineParts) * kEngineCycleSamples);
    for (int part = 0; part < kEngineParts; part++) {
        // No two firings alike: each cycle a little louder or softer.
        const double level = s.level * (open ? 1.0 : s.closed_level) * (0.92 + 0.16 * uniform());
        // The noise starts from zero in each part. Every draw from the generator moves it on, so
        // an added or reordered draw changes all later samples of the cell.
        double noise = 0;
        for (int j = 0; j < kEngineCycleSamples; j++) {
            // A cycle has the same number of samples at any speed, so the time between samples
            // shrinks as the speed rises.
            const double t = cycle * j / kEngineCycleSamples;
            const double u = t / width;
            const double hump = u < 1 ? std::pow(std::sin(kPi * u), 1.5) : 0.0;
            // The negative swing follows the hump for one and a half widths and is deepest at u =
            // 1.75.
            const double suck = u >= 1 && u < 2.5 ? -s.suck * std::sin(kPi * (u - 1) / 1.5) : 0.0;
            // The ring runs in seconds, not in parts of a cycle, so its pitch stays put as the
            // speed changes: 160 Hz swings 12.8 times in a cycle of 0.08 s but 1.6 times in one of
            // 0.01 s.
            const double ring = s.ring_share * std::sin(2 * kPi * s.ring_hz * t) * std::exp(-s.ring_decay * t);
            // A weighted mean of the last value and a new one in -1 to 1, so the result stays in
            // that range.
            noise = keep * noise + (1 - keep) * (2 * uniform() - 1);
            const double hiss = rasp * noise * (hump + 0.3 * std::exp(-t / width));
            out.push_back(float(level * (hump + suck + ring + hiss)));
        }
    }
    return out;
}

std::string engine_braap_name(const EngineVoiceSpec& s) { return "default" + std::string(s.bike_class) + ".braap"; }
std::string engine_table_name(const EngineVoiceSpec& s) { return "sounds/" + std::string(s.bike_class) + ".st"; }

std::string engine_braap_text(const EngineVoiceSpec& s) {
    std::string t = "# Engine sound of the " + std::string(s.bike_class) + " bikes: a " +
                    (s.four_stroke ? "four-stroke firing every second turn" : "two-stroke firing every turn") + "\n";
    t += "pipe " + num(s.pipe_length) + " " + num(s.pipe_spread) + " " + num(s.pipe_gain) + " 0 15\n";
    t += "minrpm 1000\n";
    t += "lowtorque " + num(s.low_torque) + "\n";
    t += "hightorque " + num(s.high_torque) + "\n";
    // Firing to firing the engine speed wavers a little, as a real one does.
    t += "scale 1 1.012 0.994 1.006 0.988\n";
    t += "soundtable @" + engine_table_name(s) + "\n";
    return t;
}

std::string engine_table_text(const EngineVoiceSpec& s) {
    std::vector<float> rpm = engine_rpm_keys(s);
    std::string t = "SOUNDTABLE " + std::to_string(rpm.size()) + " 2\n";
    for (size_t i = 0; i < rpm.size(); i++) t += (i ? " " : "") + num(rpm[i]);
    t += "\n0 1\n";
    // The cells go row by row in the order of the speed keys, closed before open to match the "0
    // 1" line above.
    for (float r : rpm)
        for (int open = 0; open < 2; open++)
            t += "-1 " + std::to_string(kEngineParts) + " @" + sample_name(s, r, open) + "\n";
    return t;
}

void engine_sounds_write(DataSet* set) {
    for (const EngineVoiceSpec& s : engine_voice_specs()) {
        data_add_member(set, engine_braap_name(s), engine_braap_text(s));
        data_add_member(set, engine_table_name(s), engine_table_text(s));
        for (float r : engine_rpm_keys(s))
            for (int open = 0; open < 2; open++)
                data_add_member(set, sample_name(s, r, open), pcm16(engine_cell_samples(s, r, open)));
    }
}
