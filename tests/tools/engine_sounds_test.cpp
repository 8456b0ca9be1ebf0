// The default engine sounds, read from the built game data by the game's own
// readers and heard through the engine sound: every class loads, and a
// four-stroke does not sound like a two-stroke.
#include "tools/engine_sounds.h"

#include "bike/bike.h"
#include "bike/bike_settings.h"
#include "bike/engine_sound.h"
#include "bike/sound_table.h"
#include "engine/message_log.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The built data as the game finds it, and a bike of each class.
struct DefaultSounds : ::testing::Test {
    void SetUp() override {
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        vfs_reset_for_tests();
        world = phys_world_create();
        util_clear_messages();
    }
    void TearDown() override {
        for (Bike* b : bikes) bike_free(b);
        phys_world_destroy(world);
        phys_close();
        sound_tables_free();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    // The first bike model of the class.
    Bike* bike_of_class(const char* cls) {
        for (int i = 0; i < kBikeModelCount; i++)
            if (std::strcmp(g_bike_models[i]->bike_class, cls) == 0) {
                bikes.push_back(bike_create(world, g_bike_models[i]->model_name, int32_t(bikes.size()), "1", nullptr,
                                            nullptr, nullptr, nullptr));
                return bikes.back();
            }
        return nullptr;
    }
    // Seconds of sound at a steady engine speed and torque, as the voice would play it.
    static std::vector<float> render(EngineSound* es, float rpm, float torque, double seconds) {
        std::vector<float> out;
        for (int frame = 0; frame < int(seconds * 64); frame++) {
            int32_t n = 689 + (frame % 4 == 0);
            engsnd_synthesise(es, rpm, torque, n);
            for (int32_t i = n; i > 0; i--) out.push_back(es->history[(es->write_pos - i) & (kSoundRing - 1)]);
        }
        return out;
    }
    TempDir xdg;
    PhysWorld* world = nullptr;
    std::vector<Bike*> bikes;
};

TEST_F(DefaultSounds, EveryClassLoadsItsFileAndTable) {
    for (const EngineVoiceSpec& s : engine_voice_specs()) {
        Bike* b = bike_of_class(s.bike_class);
        ASSERT_NE(b, nullptr) << s.bike_class;
        EngineSound es;
        engsnd_init(&es, b, "@no-such-texture.png");
        const SoundTable* t = es.config.table;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, "@" + engine_table_name(s)) << s.bike_class;
        ASSERT_EQ(t->rows, kEngineRows);
        ASSERT_EQ(t->columns, 2);
        for (int i = 0; i < t->rows * t->columns; i++) {
            EXPECT_EQ(t->cells[i].count, kEngineParts * kEngineCycleSamples) << s.bike_class << " cell " << i;
            EXPECT_EQ(t->cells[i].parts, kEngineParts);
        }
        EXPECT_EQ(es.config.high_torque, s.high_torque);
        // The pipe is the game's built-in one for the class.
        SoundConfig builtin = sound_config_builtin(sound_class_of(s.bike_class));
        for (int tap = 0; tap < kPipeTaps; tap++) {
            EXPECT_EQ(es.config.tap_delay[tap], builtin.tap_delay[tap]) << s.bike_class << " tap " << tap;
            EXPECT_FLOAT_EQ(es.config.tap_gain[tap], builtin.tap_gain[tap]) << s.bike_class << " tap " << tap;
        }
        engsnd_release(&es);
    }
    for (int i = 0; i < kMessageRingLines; i++) EXPECT_EQ(std::strstr(g_messages.lines[i], "Error"), nullptr);
}

// Measures of a stretch of engine sound.
struct Heard {
    double rms;            // loudness
    double clipped;        // share of samples the voice's bytes cannot hold
    double crossings;      // zero crossings a second: how bright it is
    double period_ms;      // the firing period
};

Heard listen(const std::vector<float>& x) {
    Heard h{};
    double sum = 0;
    int clipped = 0, crossings = 0;
    for (size_t i = 0; i < x.size(); i++) {
        sum += double(x[i]) * x[i];
        clipped += std::fabs(x[i]) > 1.0f;
        if (i && (x[i - 1] < 0) != (x[i] < 0)) crossings++;
    }
    h.rms = std::sqrt(sum / double(x.size()));
    h.clipped = double(clipped) / double(x.size());
    h.crossings = crossings * 44100.0 / double(x.size());
    // The firing period: the shortest lag (2 .. 70 ms) at which the sound
    // repeats itself nearly as well as at its best (whole groups of firings
    // repeat too, as the per-firing rpm factors come round again).
    const size_t n = x.size() / 2;
    const int first = 88, last = 3087;
    std::vector<double> r(size_t(last) + 1, 0.0);
    double best = 0;
    for (int lag = first; lag <= last; lag++) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < n; i += 2) {
            xy += double(x[i]) * x[i + size_t(lag)];
            xx += double(x[i]) * x[i];
            yy += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
        }
        r[size_t(lag)] = xy / std::sqrt(xx * yy + 1e-30);
        best = std::max(best, r[size_t(lag)]);
    }
    for (int lag = first + 1; lag < last; lag++)
        if (r[size_t(lag)] >= 0.8 * best && r[size_t(lag)] >= r[size_t(lag - 1)] && r[size_t(lag)] >= r[size_t(lag + 1)]) {
            h.period_ms = lag * 1000.0 / 44100;
            break;
        }
    return h;
}

TEST_F(DefaultSounds, FourStrokesAndTwoStrokesSoundApart) {
    struct Voice {
        const char* cls;
        Heard open, closed;
    };
    std::vector<Voice> heard;
    for (const EngineVoiceSpec& s : engine_voice_specs()) {
        EngineSound es;
        engsnd_init(&es, bike_of_class(s.bike_class), nullptr);
        render(&es, 6000, s.high_torque, 0.5);
        Heard open = listen(render(&es, 6000, s.high_torque, 1.0));
        render(&es, 6000, -5, 0.5);
        Heard closed = listen(render(&es, 6000, -5, 1.0));
        heard.push_back({s.bike_class, open, closed});
        engsnd_release(&es);

        // Heard at all, louder on the throttle, and held within what the voice can play.
        EXPECT_GT(open.rms, 0.08) << s.bike_class;
        EXPECT_GT(open.rms, closed.rms * 1.5) << s.bike_class;
        EXPECT_LT(open.clipped, 0.01) << s.bike_class;
        // One firing every second turn or every turn: 20 ms or 10 ms at 6000 rpm.
        EXPECT_NEAR(open.period_ms, s.four_stroke ? 20.0 : 10.0, 1.0) << s.bike_class;
    }
    // A two-stroke's note is much brighter than a four-stroke's.
    double four_brightest = 0, two_dullest = 1e9;
    for (size_t i = 0; i < heard.size(); i++) {
        bool four = engine_voice_specs()[i].four_stroke;
        if (four) four_brightest = std::max(four_brightest, heard[i].open.crossings);
        else two_dullest = std::min(two_dullest, heard[i].open.crossings);
    }
    EXPECT_GT(two_dullest, four_brightest * 1.5);
}

}  // namespace
