// The software mixer against blocks worked out by hand from the volume tables:
// t[L][k] = sign(k - 128) x floor((|k - 128| - 1) x L / 32).
#include "platform/vorn_mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A mixer over its own buffers.
struct Mix {
    explicit Mix(int32_t frames, int32_t stereo = 1, int32_t budget = 16, int32_t rate = 22050, int32_t bits16 = 0)
        : out(size_t(frames) * 4), left(size_t(frames)), right(size_t(frames)) {
        EXPECT_EQ(vorn_mixer_init(&m, rate, frames, stereo, bits16, budget, out.data(), left.data(), right.data()), 1);
    }
    ~Mix() {
        for (VornVoice* v : voices) vorn_mix_voice_free(v);
    }
    // A playing voice over the bytes, at the mixer's rate unless given.
    VornVoice* voice(const std::vector<uint8_t>& bytes, int32_t volume = 32767, int32_t pan = 0, int loop = 0) {
        VornVoice* v = vorn_mix_sample_new(&m, int32_t(bytes.size()), bytes.data(), 0);
        EXPECT_NE(v, nullptr);
        vorn_mix_voice_set_volume(v, volume);
        vorn_mix_voice_set_pan(v, pan);
        vorn_mix_voice_set_loop(v, loop);
        vorn_mix_voice_play(v);
        voices.push_back(v);
        return v;
    }
    std::vector<uint8_t> block() {
        vorn_mix_block(&m);
        return {out.begin(), out.begin() + vorn_mixer_block_bytes(&m)};
    }
    VornMixer m;
    std::vector<uint8_t> out;
    std::vector<int32_t> left, right;
    std::vector<VornVoice*> voices;
};

using Bytes = std::vector<uint8_t>;

