// The read-back driver: the software mixer run on request, one block per call,
// stereo and 8-bit, on the calling thread; no device and no lock.
#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_sound_mixed.h"

#include <cstdlib>
#include <new>

namespace {

struct Readback {
    VornMixer mixer;
    uint8_t* buffer;  // left and right accumulators, then the output block
};

Readback* as_readback(VornSound* s) { return reinterpret_cast<Readback*>(s); }

VornSound* readback_open(VornWindow*) { return nullptr; }

VornSound* readback_open_readback(VornWindow*, int32_t rate, int32_t frames) {
    vorn_log("Opening readback audio...\n");
    if (rate < kMixMinMixerRate || rate > kMixMaxMixerRate || frames < 1 || frames > kMixMaxFrames) {
        vorn_log("Bad readback format: %d Hz, %d frames\n", rate, frames);
        return nullptr;
    }
    // One allocation of frames x 10 bytes: two i32 accumulators and two output bytes a frame.
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(frames) * 10));
    Readback* s = new (std::nothrow) Readback{};
    if (!buffer || !s) {
        std::free(buffer);
        delete s;
        vorn_log("Malloc failed\n");
        return nullptr;
    }
    s->buffer = buffer;
    auto* left = reinterpret_cast<int32_t*>(buffer);
    vorn_mixer_init(&s->mixer, rate, frames, 1, 0, vorn_option_int("sound-channels", 16), buffer + size_t(frames) * 8,
                    left, left + frames);
    vorn_log("Audio opened!\n");
    return reinterpret_cast<VornSound*>(s);
}

void readback_close(VornSound* sound) {
    Readback* s = as_readback(sound);
    if (!s) return;
    std::free(s->buffer);
    delete s;
}

const uint8_t* readback_read_block(VornSound* sound) {
    Readback* s = as_readback(sound);
    if (!s) return nullptr;
    vorn_mix_block(&s->mixer);
    return s->mixer.out;
}

VornVoice* readback_sample_new(VornSound* sound, int32_t length, const void* data, int32_t rate) {
    return sound ? vorn_mix_sample_new(&as_readback(sound)->mixer, length, data, rate) : nullptr;
}

constexpr VornSoundDriver kReadback = vorn_mixed_driver<VornNoGuard>(
    readback_open, readback_open_readback, readback_close, readback_read_block, readback_sample_new);

}  // namespace

const VornSoundDriver* vorn_sound_readback_driver() { return &kReadback; }
