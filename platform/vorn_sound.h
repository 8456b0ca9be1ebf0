#pragma once
// Sound output through one of three interchangeable drivers, each a table of
// sixteen operations; exactly one is current at a time and the vorn_sound_*
// calls go to it. Voices hold 8-bit unsigned mono PCM (128 = silence);
// volumes run 0..32767, pans -32768 (left) .. 32767 (right) with 0 the centre,
// rates are in Hz.
//
// The drivers:
//  - callback: an SDL audio device whose callback runs the software mixer
//    (chosen first, option "dsnd", default on);
//  - queued: the software mixer on an audio thread of our own that queues
//    fragments of 1/64 s to an SDL audio device, keeping "sound-mixahead"
//    milliseconds ahead (option "waveout", default on);
//  - read-back: the software mixer run on request, one block per call, for
//    recording the game's audio; no device.
// Voices belong to the driver that made them and are freed before it closes.
#include <cstdint>

struct VornWindow;
struct VornSound;  // an open driver
struct VornVoice;

struct VornSoundDriver {
    VornSound* (*open)(VornWindow* window);
    VornSound* (*open_readback)(VornWindow* window, int32_t rate, int32_t frames_per_block);
    void (*close)(VornSound* sound);
    int (*commit)(VornSound* sound);
    const uint8_t* (*read_block)(VornSound* sound);
    VornVoice* (*sample_new)(VornSound* sound, int32_t length, const void* data, int32_t rate);
    VornVoice* (*voice_dup)(VornVoice* voice);
    void (*voice_free)(VornVoice* voice);
    int (*play)(VornVoice* voice);
    int (*stop)(VornVoice* voice);
    int (*set_rate)(VornVoice* voice, int32_t hz);
    int (*set_volume)(VornVoice* voice, int32_t volume);
    int (*set_pan)(VornVoice* voice, int32_t pan);
    int (*set_loop)(VornVoice* voice, int flag);
    int32_t (*position)(VornVoice* voice);
    int (*write)(VornVoice* voice, int32_t length, const void* data, int32_t offset);
};

// Opens a playback driver on the window: the callback driver when "dsnd" is on,
// else (or when it failed) the queued driver when "waveout" is on. NULL when a
// driver is already current, both are off or both failed (the game then runs
// silent; the drivers log why).
VornSound* vorn_sound_open(VornWindow* window);
// Opens the read-back driver: stereo, 8-bit, at rate (Hz) with frames_per_block
// frames a block. NULL when a driver is already current or it failed.
VornSound* vorn_sound_open_readback(VornWindow* window, int32_t rate, int32_t frames_per_block);
// Closes the current driver; afterwards none is current. A handle that is not
// the current driver's does nothing.
void vorn_sound_close(VornSound* sound);
// 1 while a driver is current.
int vorn_sound_is_open();

// The current driver's operations. Without a current driver each returns 0 or NULL.
int vorn_sound_commit(VornSound* sound);  // once a frame after the voices were updated
// One mixed block of the read-back driver: frames x 2 bytes, left then right,
// valid until the next call; NULL from the playback drivers.
const uint8_t* vorn_sound_read_block(VornSound* sound);
// A voice from length bytes of 8-bit unsigned mono PCM at rate Hz (0: the
// driver's own rate), stopped, full volume, centred, not looping.
VornVoice* vorn_sound_sample_new(VornSound* sound, int32_t length, const void* data, int32_t rate);
VornVoice* vorn_sound_voice_dup(VornVoice* voice);
void vorn_sound_voice_free(VornVoice* voice);
int vorn_sound_voice_play(VornVoice* voice);   // from the start; a playing voice restarts
int vorn_sound_voice_stop(VornVoice* voice);
int vorn_sound_voice_set_rate(VornVoice* voice, int32_t hz);
int vorn_sound_voice_set_volume(VornVoice* voice, int32_t volume);
int vorn_sound_voice_set_pan(VornVoice* voice, int32_t pan);
int vorn_sound_voice_set_loop(VornVoice* voice, int flag);
// Byte offset of the play cursor in the sample data.
int32_t vorn_sound_voice_position(VornVoice* voice);
// Copies data into the sample at an offset, wrapping at its end.
int vorn_sound_voice_write(VornVoice* voice, int32_t length, const void* data, int32_t offset);

// The three drivers.
const VornSoundDriver* vorn_sound_callback_driver();
const VornSoundDriver* vorn_sound_queue_driver();
const VornSoundDriver* vorn_sound_readback_driver();
// Replaces the drivers that open chooses from (tests); NULL restores each one.
// Refused (0) while a driver is current.
int vorn_sound_set_drivers_for_tests(const VornSoundDriver* callback, const VornSoundDriver* queue,
                                     const VornSoundDriver* readback);
