// Sound driver selection and dispatch (against fake drivers), the read-back
// driver, the queued driver's audio loop against a fake device, and both SDL
// drivers on SDL's dummy audio.
#include "platform/vorn_audio_pump.h"
#include "platform/vorn_log.h"
#include "platform/vorn_mixer.h"
#include "platform/vorn_options.h"
#include "platform/vorn_sound.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared fixture for the groups below: each test gets its own log file and leaves neither fake
// drivers nor options behind.
struct LogTest : ::testing::Test {
    void SetUp() override {
        unsetenv("VORN_LOGFILE");
        vorn_log_reset_for_tests();
        vorn_log_directive((dir.path() + "log.txt").c_str());
    }
    void TearDown() override {
        // Changing the drivers is refused while one is open, so a test must close its sound before
        // it ends or the fakes would stay in place.
        vorn_sound_set_drivers_for_tests(nullptr, nullptr, nullptr);
        vorn_log_reset_for_tests();
        unsetenv("VORN_OPTIONS");
        vorn_options_reset_for_tests();
    }
    void options(const char* text) {
        setenv("VORN_OPTIONS", text, 1);
        vorn_options_reset_for_tests();
    }
    std::string log() {
        vorn_log("\f");
        return dir.read("log.txt");
    }
    // Each line appears in the log, in this order.
    void expect_in_order(const std::vector<std::string>& lines) {
        // The "] " ties each text to the start of a message, and a text without a newline matches
        // just the beginning, such as "Audio rate: ". Each search resumes at the previous match,
        // so a message that comes too early is not found.
        std::string text = log();
        size_t at = 0;
        for (const std::string& line : lines) {
            size_t p = text.find("] " + line, at);
            EXPECT_NE(p, std::string::npos) << line << " in\n" << text;
            if (p != std::string::npos) at = p;
        }
    }
    TempDir dir;
};

// ---- Selection against fake drivers ----

std::string g_calls;     // what the fakes were asked, in order
bool g_callback_ok, g_queue_ok;
int g_token[3];          // the handles the fakes return

// The handles are addresses inside g_token, used only as identities. The fakes never read through
// them, and fake_close subtracts the array start to get the index back, so closing handle(1)
// records "close1 ".
VornSound* handle(int i) { return reinterpret_cast<VornSound*>(&g_token[i]); }
VornSound* fake_callback_open(VornWindow*) {
    g_calls += "callback ";
    return g_callback_ok ? handle(0) : nullptr;
}
VornSound* fake_queue_open(VornWindow*) {
    g_calls += "queue ";
    return g_queue_ok ? handle(1) : nullptr;
}
VornSound* fake_readback_open(VornWindow*, int32_t, int32_t) {
    g_calls += "readback ";
    return handle(2);
}
VornSound* no_open(VornWindow*) { return nullptr; }
VornSound* no_readback(VornWindow*, int32_t, int32_t) { return nullptr; }
void fake_close(VornSound* s) { g_calls += "close" + std::to_string(reinterpret_cast<int*>(s) - g_token) + " "; }
// 7 is distinct from the 0 that a refused commit returns, so it proves the call reached the
// driver.
int fake_commit(VornSound*) { return 7; }
const uint8_t* fake_read(VornSound*) { return nullptr; }
VornVoice* fake_new(VornSound*, int32_t, const void*, int32_t) { return nullptr; }
VornVoice* fake_dup(VornVoice*) { return nullptr; }
void fake_free(VornVoice*) {}
int fake_voice(VornVoice*) { return 1; }
int fake_voice_int(VornVoice*, int32_t) { return 1; }
int fake_loop(VornVoice*, int) { return 1; }
int32_t fake_position(VornVoice*) { return 1; }
int fake_write(VornVoice*, int32_t, const void*, int32_t) { return 1; }

// The entries are positional and must follow the field order of VornSoundDriver. Only the two open
// functions differ between the fakes.
#define FAKE_DRIVER(open, readback)                                                                              \
    {open,       readback,       fake_close,     fake_commit,    fake_read, fake_new, fake_dup, fake_free,       \
     fake_voice, fake_voice,     fake_voice_int, fake_voice_int, fake_voice_int, fake_loop, fake_position, fake_write}

