#pragma once
// How one bike's engine sounds: its sound table, firings per revolution, the
// torque range mapped to load, the rpm floor, the exhaust pipe's 16 echo taps
// and the per-firing rpm offsets and factors. Built in by bike class and
// overridden by a ".braap" text file:
//
//   pipe LENGTH SPREAD GAIN FIRST LAST   taps of the pipe echo (trailing fields
//                                        default to 5.0 0.9182072 -0.85 0 15)
//   minrpm RPM | lowtorque T | hightorque T
//   bias N...  | scale N...              up to 100 values, used cyclically
//   soundtable NAME                      the sound table file
//
// "#" starts a comment; the first four keywords begin their line, the last
// three may follow blanks and are followed by a blank or the line's end.
// Other lines are ignored. A file without a pipe line leaves every tap silent.
#include "engine/scan.h"

#include <cstdint>

struct SoundTable;

constexpr int kPipeTaps = 16;
constexpr int kSoundListMax = 100;
constexpr int32_t kSoundRing = 32768;   // samples of the engine voice and its history
constexpr int32_t kSynthRate = 44100;   // the engine sound is made at this rate
constexpr float kSpeedOfSound = 1140.63f;  // ft/s

struct SoundConfig {
    const SoundTable* table;
    float firings_per_rev;      // 0.5 four-strokes, 1.0 two-strokes
    float low_torque, high_torque;  // engine torque (lbf ft) at load 0 and 1
    float min_rpm;              // floor of the effective engine speed
    int32_t tap_delay[kPipeTaps];   // kSoundRing minus each tap's delay in samples
    float tap_gain[kPipeTaps];
    float bias[kSoundListMax];      // per-firing rpm offsets
    float scale[kSoundListMax];     // per-firing rpm factors
    int32_t bias_count, scale_count;
};

enum SoundClass { kSoundFourStroke, kSoundTwoStroke, kSoundFifty };

// The built-in configuration of a class (tables built at the first call).
SoundConfig sound_config_builtin(SoundClass c);
// The built-in class for a bike class text: "50", a class ending in "f"
// (four-strokes), else two-strokes; NULL gives the four-stroke.
SoundClass sound_class_of(const char* bike_class);

// Sets taps first..last (clamped into 0..15) of the pipe echo: the tap gains
// share gain; the path lengths run from length down by up to min(length,
// spread), crowding toward the far end; a tap's delay is the echo's travel
// down the pipe and back, 2 x 44100 x L / 1140.63 samples, kept in 0..32767.
void engsnd_set_pipe(SoundConfig* c, float length, float spread, float gain, int first, int last);

// Reads ".braap" lines over the configuration (see above); a "soundtable"
// line takes the table that load_table returns for the name, unless NULL.
// Afterwards empty bias and scale lists hold 0 and 1.
using SoundTableLoader = const SoundTable* (*)(const char* name);
void sound_config_parse(SoundConfig* c, const ScanSource& src, SoundTableLoader load_table);
