// The queued driver: an SDL audio device without a callback, fed by an audio
// thread of our own that mixes fragments of 1/64 s and queues them, keeping
// "sound-mixahead" milliseconds ahead of the device. One per process.
#include "platform/vorn_audio_pump.h"
#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_sdl_audio.h"
#include "platform/vorn_sound_mixed.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

std::mutex g_lock;  // the mixer's voices and lists, shared with the audio thread

struct QueueGuard {
    QueueGuard() { g_lock.lock(); }
    ~QueueGuard() { g_lock.unlock(); }
};

struct QueueAudio {
    VornSdlDevice dev;  // its output: the 64 fragments, then a spare 2048 bytes
    VornAudioSink sink{};
    VornAudioPump pump;
    SDL_Thread* thread = nullptr;
};

QueueAudio* g_audio = nullptr;

SDL_AudioDeviceID device_of(void* ctx) { return static_cast<QueueAudio*>(ctx)->dev.device; }
int sink_queue(void* ctx, const void* data, uint32_t bytes) { return SDL_QueueAudio(device_of(ctx), data, bytes) == 0; }
uint32_t sink_queued(void* ctx) { return SDL_GetQueuedAudioSize(device_of(ctx)); }
void sink_reset(void* ctx) { SDL_ClearQueuedAudio(device_of(ctx)); }
void sink_sleep(void*, int ms) { SDL_Delay(Uint32(ms)); }
int64_t sink_now(void*) { return int64_t(SDL_GetTicks64()); }

int audio_thread(void* data) {
    vorn_audio_pump_run(&static_cast<QueueAudio*>(data)->pump);
    return 0;
}

void release(QueueAudio* a) {
    vorn_sdl_device_release(&a->dev);
    delete a;
}

VornSound* queue_open(VornWindow*) {
    if (!vorn_sdl_audio_begin("Opening waveOut audio...\n", g_audio != nullptr)) return nullptr;
    char* name = nullptr;
    SDL_AudioSpec info{};
    int channels = 2;
    if (SDL_GetDefaultAudioInfo(&name, &info, 0) == 0) {
        vorn_log("Found a %s\n", name ? name : "default");
        channels = info.channels >= 2 ? 2 : 1;
        SDL_free(name);
    } else {
        vorn_log("Found a %s\n", "default");
    }
    int32_t budget = vorn_option_int("sound-channels", 16);
    // No rate at all means the default; others are kept to what the mixer can run.
    int32_t rate = vorn_option_int("sound-rate", 22050);
    rate = rate <= 0 ? 22050 : std::clamp(rate, kMixMinMixerRate, kMixMaxMixerRate);
    int32_t mixahead = vorn_audio_mixahead(vorn_option_int("sound-mixahead", 125));
    vorn_log("Waveout rate: %d\n", rate);
    vorn_log("Waveout channels: %d\n", budget);
    vorn_log("Waveout mixahead: %d\n", mixahead * 1000 / kAudioFragments);

    QueueAudio* a = new (std::nothrow) QueueAudio;
    if (!a) {
        vorn_log("malloc() failed\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    VornSdlDevice& d = a->dev;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_U8;
    want.channels = Uint8(channels);
    want.samples = 512;
    SDL_AudioSpec have{};
    d.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!d.device) {
        vorn_log("Can't open waveOut\n");
        release(a);
        return nullptr;
    }
    const int32_t frames = std::max(rate / kAudioFragments, 1);
    const int32_t fragment_bytes = frames * channels;
    if (!vorn_sdl_device_buffers(&d, size_t(kAudioFragments) * size_t(fragment_bytes) + 2048, frames)) {
        release(a);
        return nullptr;
    }
    vorn_mixer_init(&d.mixer, rate, frames, channels == 2, 0, budget, d.out, d.accumulators, d.accumulators + frames);
    a->sink = {a, sink_queue, sink_queued, sink_reset, sink_sleep, sink_now};
    a->pump.mixer = &d.mixer;
    a->pump.lock = &g_lock;
    a->pump.fragments = d.out;
    a->pump.fragment_bytes = fragment_bytes;
    a->pump.mixahead = mixahead;
    a->pump.sink = &a->sink;
    a->thread = SDL_CreateThreadWithStackSize(audio_thread, "audio", 256 * 1024, a);
    if (!a->thread) {
        vorn_log("Can't create thread\n");
        release(a);
        return nullptr;
    }
    SDL_PauseAudioDevice(d.device, 0);
    g_audio = a;
    vorn_log("Audio opened!\n");
    return reinterpret_cast<VornSound*>(a);
}

void queue_close(VornSound*) {
    if (!vorn_sdl_audio_closing(g_audio != nullptr)) return;
    QueueAudio* a = g_audio;
    // The thread sees the request at its next fragment (or while it waits) and ends.
    a->pump.stop.store(1);
    SDL_WaitThread(a->thread, nullptr);
    g_audio = nullptr;
    release(a);
}

// The handle is not needed: there is one mixer.
VornVoice* queue_sample_new(VornSound*, int32_t length, const void* data, int32_t rate) {
    QueueGuard g;
    return g_audio ? vorn_mix_sample_new(&g_audio->dev.mixer, length, data, rate) : nullptr;
}

constexpr VornSoundDriver kQueue = vorn_playback_driver<QueueGuard>(queue_open, queue_close, queue_sample_new);

}  // namespace

const VornSoundDriver* vorn_sound_queue_driver() { return &kQueue; }
