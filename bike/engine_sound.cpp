#include "bike/engine_sound.h"

#include "bike/bike.h"
#include "bike/bike_settings.h"
#include "bike/drivetrain.h"
#include "bike/sound_table.h"
#include "engine/path.h"
#include "engine/race_state.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"
#include "platform/vorn_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kRingMask = kSoundRing - 1;
constexpr int32_t kAhead = 4410;        // samples kept ahead of the play cursor (0.1 s)
constexpr int32_t kMostPerFrame = 8820;  // 0.2 s
constexpr int32_t kTapChunk = 512;      // samples whose pipe echo is summed at once
constexpr float kPhaseOne = 16777216.0f;  // the firing cycle's 24-bit phase
constexpr float kMinFrequency = 5.0f;
// One firing every second sample at most: a scale or bias from a file cannot
// ask for more than the synthesis rate can make.
constexpr float kMaxFrequency = kSynthRate / 2.0f;

VornSound* g_sound = nullptr;
int32_t g_echo_run = kTapChunk;  // longest run of samples whose echo is summed at once
EngineSound g_slots[kRiderSlots];

uint32_t phase_step_for(float frequency) { return uint32_t(std::lround(frequency / kSynthRate * kPhaseOne)); }

// x in 0..1; NaN counts as 0.
float unit(float x) { return x > 0 ? (x < 1 ? x : 1.0f) : 0.0f; }

// The bracketing keys around v among n ascending keys (stride apart): the
// first key above v and the one before it, both the last when none is above.
struct Bracket {
    int32_t below, above;
    float weight;  // of the upper key
};

Bracket bracket(const SoundCell* cells, int32_t n, int32_t stride, bool rows, float v) {
    auto key = [&](int32_t i) { return rows ? cells[i * stride].row_key : cells[i * stride].column_key; };
    int32_t first = n;
    for (int32_t i = 0; i < n; i++)
        if (key(i) > v) {
            first = i;
            break;
        }
    Bracket b;
    b.above = first == n ? n - 1 : first;
    b.below = first == n ? n - 1 : std::max(first - 1, 0);
    // The same key twice (or a key that is no number) gives no span to weigh in.
    float span = key(b.above) - key(b.below);
    b.weight = b.above == b.below || !(span > 0) ? 1.0f : unit((v - key(b.below)) / span);
    return b;
}

void start_voice(WaveVoice* w, const SoundCell& c, float gain, uint32_t firing, float frequency) {
    uint32_t q = firing;
    if (c.remap_count > 0) q = uint32_t(c.remap[q % uint32_t(c.remap_count)]);
    const double part = double(c.count) / double(c.parts);
    w->data = c.samples;
    w->count = c.count;
    w->gain = gain;
    w->pos = uint32_t(std::floor(part * double(q % uint32_t(c.parts)))) << 10;
    w->step = uint32_t(std::floor(double(frequency) / kSynthRate * part * 1024.0));
}

// One engine firing at sample k of n: the cycle and the four wavetable voices
// follow the effective engine speed between the last frame's and this one's.
void fire(EngineSound* es, float rpm, float load, int32_t k, int32_t n) {
    SoundConfig& c = es->config;
    float r = es->previous_rpm + float(k) / float(n) * (rpm - es->previous_rpm);
    const uint32_t i = es->firings;
    const uint32_t scales = uint32_t(std::clamp(c.scale_count, 1, kSoundListMax));
    const uint32_t biases = uint32_t(std::clamp(c.bias_count, 1, kSoundListMax));
    r = c.scale[i % scales] * (c.bias[i % biases] + r);
    if (!(r >= c.min_rpm)) r = c.min_rpm;
    const SoundTable* t = c.table;
    Bracket row = bracket(t->cells, t->rows, t->columns, true, r);
    Bracket col = bracket(t->cells, t->columns, 1, false, load);
    es->firings++;
    float f = std::max(kMinFrequency, r * c.firings_per_rev / 60.0f);
    es->cycle_frequency = f < kMaxFrequency ? f : kMaxFrequency;
    es->phase_step = phase_step_for(es->cycle_frequency);
    const float u = row.weight, v = col.weight;
    const uint32_t q = es->firings;
    start_voice(&es->voices[0], sound_cell(t, row.below, col.below), (1 - u) * (1 - v), q, es->cycle_frequency);
    start_voice(&es->voices[1], sound_cell(t, row.above, col.below), u * (1 - v), q, es->cycle_frequency);
    start_voice(&es->voices[2], sound_cell(t, row.below, col.above), (1 - u) * v, q, es->cycle_frequency);
    start_voice(&es->voices[3], sound_cell(t, row.above, col.above), u * v, q, es->cycle_frequency);
}

VfsFile* open_braap(const char* name) {
    if (!path_name_is_safe(name[0] == '@' ? name + 1 : name)) return nullptr;
    return vfs_fopen(name, "rb");
}

const SoundTable* load_table(const char* name) { return sound_table_load(name); }

}  // namespace

