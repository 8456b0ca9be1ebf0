// Engine sound in real time: the share of one core that 40 and 160 riders'
// engines cost, made every frame (1/64 s here) and mixed by the software
// mixer at 44100 Hz as the playback drivers do. "core_%" is the processor
// time per second of sound, in percent of one core.
#include "bike/engine_sound.h"
#include "platform/vorn_sound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 689;  // one frame's worth: 64 frames a second

struct Riders {
    explicit Riders(int n) : sounds(size_t(n)), states(size_t(n)) {
        sound = vorn_sound_open_readback(nullptr, kRate, kFrames);
        engsnd_set_sound(sound);
        for (int i = 0; i < n; i++) {
            engsnd_init(&sounds[size_t(i)], nullptr, nullptr);
            // Spread around the listener, revving differently, some moving.
            float a = float(i) * 2.399963f;
            states[size_t(i)] = {3000.0f + float(i % 9) * 1000.0f, float(i % 5) - 1.0f,
                                 {std::cos(a) * float(10 + i), 0, std::sin(a) * float(10 + i)},
                                 {float(i % 3) * 20.0f, 0, 0}};
        }
        // Past the start, where the writer waits 0.25 s ahead.
        for (int f = 0; f < 32; f++) frame(true);
    }
    ~Riders() {
        for (EngineSound& s : sounds) engsnd_release(&s);
        engsnd_set_sound(nullptr);
        vorn_sound_close(sound);
    }
    void frame(bool synthesise) {
        if (synthesise)
            for (size_t i = 0; i < sounds.size(); i++) engsnd_update_state(&sounds[i], states[i], 1.0f, ear);
        benchmark::DoNotOptimize(vorn_sound_read_block(sound));
    }
    VornSound* sound;
    std::vector<EngineSound> sounds;
    std::vector<EngineState> states;
    SoundListener ear{{0, 2, 0}, {1, 0, 0}, {0, 0, 0}};
};

void report(benchmark::State& state) {
    // Seconds of sound made, in hundredths: inverted as a rate, the percent of a core.
    double sound_seconds = double(state.iterations()) * kFrames / kRate;
    state.counters["core_%"] = benchmark::Counter(sound_seconds / 100, benchmark::Counter::kIsRate |
                                                                           benchmark::Counter::kInvert);
}

// Every rider's engine made and mixed, one frame an iteration.
void BM_EngineSound(benchmark::State& state) {
    Riders r(int(state.range(0)));
    for (auto _ : state) r.frame(true);
    report(state);
}
BENCHMARK(BM_EngineSound)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

// The mixer alone over the riders' voices (the "sound-channels" budget of 16 heard).
void BM_MixEngineVoices(benchmark::State& state) {
    Riders r(int(state.range(0)));
    for (auto _ : state) r.frame(false);
    report(state);
}
BENCHMARK(BM_MixEngineVoices)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