const VornSoundDriver kFakeCallback = FAKE_DRIVER(fake_callback_open, no_readback);
const VornSoundDriver kFakeQueue = FAKE_DRIVER(fake_queue_open, no_readback);
const VornSoundDriver kFakeReadback = FAKE_DRIVER(no_open, fake_readback_open);

using SoundSelection = LogTest;

TEST_F(SoundSelection, OptionsAndFallbacksChooseTheDriver) {
    // The callback driver is asked first and the queued one only if that fails or is switched off.
    // "[waveout:no]" removes the fallback, so a failing callback driver then leaves no sound at
    // all. With both off, neither driver is asked.
    struct Case {
        const char* options;
        bool callback_ok, queue_ok;
        const char* calls;
        int chosen;  // -1 none
    } cases[] = {
        {"", true, true, "callback ", 0},
        {"[dsnd:off]", true, true, "queue ", 1},
        {"", false, true, "callback queue ", 1},
        {"[waveout:no]", true, true, "callback ", 0},
        {"[waveout:no]", false, true, "callback ", -1},
        {"[dsnd:no][waveout:off]", true, true, "", -1},
        {"", false, false, "callback queue ", -1},
    };
    ASSERT_EQ(vorn_sound_set_drivers_for_tests(&kFakeCallback, &kFakeQueue, &kFakeReadback), 1);
    for (const Case& c : cases) {
        // The options must be in place before the open, which reads them to choose the driver.
        options(c.options);
        g_calls.clear();
        g_callback_ok = c.callback_ok;
        g_queue_ok = c.queue_ok;
        VornSound* s = vorn_sound_open(nullptr);
        EXPECT_EQ(g_calls, c.calls) << c.options;
        EXPECT_EQ(s, c.chosen < 0 ? nullptr : handle(c.chosen)) << c.options;
        EXPECT_EQ(vorn_sound_is_open(), c.chosen >= 0) << c.options;
        EXPECT_EQ(vorn_sound_commit(s), c.chosen >= 0 ? 7 : 0) << c.options;
        // When nothing opened, this closes a null handle, which must be harmless.
        vorn_sound_close(s);
        EXPECT_FALSE(vorn_sound_is_open());
    }
}

TEST_F(SoundSelection, OneDriverAtATime) {
    ASSERT_EQ(vorn_sound_set_drivers_for_tests(&kFakeCallback, &kFakeQueue, &kFakeReadback), 1);
    g_callback_ok = g_queue_ok = true;
    g_calls.clear();
    VornSound* s = vorn_sound_open(nullptr);
    ASSERT_EQ(s, handle(0));
    // While a driver is open, a second open, a read-back open and a change of drivers are all
    // refused. g_calls still holds only "callback " afterwards, so the refusals happen before any
    // driver is asked.
    EXPECT_EQ(vorn_sound_open(nullptr), nullptr);
    EXPECT_EQ(vorn_sound_open_readback(nullptr, 88320, 690), nullptr);
    EXPECT_EQ(vorn_sound_set_drivers_for_tests(nullptr, nullptr, nullptr), 0);
    // Ignored without calling the driver's close, so the sound in s stays open until its own
    // handle is passed.
    vorn_sound_close(handle(1));  // not the current driver's handle
    EXPECT_EQ(g_calls, "callback ");
    vorn_sound_close(s);
    EXPECT_EQ(vorn_sound_open_readback(nullptr, 88320, 690), handle(2));
    vorn_sound_close(handle(2));
    EXPECT_EQ(g_calls, "callback close0 readback close2 ");
}

