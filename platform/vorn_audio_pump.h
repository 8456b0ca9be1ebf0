#pragma once
// The loop of the queued driver's audio thread, behind a sink, so a test can
// drive it with a fake device and a virtual clock. Each turn mixes one fragment
// of 1/64 s under the mixer lock, hands it to the sink outside the lock, and
// once mix-ahead fragments are out waits (15 ms sleeps) until no more than
// mix-ahead - 1 fragments are still queued. A device that drains nothing for
// about a second is reset, and the thread keeps running.
#include "platform/vorn_mixer.h"

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int kAudioFragments = 64;
constexpr int kAudioPollMs = 15;
constexpr int kAudioTimeoutMs = 1000;

struct VornAudioSink {
    void* ctx;
    int (*queue)(void* ctx, const void* data, uint32_t bytes);  // 1 when taken
    uint32_t (*queued)(void* ctx);                               // bytes not yet played
    void (*reset)(void* ctx);                                    // drops what is queued
    void (*sleep_ms)(void* ctx, int ms);
    int64_t (*now_ms)(void* ctx);
};

struct VornAudioPump {
    VornMixer* mixer;          // mixes into the fragments (its out pointer moves)
    std::mutex* lock;          // held around every block mix
    uint8_t* fragments;        // kAudioFragments fragments of fragment_bytes, back to back
    int32_t fragment_bytes;
    int32_t mixahead;          // fragments kept queued, 1..32
    const VornAudioSink* sink;
    std::atomic<int> stop{0};  // set by close; the loop clears it as it ends
    std::atomic<int> error{0}; // a write failed at some point
    int64_t fragments_written = 0;
};

// Mix-ahead in fragments for "sound-mixahead" milliseconds: ms x 64 / 1000 in 1..32.
int32_t vorn_audio_mixahead(int32_t ms);
// Runs until stop is set; logs "Audio thread begin\n" and "Audio thread end\n".
void vorn_audio_pump_run(VornAudioPump* p);
