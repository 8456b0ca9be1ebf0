#pragma once
// The software mixer of the queued and read-back sound drivers: voices of
// 8-bit unsigned mono samples (128 = silence), resampled once to the mixer rate
// when made, stepped at their playback rate with a 31-bit fraction, scaled
// through 31 volume tables and summed into integer accumulators, loudest first
// within a voice budget. A level change waits for the waveform's next crossing
// of the middle line, so volume changes do not click.
//
// Not thread-safe: a driver that mixes on another thread holds its own lock
// around every call.
#include <cstdint>

struct VornVoice;

// One channel of a voice in its level list.
struct VornMixNode {
    VornVoice* voice;
    VornMixNode* next;
    VornMixNode* prev;
    uint32_t pos;         // read offset into the sample data, 0 .. length - 1 while playing
    uint32_t frac;        // 31-bit fraction of the read offset
    int32_t level;        // 0..31, from volume and pan
    int32_t level_used;   // the level of the last block (volume changes wait for a crossing)
};

// Sample data shared by a voice and its duplicates; freed with the last of them.
struct VornSampleData {
    int32_t refs;
    int32_t length;  // bytes = frames, at least 1
    uint8_t* bytes;  // length bytes, 128 = silence
};

enum : uint32_t {
    kVoiceLoop = 1,
    kVoicePlaying = 2,     // linked into the level lists
    kVoiceRestart = 4,     // play() asked for the start; cleared after the next block
    kVoiceFinished = 8,    // stopped or ran off its end; unlinked after the next block
};

struct VornMixer;

struct VornVoice {
    VornMixNode node[2];  // left, right (the right one is linked on stereo mixers only)
    VornMixer* mixer;
    int32_t mixer_rate;   // Hz
    int32_t rate;         // playback rate, Hz, 0 .. kMixMaxRate
    int32_t volume;       // 0..32767
    int32_t pan;          // -32768 (left) .. 32767 (right), 0 centre
    uint32_t flags;
    VornSampleData* data;
};

constexpr int kMixLevels = 32;
constexpr int32_t kMixMaxRate = 4000000;      // playback rates above this are clamped
constexpr int32_t kMixMinMixerRate = 4000;    // a mixer runs between these rates
constexpr int32_t kMixMaxMixerRate = 192000;
constexpr int32_t kMixMaxFrames = 65536;      // frames per block
constexpr int64_t kMixMaxSampleBytes = int64_t(1) << 26;  // resampled data of one voice

// One mixer. The driver owns the buffers and may move out between blocks.
struct VornMixer {
    uint8_t* out;       // frames x channels bytes (x 2 with bits16)
    int32_t* left;      // frames accumulators
    int32_t* right;     // frames accumulators; unused on mono mixers
    int32_t frames;     // per block, 1 .. kMixMaxFrames
    int32_t budget;     // channel nodes heard per block ("sound-channels")
    int32_t stereo;     // 1: left then right interleaved; 0: mono from the left levels
    int32_t rate;       // Hz, kMixMinMixerRate .. kMixMaxMixerRate
    int32_t bits16;     // 1: native signed 16-bit output; 0: unsigned 8-bit
    VornMixNode* lists[2][kMixLevels];  // heads, per channel and level
};

// Sets up a mixer over the driver's buffers with empty lists. 0 when a value is
// out of range (nothing is kept then).
int vorn_mixer_init(VornMixer* m, int32_t rate, int32_t frames, int32_t stereo, int32_t bits16, int32_t budget,
                    uint8_t* out, int32_t* left, int32_t* right);
// Bytes of one output block.
int32_t vorn_mixer_block_bytes(const VornMixer* m);

// A stopped voice over a copy of the data resampled (nearest sample) from rate
// to the mixer rate; rate 0 keeps the data as it is, data NULL gives silence.
// Volume 32767, pan 0 (-32768 on mono mixers), no loop. NULL when length or rate
// is not positive, the resampled data would pass kMixMaxSampleBytes, or memory ran out.
VornVoice* vorn_mix_sample_new(VornMixer* m, int32_t length, const void* data, int32_t rate);
// A stopped voice sharing the other's data; NULL when memory ran out.
VornVoice* vorn_mix_voice_dup(VornVoice* v);
// Unlinks and frees the voice; the data goes with its last voice. NULL does nothing.
void vorn_mix_voice_free(VornVoice* v);
// Starts from the beginning at the next block (a playing voice restarts).
void vorn_mix_voice_play(VornVoice* v);
// The voice finishes at the next block (after its waveform's next crossing).
void vorn_mix_voice_stop(VornVoice* v);
void vorn_mix_voice_set_rate(VornVoice* v, int32_t hz);    // clamped to 0 .. kMixMaxRate
void vorn_mix_voice_set_loop(VornVoice* v, int flag);
void vorn_mix_voice_set_volume(VornVoice* v, int32_t volume);  // clamped to 0..32767
void vorn_mix_voice_set_pan(VornVoice* v, int32_t pan);        // clamped; -32768 on mono mixers
// Byte offset of the read cursor while playing with no restart pending, else 0.
int32_t vorn_mix_voice_position(const VornVoice* v);
// Copies length bytes into the data at offset (taken modulo the data length),
// wrapping at its end; of a longer run only the last data-length bytes land.
void vorn_mix_voice_write(VornVoice* v, int32_t length, const void* data, int32_t offset);

// Mixes one block of m->frames frames into m->out.
void vorn_mix_block(VornMixer* m);

// The value a sample byte adds to an accumulator at a level (0..31); level 0 adds nothing.
int32_t vorn_mix_table_value(int level, uint8_t sample);