TEST_F(SoundSelection, WithoutADriverEveryCallIsRefused) {
    int dummy = 0;
    // This points at a plain int, not a voice, so each call must refuse before looking at what it
    // points to.
    auto* v = reinterpret_cast<VornVoice*>(&dummy);
    const uint8_t byte = 128;
    EXPECT_EQ(vorn_sound_commit(nullptr), 0);
    EXPECT_EQ(vorn_sound_read_block(nullptr), nullptr);
    EXPECT_EQ(vorn_sound_sample_new(nullptr, 1, &byte, 0), nullptr);
    EXPECT_EQ(vorn_sound_voice_dup(v), nullptr);
    vorn_sound_voice_free(v);
    EXPECT_EQ(vorn_sound_voice_play(v), 0);
    EXPECT_EQ(vorn_sound_voice_stop(v), 0);
    EXPECT_EQ(vorn_sound_voice_set_rate(v, 1), 0);
    EXPECT_EQ(vorn_sound_voice_set_volume(v, 1), 0);
    EXPECT_EQ(vorn_sound_voice_set_pan(v, 1), 0);
    EXPECT_EQ(vorn_sound_voice_set_loop(v, 1), 0);
    EXPECT_EQ(vorn_sound_voice_position(v), 0);
    EXPECT_EQ(vorn_sound_voice_write(v, 1, &byte, 0), 0);
    vorn_sound_close(nullptr);
}

// ---- The read-back driver ----

using Readback = LogTest;