TEST(MixerTables, ValuesAroundTheMiddleAndAtTheEnds) {
    struct Case {
        int level;
        uint8_t k;
        int32_t value;
    } cases[] = {
        {31, 0, -123}, {31, 255, 122}, {31, 127, 0},  {31, 128, 0}, {31, 129, 0}, {31, 130, 0},
        {15, 0, -59},  {15, 255, 59},  {15, 200, 33}, {15, 60, -31}, {1, 0, -3},  {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vorn_mix_table_value(c.level, c.k), c.value) << c.level << " " << int(c.k);
}

TEST(MixerLevels, FromVolumeAndPan) {
    Mix mix(4);
    struct Case {
        int32_t volume, pan, left, right;
    } cases[] = {
        {32767, 0, 15, 15},     {32767, -32768, 31, 0}, {32767, 32767, 0, 31}, {0, 0, 0, 0},
        {16384, 0, 7, 8},       {99999, 0, 15, 15},     {-5, 0, 0, 0},         {32767, -99999, 31, 0},
    };
    for (const Case& c : cases) {
        VornVoice* v = mix.voice({128}, c.volume, c.pan);
        EXPECT_EQ(v->node[0].level, c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(v->node[1].level, c.right) << c.volume << " " << c.pan;
    }
}

// Sums, pan and clipping in one stereo frame: voices of one repeated byte.
TEST(MixerBlock, SumsPansAndClips) {
    struct Voice {
        uint8_t k;
        int32_t pan;
    };
    struct Case {
        std::vector<Voice> voices;
        uint8_t left, right;
    } cases[] = {
        {{{200, 0}}, 128 + 33, 128 + 33},                              // centred: level 15 each side
        {{{200, -32768}}, 128 + 68, 128},                              // hard left: level 31 on the left only
        {{{200, 0}, {200, -32768}}, 128 + 101, 128 + 33},              // the two summed
        {{{200, 0}, {60, 32767}}, 128 + 33, uint8_t(128 + 33 - 64)},   // a negative voice on the right
        {{{200, -32768}, {200, -32768}, {200, -32768}}, 255, 128},     // 204 clips to 127
        {{{0, 32767}, {0, 32767}}, 128, 0},                            // -246 clips to -128
    };
    for (const Case& c : cases) {
        Mix mix(4);
        for (const Voice& v : c.voices) mix.voice(Bytes(8, v.k), 32767, v.pan);
        Bytes out = mix.block();
        ASSERT_EQ(out.size(), 8u);
        for (int f = 0; f < 4; f++) {
            EXPECT_EQ(out[2 * f], c.left) << "frame " << f << " of case " << &c - cases;
            EXPECT_EQ(out[2 * f + 1], c.right) << "frame " << f << " of case " << &c - cases;
        }
    }
}

TEST(MixerBlock, MonoAndSixteenBitOutput) {
    Mix mono(2, 0);
    VornVoice* v = mono.voice(Bytes(2, 200), 32767, 0);
    EXPECT_EQ(v->pan, -32768);  // every voice plays at the left level
    EXPECT_EQ(mono.block(), (Bytes{128 + 68, 128 + 68}));

    Mix wide(1, 1, 16, 22050, 1);
    wide.voice(Bytes(1, 200), 32767, -32768);
    wide.voice(Bytes(1, 200), 32767, -32768);
    Bytes out = wide.block();
    int16_t s[2];
    std::memcpy(s, out.data(), 4);
    EXPECT_EQ(s[0], 127 * 256);  // 136 clips to 127 before scaling
    EXPECT_EQ(s[1], 0);
}

// Budget 16 with 20 playing stereo voices: the 16 loudest channel nodes play.
TEST(MixerBlock, BudgetHearsTheLoudestNodes) {
    Mix mix(2, 1, 16);
    for (int i = 0; i < 4; i++) mix.voice(Bytes(4, 136), 32767);  // level 15: t = 3
    for (int i = 0; i < 16; i++) mix.voice(Bytes(4, 160), 16000);  // level 7: t = 6
    Bytes out = mix.block();
    // 4 loud voices (8 nodes) and then 4 quiet voices on each side.
    EXPECT_EQ(out[0], 128 + 4 * 3 + 4 * 6);
    EXPECT_EQ(out[1], 128 + 4 * 3 + 4 * 6);

    // The unheard voices still move on exactly as the heard ones do.
    for (VornVoice* v : mix.voices) EXPECT_EQ(vorn_mix_voice_position(v), 2);
    Mix again(2, 1, 1);
    VornVoice* heard = again.voice(Bytes(200, 160), 32767, 0, 1);
    VornVoice* unheard = again.voice(Bytes(200, 160), 16000, 0, 1);
    vorn_mix_voice_set_rate(heard, 33075);
    vorn_mix_voice_set_rate(unheard, 33075);
    for (int i = 0; i < 40; i++) {
        again.block();
        EXPECT_EQ(vorn_mix_voice_position(heard), vorn_mix_voice_position(unheard));
        EXPECT_EQ(heard->node[0].frac, unheard->node[0].frac);
    }
}

// A volume change waits for the waveform to cross the middle line.
TEST(MixerBlock, VolumeDropWaitsForTheCrossing) {
    Mix mix(4);
    VornVoice* v = mix.voice({200, 200, 200, 200, 60, 60, 200, 200}, 32767, 0, 1);
    EXPECT_EQ(mix.block(), (Bytes{161, 161, 161, 161, 161, 161, 161, 161}));
    vorn_mix_voice_set_volume(v, 0);
    // 60 and 60 still at level 15 (t = -31), then silence from the crossing on.
    EXPECT_EQ(mix.block(), (Bytes{97, 97, 97, 97, 128, 128, 128, 128}));
    EXPECT_EQ(vorn_mix_voice_position(v), 0);  // looped back to the start
    EXPECT_EQ(mix.block(), Bytes(8, 128));
}

TEST(MixerBlock, StopAndRestart) {
    Mix mix(4);
    VornVoice* v = mix.voice({200, 200, 60, 60, 200, 200, 60, 60, 60, 60, 60, 60});
    mix.block();
    EXPECT_EQ(vorn_mix_voice_position(v), 4);
    vorn_mix_voice_stop(v);
    // The tail up to the crossing, then gone; its position then reads 0.
    EXPECT_EQ(mix.block(), (Bytes{161, 161, 161, 161, 128, 128, 128, 128}));
    EXPECT_FALSE(v->flags & kVoicePlaying);
    EXPECT_EQ(vorn_mix_voice_position(v), 0);
    EXPECT_EQ(mix.block(), Bytes(8, 128));

    // Playing again starts at the beginning.
    vorn_mix_voice_play(v);
    EXPECT_EQ(vorn_mix_voice_position(v), 0);  // restart pending
    EXPECT_EQ(mix.block(), (Bytes{161, 161, 161, 161, 97, 97, 97, 97}));
    EXPECT_EQ(vorn_mix_voice_position(v), 4);
    // A playing voice restarts after its crossing: 200 200 at the old level, then from 0.
    vorn_mix_voice_play(v);
    EXPECT_EQ(mix.block(), (Bytes{161, 161, 161, 161, 161, 161, 161, 161}));
    EXPECT_EQ(vorn_mix_voice_position(v), 2);
}

// A non-looping voice that ends in a block is finished for both channels: its
// right node, mixed after the left one ran off the end, stays silent.
TEST(MixerBlock, NonLoopingVoiceEndsAndLoopingOneWraps) {
    Mix mix(6);
    VornVoice* once = mix.voice({200, 200, 200, 200}, 32767, 0);
    VornVoice* looped = mix.voice({200, 60, 200, 60}, 32767, 32767, 1);
    Bytes out = mix.block();
    EXPECT_EQ(out, (Bytes{161, 196, 161, 64, 161, 196, 161, 64, 128, 196, 128, 64}));
    EXPECT_FALSE(once->flags & kVoicePlaying);
    EXPECT_EQ(vorn_mix_voice_position(looped), 2);
}

TEST(MixerRates, PlaybackRateStepsTheCursor) {
    struct Case {
        int32_t rate;
        Bytes left;
    } cases[] = {
        {22050, {128 + 1, 128 + 2, 128 + 3, 128 + 4}},
        {44100, {128 + 1, 128 + 3, 128 + 5, 128 + 7}},
        {0, {128 + 1, 128 + 1, 128 + 1, 128 + 1}},
    };
    // Bytes whose level-31 values are 1..8 on the left.
    Bytes ramp;
    for (int value = 1; value <= 8; value++)
        for (int k = 129; k < 256; k++)
            if (vorn_mix_table_value(31, uint8_t(k)) == value) {
                ramp.push_back(uint8_t(k));
                break;
            }
    ASSERT_EQ(ramp.size(), 8u);
    for (const Case& c : cases) {
        Mix mix(4);
        VornVoice* v = mix.voice(ramp, 32767, -32768, 1);
        vorn_mix_voice_set_rate(v, c.rate);
        Bytes out = mix.block();
        for (int f = 0; f < 4; f++) EXPECT_EQ(out[2 * f], c.left[f]) << c.rate << " frame " << f;
    }
}

// The engine sound keeps its writes ahead of the cursor of a 44100 Hz voice:
// in one second of an 88320 Hz mix the cursor moves 44100 samples (the step's
// fraction is 2^31 / rate truncated, about 1 sample a second slow).
TEST(MixerRates, CursorKeepsTimeOverASecond) {
    Mix mix(690, 1, 16, 88320);
    VornVoice* v = mix.voice(Bytes(32768, 128), 0, 0, 1);
    vorn_mix_voice_set_rate(v, 44100);
    for (int i = 0; i < 128; i++) mix.block();
    EXPECT_NEAR(vorn_mix_voice_position(v), 44100 - 32768, 3);  // an unheard wrap drops its fraction
}

TEST(MixerSamples, ResampledToTheMixerRate) {
    Mix mix(4, 1, 16, 88320);
    VornVoice* v = vorn_mix_sample_new(&mix.m, 5, Bytes{10, 20, 30, 40, 50}.data(), 44100);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->data->length, 10);  // 5 x 88320 / 44100 = 10.01
    EXPECT_EQ(Bytes(v->data->bytes, v->data->bytes + 10), (Bytes{10, 10, 20, 20, 30, 30, 40, 40, 50, 50}));
    EXPECT_EQ(v->rate, 88320);
    EXPECT_EQ(v->volume, 32767);
    EXPECT_FALSE(v->flags & (kVoicePlaying | kVoiceLoop));
    VornVoice* slow = vorn_mix_sample_new(&mix.m, 4, Bytes{1, 2, 3, 4}.data(), 176640);
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(Bytes(slow->data->bytes, slow->data->bytes + slow->data->length), (Bytes{1, 3}));

    VornVoice* copy = vorn_mix_voice_dup(v);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->data, v->data);
    EXPECT_EQ(v->data->refs, 2);
    vorn_mix_voice_free(v);
    EXPECT_EQ(copy->data->refs, 1);
    vorn_mix_voice_free(copy);
    vorn_mix_voice_free(slow);

    const Bytes one{1};
    EXPECT_EQ(vorn_mix_sample_new(&mix.m, 0, one.data(), 0), nullptr);
    EXPECT_EQ(vorn_mix_sample_new(&mix.m, 1, one.data(), -1), nullptr);
    EXPECT_EQ(vorn_mix_sample_new(&mix.m, 1, one.data(), 1000000), nullptr);         // rounds to no data
    EXPECT_EQ(vorn_mix_sample_new(&mix.m, 1 << 20, nullptr, 1), nullptr);           // 92 GB resampled
}

TEST(MixerSamples, WriteWrapsAndKeepsTheLastBytes) {
    Mix mix(4);
    VornVoice* v = mix.voice(Bytes(8, 0));
    auto data = [&] { return Bytes(v->data->bytes, v->data->bytes + 8); };
    const Bytes src{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    vorn_mix_voice_write(v, 4, src.data(), 6);
    EXPECT_EQ(data(), (Bytes{3, 4, 0, 0, 0, 0, 1, 2}));
    vorn_mix_voice_write(v, 2, src.data(), -1);  // true modulo: offset 7
    EXPECT_EQ(data(), (Bytes{2, 4, 0, 0, 0, 0, 1, 1}));
    // 11 bytes into 8: the last 8 (4..11) land from (3 + 11 - 8) mod 8 = 6.
    vorn_mix_voice_write(v, 11, src.data(), 3);
    EXPECT_EQ(data(), (Bytes{6, 7, 8, 9, 10, 11, 4, 5}));
}

}  // namespace
