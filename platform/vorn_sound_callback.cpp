// The callback driver: an SDL audio device whose callback runs the software
// mixer, 16-bit stereo at the device's rate (44100 Hz asked). The device's own
// thread mixes, so every voice operation holds the mixer lock. One per process.
#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_sdl_audio.h"
#include "platform/vorn_sound_mixed.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr int kCallbackRate = 44100;
constexpr int kCallbackFrames = 1024;  // about 23 ms a block at 44100 Hz

std::mutex g_lock;

struct CallbackGuard {
    CallbackGuard() { g_lock.lock(); }
    ~CallbackGuard() { g_lock.unlock(); }
};

struct CallbackAudio {
    VornSdlDevice dev;
    int32_t block_bytes = 0;
    int32_t taken = 0;  // bytes of the current block already handed to the device
};

CallbackAudio* g_audio = nullptr;

// The device asks for len bytes; blocks are mixed as they are used up.
void fill(void* data, Uint8* stream, int len) {
    auto* a = static_cast<CallbackAudio*>(data);
    std::lock_guard<std::mutex> g(g_lock);
    while (len > 0) {
        if (a->taken >= a->block_bytes) {
            vorn_mix_block(&a->dev.mixer);
            a->taken = 0;
        }
        int n = std::min(len, a->block_bytes - a->taken);
        std::memcpy(stream, a->dev.out + a->taken, size_t(n));
        a->taken += n;
        stream += n;
        len -= n;
    }
}

void release(CallbackAudio* a) {
    vorn_sdl_device_release(&a->dev);
    delete a;
}

VornSound* callback_open(VornWindow*) {
    if (!vorn_sdl_audio_begin("Opening audio callback...\n", g_audio != nullptr)) return nullptr;
    CallbackAudio* a = new (std::nothrow) CallbackAudio;
    if (!a) {
        vorn_log("malloc() failed\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kCallbackRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = fill;
    want.userdata = a;
    SDL_AudioSpec have{};
    VornSdlDevice& d = a->dev;
    d.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!d.device) {
        vorn_log("Can't open audio: %s\n", SDL_GetError());
        release(a);
        return nullptr;
    }
    const int32_t rate = have.freq, frames = std::clamp<int32_t>(have.samples, 64, kMixMaxFrames);
    if (!vorn_sdl_device_buffers(&d, size_t(frames) * 4, frames)) {
        release(a);
        return nullptr;
    }
    const int32_t budget = vorn_option_int("sound-channels", 16);
    if (!vorn_mixer_init(&d.mixer, rate, frames, 1, 1, budget, d.out, d.accumulators, d.accumulators + frames)) {
        vorn_log("Unusable audio rate: %d\n", rate);
        release(a);
        return nullptr;
    }
    a->block_bytes = vorn_mixer_block_bytes(&d.mixer);
    a->taken = a->block_bytes;
    const char* driver = SDL_GetCurrentAudioDriver();
    vorn_log("Found a %s\n", driver ? driver : "default");
    vorn_log("Audio rate: %d\n", rate);
    vorn_log("Audio channels: %d\n", d.mixer.budget);
    g_audio = a;
    SDL_PauseAudioDevice(d.device, 0);
    vorn_log("Audio opened!\n");
    return reinterpret_cast<VornSound*>(a);
}

void callback_close(VornSound*) {
    if (!vorn_sdl_audio_closing(g_audio != nullptr)) return;
    CallbackAudio* a = g_audio;
    g_audio = nullptr;
    // Closing waits for the device's thread, which may be in the callback:
    // the lock is not held here.
    release(a);
}

VornVoice* callback_sample_new(VornSound*, int32_t length, const void* data, int32_t rate) {
    CallbackGuard g;
    return g_audio ? vorn_mix_sample_new(&g_audio->dev.mixer, length, data, rate) : nullptr;
}

constexpr VornSoundDriver kCallback =
    vorn_playback_driver<CallbackGuard>(callback_open, callback_close, callback_sample_new);

}  // namespace

const VornSoundDriver* vorn_sound_callback_driver() { return &kCallback; }