TEST_F(Readback, BlocksOfStereoBytesThroughTheDriverCalls) {
    options("[sound-channels:1]");
    VornSound* s = vorn_sound_open_readback(nullptr, 88320, 690);
    ASSERT_NE(s, nullptr);
    // A block is 690 frames of two bytes, 1380 in all. The voices loop, so they cannot run out
    // while it is mixed.
    std::vector<uint8_t> bytes(1380, 200);
    VornVoice* a = vorn_sound_sample_new(s, 1380, bytes.data(), 0);
    VornVoice* b = vorn_sound_sample_new(s, 1380, bytes.data(), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (VornVoice* v : {a, b}) {
        EXPECT_EQ(vorn_sound_voice_set_loop(v, 1), 1);
        EXPECT_EQ(vorn_sound_voice_set_pan(v, -32768), 1);
        EXPECT_EQ(vorn_sound_voice_play(v), 1);
    }
    EXPECT_EQ(vorn_sound_commit(s), 1);
    const uint8_t* block = vorn_sound_read_block(s);
    ASSERT_NE(block, nullptr);
    // A budget of one voice: one hard-left voice of level 31 (t[200] = 68).
    std::vector<uint8_t> expected;
    // The left byte is 128 + 68 = 196 and the right stays at 128, the silent level. If both voices
    // had been mixed, the left byte would be higher.
    for (int f = 0; f < 690; f++) expected.insert(expected.end(), {196, 128});
    EXPECT_EQ(std::vector<uint8_t>(block, block + 1380), expected);
    // The voice moved one sample for each of the 690 frames.
    EXPECT_EQ(vorn_sound_voice_position(a), 690);
    vorn_sound_voice_free(a);
    vorn_sound_voice_free(b);
    vorn_sound_close(s);
    expect_in_order({"Opening readback audio...\n", "Audio opened!\n"});
}

TEST_F(Readback, RefusesAFormatItCannotMix) {
    // A zero in either number is refused, and the failed open must not count as an open driver.
    EXPECT_EQ(vorn_sound_open_readback(nullptr, 0, 690), nullptr);
    EXPECT_EQ(vorn_sound_open_readback(nullptr, 88320, 0), nullptr);
    EXPECT_FALSE(vorn_sound_is_open());
}

// ---- The audio loop of the queued driver against a fake device ----

// A device that plays drain_per_ms bytes every millisecond of a virtual clock,
// asks the loop to stop after stop_after fragments.
struct FakeDevice {
    int64_t now = 0;
    double drain_per_ms = 0;
    uint32_t queued = 0;
    uint32_t most_queued = 0;
    int resets = 0;
    int64_t stop_after = 0;
    std::vector<uint8_t> played;
    VornAudioPump* pump = nullptr;
    // The sink carries this object's address as its context, and each callback gets the device
    // back through of(). A copied device would still have a sink that drives the first one, so it
    // must stay where it was built.
    VornAudioSink sink{this, queue, queued_bytes, reset, sleep, now_ms};

    static FakeDevice* of(void* c) { return static_cast<FakeDevice*>(c); }
    static int queue(void* c, const void* data, uint32_t n) {
        FakeDevice* d = of(c);
        d->queued += n;
        d->most_queued = std::max(d->most_queued, d->queued);
        const auto* p = static_cast<const uint8_t*>(data);
        d->played.insert(d->played.end(), p, p + n);
        // This is the only thing that ends the loop. The count already includes the fragment being
        // queued, so a stop_after of 200 ends the run with exactly 200 fragments.
        if (d->pump->fragments_written >= d->stop_after) d->pump->stop.store(1);
        return 1;
    }
    static uint32_t queued_bytes(void* c) { return of(c)->queued; }
    static void reset(void* c) {
        of(c)->queued = 0;
        of(c)->resets++;
    }
    // Time passes only here, so seconds of playback take almost no real time. At 44.1 bytes per
    // ms, a 10 ms sleep drains 441 bytes.
    static void sleep(void* c, int ms) {
        FakeDevice* d = of(c);
        d->now += ms;
        uint32_t gone = uint32_t(d->drain_per_ms * ms);
        // The amount is unsigned, so it is capped at what is queued and cannot wrap below zero.
        d->queued -= std::min(gone, d->queued);
    }
    static int64_t now_ms(void* c) { return of(c)->now; }
};

// Connects a mixer, the pump and the fake device. The pump keeps pointers into this object, so it
// must not move; the mutex member already rules out copying.
struct PumpFixture {
    explicit PumpFixture(int32_t mixahead) {
        vorn_mixer_init(&mixer, 22050, 22050 / 64, 1, 0, 16, fragments.data(), left.data(),
                        right.data());
        pump.mixer = &mixer;
        pump.lock = &lock;
        pump.fragments = fragments.data();
        pump.fragment_bytes = vorn_mixer_block_bytes(&mixer);
        pump.mixahead = mixahead;
        pump.sink = &device.sink;
        device.pump = &pump;
    }
    // 344 is 22050 / 64 rounded down, the frames in one fragment, at two bytes each. The vectors
    // must keep their size, because the mixer and the pump hold pointers to their data.
    std::vector<uint8_t> fragments = std::vector<uint8_t>(size_t(kAudioFragments) * 344 * 2);
    std::vector<int32_t> left = std::vector<int32_t>(344), right = std::vector<int32_t>(344);
    VornMixer mixer{};
    std::mutex lock;
    VornAudioPump pump;
    FakeDevice device;
};

using AudioLoop = LogTest;

TEST_F(AudioLoop, MixAheadFromMilliseconds) {
    struct Case {
        // There are 64 fragments to a second, rounded down and kept between 1 and 32: 100 ms is
        // 6.4, so 6. The largest int must reach the upper limit without overflowing on the way.
        int32_t ms, fragments;
    } cases[] = {{0, 1}, {-50, 1}, {125, 8}, {100, 6}, {500, 32}, {1000, 32}, {2147483647, 32}};
    for (const Case& c : cases) EXPECT_EQ(vorn_audio_mixahead(c.ms), c.fragments) << c.ms;
}

TEST_F(AudioLoop, StaysMixAheadFragmentsAheadOfTheDevice) {
    PumpFixture f(8);
    f.device.drain_per_ms = 22050.0 * 2 / 1000;  // real time
    f.device.stop_after = 200;
    // A constant sample mixes to a constant output, so the first and last bytes played can be
    // compared with the same value, wherever the loop stands.
    std::vector<uint8_t> tone(64, 200);
    VornVoice* v = vorn_mix_sample_new(&f.mixer, 64, tone.data(), 0);
    vorn_mix_voice_set_loop(v, 1);
    vorn_mix_voice_play(v);
    // Runs on the test's own thread and returns once the device has asked it to stop.
    vorn_audio_pump_run(&f.pump);
    EXPECT_EQ(f.pump.fragments_written, 200);
    EXPECT_EQ(f.pump.stop.load(), 0);  // cleared as the loop ended
    // Never more than the mix-ahead queued; the fragments went out in order.
    EXPECT_LE(f.device.most_queued, uint32_t(8 * f.pump.fragment_bytes));
    // The lower bound shows that the loop really fills its mix-ahead instead of feeding one
    // fragment at a time.
    EXPECT_GE(f.device.most_queued, uint32_t(7 * f.pump.fragment_bytes));
    ASSERT_EQ(f.device.played.size(), size_t(200 * f.pump.fragment_bytes));
    EXPECT_EQ(f.device.played[0], 161);
    EXPECT_EQ(f.device.played.back(), 161);
    // About 192 fragments of 1/64 s played while it ran.
    EXPECT_NEAR(double(f.device.now), 192 * 1000.0 / 64, 40);
    EXPECT_EQ(f.device.resets, 0);
    vorn_mix_voice_free(v);
    expect_in_order({"Audio thread begin\n", "Audio thread end\n"});
}

TEST_F(AudioLoop, AStalledDeviceIsResetAfterASecond) {
    // Fragments 0 and 1 fill the mix-ahead of two. Fragment 2 waits a second, resets the device
    // and goes out with 3; fragment 4 does the same and goes out with 5. That makes two resets and
    // about 2000 ms on the virtual clock.
    PumpFixture f(2);
    f.device.drain_per_ms = 0;  // never plays
    f.device.stop_after = 6;
    vorn_audio_pump_run(&f.pump);
    // A reset empties the device, so every second fragment waits a second for it.
    EXPECT_EQ(f.device.resets, 2);
    EXPECT_EQ(f.pump.fragments_written, 6);
    EXPECT_GE(f.device.now, 2000);
    EXPECT_LT(f.device.now, 2100);
    expect_in_order({"Audio thread begin\n", "Audio thread: Timeout on fragment 2\n",
                     "Audio thread: Timeout on fragment 4\n", "Audio thread end\n"});
}

// ---- The SDL drivers on SDL's dummy audio (it plays in real time) ----

using SdlAudio = LogTest;

// Plays a looping voice until its cursor moves (at most 3 s).
bool cursor_moves(VornSound* s) {
    std::vector<uint8_t> tone(4096);
    // A square wave that changes between 200 and 60 every 25 samples.
    for (size_t i = 0; i < tone.size(); i++) tone[i] = (i / 25) % 2 ? 60 : 200;
    VornVoice* v = vorn_sound_sample_new(s, int32_t(tone.size()), tone.data(), 0);
    if (!v) return false;
    vorn_sound_voice_set_loop(v, 1);
    vorn_sound_voice_play(v);
    bool moved = false;
    // The device plays in real time, so the position is polled every 10 ms, up to 300 times, and
    // the wait ends at the first movement.
    for (int i = 0; i < 300 && !moved; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        moved = vorn_sound_voice_position(v) != 0;
    }
    vorn_sound_voice_free(v);
    return moved;
}

TEST_F(SdlAudio, CallbackDriverPlaysOnTheDevice) {
    // SDL picks its audio driver when audio is initialised, so the variable must be set before the
    // open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    VornSound* s = vorn_sound_open(nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(cursor_moves(s));
    vorn_sound_close(s);
    expect_in_order({"Opening audio callback...\n", "Audio rate: ", "Audio opened!\n", "Closing audio\n"});
}

TEST_F(SdlAudio, QueuedDriverPlaysFromItsThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Switching the callback driver off leads to the queued one. The rate of -1 gives 22050. The
    // 50 ms become 3 whole fragments of 1/64 s, which are logged as 46 ms.
    options("[dsnd:off][sound-mixahead:50][sound-rate:-1]");
    VornSound* s = vorn_sound_open(nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(cursor_moves(s));
    // The thread's last line is expected in the log right after this call, so closing must wait
    // for the thread to end.
    vorn_sound_close(s);
    expect_in_order({"Opening waveOut audio...\n", "Found a ", "Waveout rate: 22050\n", "Waveout channels: 16\n",
                     "Waveout mixahead: 46\n", "Audio opened!\n", "Closing audio\n", "Audio thread end\n"});
    expect_in_order({"Audio thread begin\n", "Audio thread end\n"});  // the thread's first line races the open's last
}

TEST_F(SdlAudio, NoDeviceRunsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(vorn_sound_open(nullptr), nullptr);
    EXPECT_FALSE(vorn_sound_is_open());
    // Both drivers are tried and each reports the missing device; the second report has to come
    // after the queued driver's opening line.
    expect_in_order({"Opening audio callback...\n", "No audio device\n", "Opening waveOut audio...\n",
                     "No audio device\n"});
    // Puts the dummy driver back, since the variable outlives this test in the same process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
