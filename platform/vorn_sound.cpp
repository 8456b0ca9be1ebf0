// Driver selection and the dispatch to the current driver.
#include "platform/vorn_sound.h"

#include "platform/vorn_error.h"
#include "platform/vorn_options.h"

namespace {

// Replacements set by vorn_sound_set_drivers_for_tests.
const VornSoundDriver* g_callback = nullptr;  // NULL: the built-in one
const VornSoundDriver* g_queue = nullptr;
const VornSoundDriver* g_readback = nullptr;

// Set and cleared together with g_handle. A non-NULL g_current is what "sound is open" means
// throughout.
const VornSoundDriver* g_current = nullptr;
VornSound* g_handle = nullptr;

const VornSoundDriver* callback_driver() { return g_callback ? g_callback : vorn_sound_callback_driver(); }
const VornSoundDriver* queue_driver() { return g_queue ? g_queue : vorn_sound_queue_driver(); }
const VornSoundDriver* readback_driver() { return g_readback ? g_readback : vorn_sound_readback_driver(); }

// The fatal-error pattern closes the sound before it shows its box.
void close_for_fatal() {
    if (g_current) vorn_sound_close(g_handle);
}

// Takes the result of a driver's open. A NULL handle changes nothing, so the caller can go on to
// the next driver.
VornSound* make_current(const VornSoundDriver* d, VornSound* s) {
    if (!s) return nullptr;
    g_current = d;
    g_handle = s;
    // Paired with the removal in vorn_sound_close.
    vorn_fatal_cleanup_add(close_for_fatal);
    return s;
}

}  // namespace

VornSound* vorn_sound_open(VornWindow* window) {
    if (g_current) return nullptr;
    // Both drivers are on by default and tried in this order. "[dsnd:no]" skips the first, and a
    // failed open falls through to the second.
    if (vorn_option_bool("dsnd", 1)) {
        const VornSoundDriver* d = callback_driver();
        if (VornSound* s = make_current(d, d->open(window))) return s;
    }
    if (vorn_option_bool("waveout", 1)) {
        const VornSoundDriver* d = queue_driver();
        if (VornSound* s = make_current(d, d->open(window))) return s;
    }
    return nullptr;
}

VornSound* vorn_sound_open_readback(VornWindow* window, int32_t rate, int32_t frames_per_block) {
    // A second driver would orphan the first one's audio thread.
    if (g_current) return nullptr;
    // The options are not consulted here and there is no fallback to another driver.
    const VornSoundDriver* d = readback_driver();
    return make_current(d, d->open_readback(window, rate, frames_per_block));
}

void vorn_sound_close(VornSound* sound) {
    // Only the current handle closes anything, so a second close or an old handle is ignored.
    if (!g_current || !sound || sound != g_handle) return;
    // The cleanup is removed and the globals are cleared before the driver closes, so a fatal
    // error or a nested call during d->close finds no open sound and does not close it twice. The
    // local d keeps the driver reachable.
    vorn_fatal_cleanup_remove(close_for_fatal);
    const VornSoundDriver* d = g_current;
    g_current = nullptr;
    g_handle = nullptr;
    d->close(sound);
}

int vorn_sound_is_open() { return g_current != nullptr; }

// With no driver open, this and the calls below return 0 or NULL, so callers need no check of
// their own.
int vorn_sound_commit(VornSound* sound) { return g_current ? g_current->commit(sound) : 0; }
const uint8_t* vorn_sound_read_block(VornSound* sound) { return g_current ? g_current->read_block(sound) : nullptr; }

VornVoice* vorn_sound_sample_new(VornSound* sound, int32_t length, const void* data, int32_t rate) {
    return g_current ? g_current->sample_new(sound, length, data, rate) : nullptr;
}
// The voice calls test only that some driver is open, not that it made this voice. A voice must
// therefore not be used after its sound is closed and another one opened.
VornVoice* vorn_sound_voice_dup(VornVoice* voice) {
    return g_current && voice ? g_current->voice_dup(voice) : nullptr;
}
void vorn_sound_voice_free(VornVoice* voice) {
    if (g_current && voice) g_current->voice_free(voice);
}
int vorn_sound_voice_play(VornVoice* voice) { return g_current && voice ? g_current->play(voice) : 0; }
int vorn_sound_voice_stop(VornVoice* voice) { return g_current && voice ? g_current->stop(voice) : 0; }
int vorn_sound_voice_set_rate(VornVoice* voice, int32_t hz) {
    return g_current && voice ? g_current->set_rate(voice, hz) : 0;
}
int vorn_sound_voice_set_volume(VornVoice* voice, int32_t volume) {
    return g_current && voice ? g_current->set_volume(voice, volume) : 0;
}
int vorn_sound_voice_set_pan(VornVoice* voice, int32_t pan) {
    return g_current && voice ? g_current->set_pan(voice, pan) : 0;
}
int vorn_sound_voice_set_loop(VornVoice* voice, int flag) {
    return g_current && voice ? g_current->set_loop(voice, flag) : 0;
}
// 0 can mean the start of the sample as well as no voice or no driver.
int32_t vorn_sound_voice_position(VornVoice* voice) { return g_current && voice ? g_current->position(voice) : 0; }
int vorn_sound_voice_write(VornVoice* voice, int32_t length, const void* data, int32_t offset) {
    return g_current && voice ? g_current->write(voice, length, data, offset) : 0;
}

int vorn_sound_set_drivers_for_tests(const VornSoundDriver* callback, const VornSoundDriver* queue,
                                     const VornSoundDriver* readback) {
    // Refused while a sound is open, so a swap takes effect at the next open. Passing NULL brings
    // a built-in driver back.
    if (g_current) return 0;
    g_callback = callback;
    g_queue = queue;
    g_readback = readback;
    return 1;
}
