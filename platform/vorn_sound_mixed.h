#pragma once
// The voice operations of the drivers built on the software mixer (slots 6 to
// 15 of a driver table), each run under the driver's guard: a lock of its mixer
// where another thread mixes, nothing for the read-back driver.
#include "platform/vorn_mixer.h"
#include "platform/vorn_sound.h"

struct VornNoGuard {};

template <class Guard>
struct VornMixedVoiceOps {
    static VornVoice* dup(VornVoice* v) {
        [[maybe_unused]] Guard g;
        return vorn_mix_voice_dup(v);
    }
    static void free(VornVoice* v) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_free(v);
    }
    static int play(VornVoice* v) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_play(v);
        return 1;
    }
    static int stop(VornVoice* v) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_stop(v);
        return 1;
    }
    static int set_rate(VornVoice* v, int32_t hz) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_set_rate(v, hz);
        return 1;
    }
    static int set_volume(VornVoice* v, int32_t volume) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_set_volume(v, volume);
        return 1;
    }
    static int set_pan(VornVoice* v, int32_t pan) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_set_pan(v, pan);
        return 1;
    }
    static int set_loop(VornVoice* v, int flag) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_set_loop(v, flag);
        return 1;
    }
    static int32_t position(VornVoice* v) {
        [[maybe_unused]] Guard g;
        return vorn_mix_voice_position(v);
    }
    static int write(VornVoice* v, int32_t length, const void* data, int32_t offset) {
        [[maybe_unused]] Guard g;
        vorn_mix_voice_write(v, length, data, offset);
        return 1;
    }
};

// Every driver on the mixer returns 1 from its commit and does nothing.
inline int vorn_mixed_commit(VornSound*) { return 1; }

// A driver table: the driver's own open, close, read-back and sample slots with
// the mixer's voice operations under Guard.
template <class Guard>
constexpr VornSoundDriver vorn_mixed_driver(VornSound* (*open)(VornWindow*),
                                            VornSound* (*open_readback)(VornWindow*, int32_t, int32_t),
                                            void (*close)(VornSound*), const uint8_t* (*read_block)(VornSound*),
                                            VornVoice* (*sample_new)(VornSound*, int32_t, const void*, int32_t)) {
    using Ops = VornMixedVoiceOps<Guard>;
    return {open,          open_readback,   close,         vorn_mixed_commit, read_block,     sample_new,
            Ops::dup,      Ops::free,       Ops::play,     Ops::stop,         Ops::set_rate,  Ops::set_volume,
            Ops::set_pan,  Ops::set_loop,   Ops::position, Ops::write};
}

// A playback driver on the mixer: no read-back operations.
inline VornSound* vorn_mixed_no_readback(VornWindow*, int32_t, int32_t) { return nullptr; }
inline const uint8_t* vorn_mixed_no_block(VornSound*) { return nullptr; }
template <class Guard>
constexpr VornSoundDriver vorn_playback_driver(VornSound* (*open)(VornWindow*), void (*close)(VornSound*),
                                               VornVoice* (*sample_new)(VornSound*, int32_t, const void*, int32_t)) {
    return vorn_mixed_driver<Guard>(open, vorn_mixed_no_readback, close, vorn_mixed_no_block, sample_new);
}
