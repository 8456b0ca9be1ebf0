// The queued driver: an SDL audio device without a callback, fed by an audio
// thread of our own that mixes fragments of 1/64 s and queues them, keeping
// "sound-mixahead" milliseconds ahead of the device. One per process.
#include "platform/vorn_audio_pump.h"
#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_sound_mixed.h"

#include <SDL.h>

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
    SDL_AudioDeviceID device = 0;
    VornMixer mixer{};
    uint8_t* block = nullptr;     // the 64 fragments, then a spare 2048 bytes
    int32_t* accumulators = nullptr;
    VornAudioSink sink{};
    VornAudioPump pump;
    SDL_Thread* thread = nullptr;
};

QueueAudio* g_audio = nullptr;

int sink_queue(void* ctx, const void* data, uint32_t bytes) {
    return SDL_QueueAudio(static_cast<QueueAudio*>(ctx)->device, data, bytes) == 0;
}
uint32_t sink_queued(void* ctx) { return SDL_GetQueuedAudioSize(static_cast<QueueAudio*>(ctx)->device); }
void sink_reset(void* ctx) { SDL_ClearQueuedAudio(static_cast<QueueAudio*>(ctx)->device); }
void sink_sleep(void*, int ms) { SDL_Delay(Uint32(ms)); }
int64_t sink_now(void*) { return int64_t(SDL_GetTicks64()); }

int audio_thread(void* data) {
    vorn_audio_pump_run(&static_cast<QueueAudio*>(data)->pump);
    return 0;
}

void release(QueueAudio* a) {
    if (a->device) {
        SDL_ClearQueuedAudio(a->device);
        SDL_CloseAudioDevice(a->device);
    }
    std::free(a->block);
    std::free(a->accumulators);
    delete a;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

VornSound* queue_open(VornWindow*) {
    vorn_log("Opening waveOut audio...\n");
    if (g_audio) {
        vorn_log("Audio already open\n");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        vorn_log("No audio device\n");
        return nullptr;
    }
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
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_U8;
    want.channels = Uint8(channels);
    want.samples = 512;
    SDL_AudioSpec have{};
    a->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!a->device) {
        vorn_log("Can't open waveOut\n");
        release(a);
        return nullptr;
    }
    const int32_t frames = std::max(rate / kAudioFragments, 1);
    const int32_t fragment_bytes = frames * channels;
    a->block = static_cast<uint8_t*>(std::malloc(size_t(kAudioFragments) * size_t(fragment_bytes) + 2048));
    a->accumulators = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(frames) * 2));
    if (!a->block || !a->accumulators) {
        vorn_log("malloc() failed\n");
        release(a);
        return nullptr;
    }
    vorn_mixer_init(&a->mixer, rate, frames, channels == 2, 0, budget, a->block, a->accumulators,
                    a->accumulators + frames);
    a->sink = {a, sink_queue, sink_queued, sink_reset, sink_sleep, sink_now};
    a->pump.mixer = &a->mixer;
    a->pump.lock = &g_lock;
    a->pump.fragments = a->block;
    a->pump.fragment_bytes = fragment_bytes;
    a->pump.mixahead = mixahead;
    a->pump.sink = &a->sink;
    a->thread = SDL_CreateThreadWithStackSize(audio_thread, "audio", 256 * 1024, a);
    if (!a->thread) {
        vorn_log("Can't create thread\n");
        release(a);
        return nullptr;
    }
    SDL_PauseAudioDevice(a->device, 0);
    g_audio = a;
    vorn_log("Audio opened!\n");
    return reinterpret_cast<VornSound*>(a);
}

void queue_close(VornSound*) {
    if (!g_audio) {
        vorn_log("Can't close audio, not open\n");
        return;
    }
    QueueAudio* a = g_audio;
    vorn_log("Closing audio\n");
    // The thread sees the request at its next fragment (or while it waits) and ends.
    a->pump.stop.store(1);
    SDL_WaitThread(a->thread, nullptr);
    g_audio = nullptr;
    release(a);
}

VornSound* queue_open_readback(VornWindow*, int32_t, int32_t) { return nullptr; }
const uint8_t* queue_read_block(VornSound*) { return nullptr; }

// The handle is not needed: there is one mixer.
VornVoice* queue_sample_new(VornSound*, int32_t length, const void* data, int32_t rate) {
    QueueGuard g;
    return g_audio ? vorn_mix_sample_new(&g_audio->mixer, length, data, rate) : nullptr;
}

constexpr VornSoundDriver kQueue =
    vorn_mixed_driver<QueueGuard>(queue_open, queue_open_readback, queue_close, queue_read_block, queue_sample_new);

}  // namespace

const VornSoundDriver* vorn_sound_queue_driver() { return &kQueue; }