int32_t engsnd_samples_needed(int32_t cursor, int32_t write_pos) {
    int32_t n = (cursor + kAhead - write_pos) & kRingMask;
    // More than half the ring means the writer is ahead of the cursor already
    // (as at the start, 11025 samples in); making more would overwrite sound
    // that has not played yet.
    if (n > kSoundRing / 2) return 0;
    return std::min(n, kMostPerFrame);
}

void engsnd_synthesise(EngineSound* es, float rpm, float torque, int32_t n) {
    const SoundConfig& c = es->config;
    const float span = c.high_torque - c.low_torque;
    const float load = span != 0 ? unit((torque - c.low_torque) / span) : (torque >= c.high_torque ? 1.0f : 0.0f);
    float* h = es->history;
    int32_t wp = es->write_pos;
    n = std::clamp(n, 0, kSoundRing);
    // The pipe's echo of the next samples reads only output made before them
    // as long as they are fewer than the shortest delay: their tap sums are
    // taken first, tap by tap over runs of the history, in the same order of
    // additions as sample by sample.
    int32_t chunk = g_echo_run;
    for (int j = 0; j < kPipeTaps; j++) {
        int32_t d = kSoundRing - c.tap_delay[j];
        if (d >= 1) chunk = std::min(chunk, d);
    }
    float taps[kTapChunk];
    for (int32_t k0 = 0; k0 < n; k0 += chunk) {
        const int32_t m = std::min(chunk, n - k0);
        std::fill(taps, taps + m, 0.0f);
        for (int j = 0; j < kPipeTaps; j++) {
            const float g = c.tap_gain[j];
            const int32_t from = (wp + c.tap_delay[j]) & kRingMask;
            const int32_t first = std::min(m, kSoundRing - from);
            for (int32_t i = 0; i < first; i++) taps[i] += g * h[from + i];
            for (int32_t i = first; i < m; i++) taps[i] += g * h[i - first];
        }
        for (int32_t i = 0; i < m; i++) {
            float s = taps[i];
            for (WaveVoice& w : es->voices) {
                uint32_t at = w.pos >> 10;
                if (at < uint32_t(w.count)) s += w.gain * w.data[at];
                w.pos += w.step;
            }
            // Held in range; a NaN from a file's numbers must not stay in the echo.
            s = s > 16.0f ? 16.0f : (s >= -16.0f ? s : (s < -16.0f ? -16.0f : 0.0f));
            h[wp] = s;
            es->phase += es->phase_step;
            if (es->phase >= 0x1000000u) {
                fire(es, rpm, load, k0 + i, n);
                es->phase -= 0x1000000u;
            }
            wp = (wp + 1) & kRingMask;
        }
    }
    es->write_pos = wp;
    es->previous_rpm = rpm;
}

EngineVoiceSettings engsnd_voice_settings(Vec3f position, Vec3f velocity, float volume, const SoundListener& l) {
    const Vec3f d = l.eye - position;
    const float d2 = vec_length2(d);
    const float dist = std::sqrt(d2);
    float factor = 1.0f;
    int32_t pan = 0;
    if (d2 >= 1.0f / 1024.0f) {
        const Vec3f u = d * (1.0f / dist);
        const float a = 1.0f - vec_dot(velocity, u) / kSpeedOfSound;
        const float b = 1.0f - vec_dot(l.velocity, u) / kSpeedOfSound;
        // A source at or past the speed of sound toward the listener (a <= 0)
        // has no finite shift: it takes the lowest factor, as one closing in nearly that fast.
        factor = a > 0 && 8.0f * a >= b ? b / a : 0.125f;
        float p = vec_dot(-u, l.right) * 32767.0f;
        pan = int32_t(std::clamp(p, -32767.0f, 32767.0f));
    }
    EngineVoiceSettings s;
    double rate = std::clamp(double(kSynthRate) * double(factor), 100.0, 1000000.0);
    s.rate = int32_t(rate);
    float v = volume / std::max(1.0f, 1.0f + (dist - 1.0f) / 48.0f) * 32767.0f;
    s.volume = v > 0 ? (v < 32767.0f ? int32_t(v) : 32767) : 0;
    s.pan = pan;
    return s;
}

void engsnd_update_state(EngineSound* es, const EngineState& st, float volume, const SoundListener& listener) {
    if (!es->voice || !es->history) return;
    const int32_t n = engsnd_samples_needed(vorn_sound_voice_position(es->voice), es->write_pos);
    if (n > 0) {
        engsnd_synthesise(es, st.rpm, st.torque, n);
        uint8_t bytes[kMostPerFrame];
        const int32_t start = (es->write_pos - n) & kRingMask;
        for (int32_t i = 0; i < n; i++) {
            // Rounded to the nearest byte: held in 0..255 first, where truncation is the floor.
            float b = 127.0f * es->history[(start + i) & kRingMask] + 127.0f + 0.5f;
            bytes[i] = uint8_t(b > 0 ? (b < 255.0f ? int(b) : 255) : 0);
        }
        vorn_sound_voice_write(es->voice, n, bytes, start);
    }
    EngineVoiceSettings s = engsnd_voice_settings(st.position, st.velocity, volume, listener);
    vorn_sound_voice_set_rate(es->voice, s.rate);
    vorn_sound_voice_set_volume(es->voice, s.volume);
    vorn_sound_voice_set_pan(es->voice, s.pan);
}

