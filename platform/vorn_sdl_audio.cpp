/*
 * Holds the opening and closing steps sound drivers share. A successful begin is paired with one
 * release, which frees the buffers and ends the SDL audio that begin started.
 */
#include "platform/vorn_sdl_audio.h"

#include "platform/vorn_log.h"

#include <cstdlib>

int vorn_sdl_audio_begin(const char* opening, bool already_open) {
    vorn_log("%s", opening);
    if (already_open) {
        vorn_log("Audio already open\n");
        return 0;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        vorn_log("No audio device\n");
        return 0;
    }
    return 1;
}

int vorn_sdl_device_buffers(VornSdlDevice* d, size_t out_bytes, int32_t frames) {
    d->out = static_cast<uint8_t*>(std::malloc(out_bytes));
    // Two 32-bit sums per frame: 512 frames take 4096 bytes.
    d->accumulators = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(frames) * 2));
    // After a failure the block that did succeed stays in d for vorn_sdl_device_release to free.
    if (d->out && d->accumulators) return 1;
    vorn_log("malloc() failed\n");
    return 0;
}

void vorn_sdl_device_release(VornSdlDevice* d) {
    // Id 0 means no device was opened, so a half-finished open can be released too.
    if (d->device) {
        SDL_ClearQueuedAudio(d->device);
        SDL_CloseAudioDevice(d->device);
    }
    std::free(d->out);
    std::free(d->accumulators);
    *d = VornSdlDevice{};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int vorn_sdl_audio_closing(bool open) {
    vorn_log(open ? "Closing audio\n" : "Can't close audio, not open\n");
    return open ? 1 : 0;
}
