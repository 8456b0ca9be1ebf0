#pragma once
// What the two SDL sound drivers share: SDL's audio subsystem for the time a
// driver is open, and one device with the buffers its mixer works in.
#include "platform/vorn_mixer.h"

#include <SDL.h>

#include <cstddef>

struct VornSdlDevice {
    SDL_AudioDeviceID device = 0;
    VornMixer mixer{};
    uint8_t* out = nullptr;          // what the mixer writes into
    int32_t* accumulators = nullptr; // left, then right, frames each
};

// Logs the driver's opening line and starts SDL's audio; 0 after "Audio already
// open\n" when the driver is open, or "No audio device\n" when SDL has none.
int vorn_sdl_audio_begin(const char* opening, bool already_open);
// The output block and the accumulators of a mixer of frames frames; 0 after
// "malloc() failed\n".
int vorn_sdl_device_buffers(VornSdlDevice* d, size_t out_bytes, int32_t frames);
// Closes the device, dropping what it still has queued, frees the buffers and
// ends SDL's audio (started by vorn_sdl_audio_begin).
void vorn_sdl_device_release(VornSdlDevice* d);
// 1 after "Closing audio\n" when the driver is open, else 0 after "Can't close audio, not open\n".
int vorn_sdl_audio_closing(bool open);
