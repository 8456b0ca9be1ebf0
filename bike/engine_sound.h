#pragma once
// Engine sound of the 160 rider slots. Each slot owns a looping 8-bit voice of
// 32768 samples played at 44100 Hz (times the Doppler factor), into which every
// frame writes freshly made sound 0.1 s ahead of the play cursor. The sound is
// made by engine firings: at each one four wavetable voices restart from the
// cells of the bike's sound table around its engine speed and load (weighted
// bilinearly), and their sum runs through the 16-tap echo of the exhaust pipe.
// A bike's ".braap" file is found from its graphics texture name, else the
// class's default file, else the built-in configuration stays.
#include "bike/sound_config.h"
#include "bike/vec3.h"

#include <cstdint>

struct Bike;
struct VfsFile;
struct VornSound;
struct VornVoice;

struct WaveVoice {
    const float* data;  // a cell's samples; NULL before the first firing
    int32_t count;      // samples at data; reads past them give silence
    float gain;
    uint32_t pos;       // read position, 10 fractional bits
    uint32_t step;
};

struct EngineSound {
    VornVoice* voice;           // NULL without a sound driver
    SoundConfig config;
    float* history;             // kSoundRing output samples, owned; NULL while unused
    float cycle_frequency;      // Hz of engine firings
    float previous_rpm;
    int32_t write_pos;          // 0 .. kSoundRing - 1
    uint32_t phase;             // 24-bit fraction of the firing cycle
    uint32_t phase_step;
    uint32_t firings;
    WaveVoice voices[4];
};

// Where the sound is heard from: the eye, the camera's right axis (the first
// column of the view rotation) and the listener's velocity (ft/s).
struct SoundListener {
    Vec3f eye;
    Vec3f right;
    Vec3f velocity;
};

// What a frame of engine sound is made from.
struct EngineState {
    float rpm;
    float torque;       // lbf ft
    Vec3f position;     // the frame body's, ft
    Vec3f velocity;     // the frame body's, ft/s
};

// What the voice plays at: rate (Hz), volume (0..32767) and pan (-32767..32767).
struct EngineVoiceSettings {
    int32_t rate, volume, pan;
};

// ---- One engine sound ----

// Sets up the sound for a bike (or none: the four-stroke) with its voice on the
// driver given to engsnd_set_sound; texture NULL means the bike's graphics texture.
void engsnd_init(EngineSound* es, const Bike* bike, const char* texture);
// Frees the voice and the history; the record is unused afterwards.
void engsnd_release(EngineSound* es);
// One frame: makes the samples the voice needs and places it for the listener,
// at volume (0..1: the volume setting and the play state).
void engsnd_update(const Bike* bike, EngineSound* es, float volume, const SoundListener& listener);
void engsnd_update_state(EngineSound* es, const EngineState& s, float volume, const SoundListener& listener);
// Samples to make to stay 4410 (0.1 s) ahead of the cursor: at most 8820, and
// none while the writer is already ahead of the cursor.
int32_t engsnd_samples_needed(int32_t cursor, int32_t write_pos);
// Makes n samples into the history at rpm and torque (n at most kSoundRing).
void engsnd_synthesise(EngineSound* es, float rpm, float torque, int32_t n);
// The longest run of samples whose pipe echo is summed at once (tests; 0: the default).
void engsnd_set_echo_run_for_tests(int32_t samples);
// Doppler, distance and direction: the voice settings for a source heard by the listener.
EngineVoiceSettings engsnd_voice_settings(Vec3f position, Vec3f velocity, float volume, const SoundListener& l);

// The ".braap" files tried for a texture name, in order: its extension
// replaced, then each "-" part of the file name dropped from the end.
int engsnd_braap_names(const char* texture, char names[][1024], int max_names);
// "@default<class>.braap" for the classes "50", "125", "250f", "250", "450f";
// NULL for others or when the file is missing.
VfsFile* engsnd_default_file(const Bike* bike);

// ---- The rider slots ----

// The open driver the slots' voices are made on (NULL: none, the game is silent).
void engsnd_set_sound(VornSound* sound);
// Every slot unused (start-up).
void engsnd_clear_slots();
// Sets up a slot's sound for its bike (freeing what the slot held).
void engsnd_slot_init(int slot, const Bike* bike, const char* texture);
// Frees a slot's voice and sound; race reset calls it before it makes the
// slot's new bike, and for every slot at world teardown.
void engsnd_slot_free(int slot);
void engsnd_free_slots();
// 1 when the slot's sound is set up with a voice.
int engsnd_active(int slot);
EngineSound* engsnd_slot(int slot);
// One frame of every active slot with a bike in the race.
void engsnd_update_slots(float volume, const SoundListener& listener);
// Frees the cached sound tables (program exit, after the slots were freed).
void engsnd_free_tables();