void engsnd_update(const Bike* bike, EngineSound* es, float volume, const SoundListener& listener) {
    EngineState s;
    s.rpm = bike_engine_rpm(bike);
    s.torque = bike_engine_torque(bike);
    s.position = phys_vec(dBodyGetPosition(bike->bodies[kBodyFrame]));
    s.velocity = phys_vec(dBodyGetLinearVel(bike->bodies[kBodyFrame]));
    engsnd_update_state(es, s, volume, listener);
}

int engsnd_braap_names(const char* texture, char names[][1024], int max_names) {
    if (!texture || max_names < 1) return 0;
    const size_t len = std::strlen(texture);
    if (len + 7 > 1023) return 0;
    const char* slash = std::strrchr(texture, '/');
    const size_t file = slash ? size_t(slash - texture) + 1 : 0;
    const char* dot = std::strrchr(texture + file, '.');
    size_t end = dot ? size_t(dot - texture) : len;
    int count = 0;
    for (;;) {
        std::memcpy(names[count], texture, end);
        std::strcpy(names[count] + end, ".braap");
        if (++count == max_names) break;
        // The next shorter name drops the last "-" part of the file name.
        size_t dash = end;
        while (dash > file && texture[dash - 1] != '-') dash--;
        if (dash == file) break;
        end = dash - 1;
    }
    return count;
}

VfsFile* engsnd_default_file(const Bike* bike) {
    const char* c = bike ? bike_get_class(bike) : nullptr;
    if (!c) return nullptr;
    for (const char* k : {"50", "125", "250f", "250", "450f"})
        if (std::strcmp(c, k) == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "@default%s.braap", k);
            return vfs_fopen(name, "rb");
        }
    return nullptr;
}

void engsnd_init(EngineSound* es, const Bike* bike, const char* texture) {
    *es = EngineSound{};
    if (g_sound) {
        uint8_t silence[kSoundRing];
        std::memset(silence, 128, sizeof silence);
        es->voice = vorn_sound_sample_new(g_sound, kSoundRing, silence, 0);
        if (es->voice) {
            vorn_sound_voice_set_loop(es->voice, 1);
            vorn_sound_voice_set_volume(es->voice, 0);
            vorn_sound_voice_play(es->voice);
        }
    }
    es->history = static_cast<float*>(util_xmalloc(sizeof(float) * kSoundRing));
    std::fill(es->history, es->history + kSoundRing, 0.0f);
    es->cycle_frequency = 10;
    es->previous_rpm = 1000;
    es->write_pos = 11025;
    es->phase_step = phase_step_for(es->cycle_frequency);
    es->config = sound_config_builtin(sound_class_of(bike ? bike_get_class(bike) : nullptr));

    if (!texture && bike) texture = bike_get_bike_texture_name(bike);
    VfsFile* f = nullptr;
    char names[16][1024];
    int count = engsnd_braap_names(texture, names, 16);
    for (int i = 0; i < count && !f; i++) f = open_braap(names[i]);
    if (!f) f = engsnd_default_file(bike);
    if (f) {
        sound_config_parse(&es->config, scan_source_vfs(f), load_table);
        vfs_fclose(f);
    }
    const SoundCell& first = es->config.table->cells[0];
    for (WaveVoice& w : es->voices) w = {first.samples, first.count, 0, 0, 0};
}

void engsnd_release(EngineSound* es) {
    if (es->voice) vorn_sound_voice_free(es->voice);
    std::free(es->history);
    *es = EngineSound{};
}

void engsnd_set_sound(VornSound* sound) { g_sound = sound; }

void engsnd_set_echo_run_for_tests(int32_t samples) { g_echo_run = samples >= 1 ? std::min(samples, kTapChunk) : kTapChunk; }

void engsnd_clear_slots() {
    for (EngineSound& es : g_slots) es = EngineSound{};
}

void engsnd_slot_init(int slot, const Bike* bike, const char* texture) {
    if (slot < 0 || slot >= kRiderSlots) return;
    engsnd_release(&g_slots[slot]);
    engsnd_init(&g_slots[slot], bike, texture);
}

void engsnd_slot_free(int slot) {
    if (slot >= 0 && slot < kRiderSlots) engsnd_release(&g_slots[slot]);
}

void engsnd_free_slots() {
    for (EngineSound& es : g_slots) engsnd_release(&es);
}

int engsnd_active(int slot) {
    return slot >= 0 && slot < kRiderSlots && g_slots[slot].history && g_slots[slot].voice ? 1 : 0;
}

EngineSound* engsnd_slot(int slot) { return slot >= 0 && slot < kRiderSlots ? &g_slots[slot] : nullptr; }

void engsnd_update_slots(float volume, const SoundListener& listener) {
    for (int s = 0; s < kRiderSlots; s++)
        if (g_race.bikes[s] && engsnd_active(s)) engsnd_update(g_race.bikes[s], &g_slots[s], volume, listener);
}

void engsnd_free_tables() { sound_tables_free(); }
