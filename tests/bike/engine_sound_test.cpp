// Engine sound: the pipe taps, the ".braap" and sound-table readers, the
// firing synthesis, Doppler and distance, and a bike revving on the read-back
// driver, its firing frequency measured from the mix.
#include "bike/engine_sound.h"

#include "bike/bike.h"
#include "bike/bike_settings.h"
#include "bike/drivetrain.h"
#include "bike/sound_table.h"
#include "bike_fixture.h"
#include "engine/data_dirs.h"
#include "engine/message_log.h"
#include "platform/vorn_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// next is the slot after the newest message. Adding the ring's length before subtracting 1 keeps
// the index from going negative when next is 0.
std::string last_message() { return g_messages.lines[(g_messages.next + kMessageRingLines - 1) % kMessageRingLines]; }

// ---- Pipe taps ----

TEST(EngineSoundPipe, TapDelaysAndGains) {
    // A tap's delay is the time for twice its length at 1140.63 ft/s, in samples and cut to a
    // whole number: 3 ft gives 2 x 44100 x 3 / 1140.63 = 231.98, so 231. The gain is shared
    // equally by the taps in the range, so -0.85 over 16 taps is -0.85 / 16 each.
    struct Case {
        float length, spread, gain;
        int first, last;
        int tap;
        int32_t delay;  // samples
        float tap_gain;
    } cases[] = {
        {5.0f, 0.9182072f, -0.85f, 0, 15, 0, 386, -0.85f / 16},   // 2 x 44100 x 5 / 1140.63 = 386.6
        {5.0f, 0.9182072f, -0.85f, 0, 15, 8, 349, -0.85f / 16},   // 5 - (8 + (8/15)^2) x m / 16
        {5.0f, 0.9182072f, -0.85f, 0, 15, 15, 315, -0.85f / 16},  // 5 - m
        {1.75f, 0.3f, -0.75f, 0, 15, 0, 135, -0.75f / 16},
        {1.75f, 0.3f, -0.75f, 0, 15, 15, 112, -0.75f / 16},
        {3.0f, 9.0f, 0.5f, 4, 4, 4, 231, 0.5f},                   // one tap: the whole length
        {3.0f, 9.0f, 0.5f, 7, 2, 7, 231, 0.5f},                   // last before first: one tap
        {3.0f, 1.0f, 0.6f, -5, 99, 0, 231, 0.6f / 16},            // clamped into 0..15
        {1e6f, 1.0f, 0.5f, 3, 3, 3, 32767, 0.5f},                 // past the ring: kept inside it
        {-2.0f, 1.0f, 0.5f, 3, 3, 3, 0, 0.5f},
        {INFINITY, 1.0f, 0.5f, 3, 3, 3, 32767, 0.5f},
    };
    for (const Case& c : cases) {
        SoundConfig cfg = sound_config_builtin(kSoundFourStroke);
        SoundConfig before = cfg;
        engsnd_set_pipe(&cfg, c.length, c.spread, c.gain, c.first, c.last);
        // tap_delay holds the ring's length minus the delay, not the delay itself, so a longer
        // echo has a smaller stored number and a delay of 0 is stored as kSoundRing.
        EXPECT_EQ(kSoundRing - cfg.tap_delay[c.tap], c.delay) << c.length << " tap " << c.tap;
        EXPECT_FLOAT_EQ(cfg.tap_gain[c.tap], c.tap_gain) << c.length << " tap " << c.tap;
        // Only a case that names one tap outright goes on to check that the other 15 kept their
        // built-in delays.
        if (c.first != c.last) continue;
        for (int t = 0; t < kPipeTaps; t++) {
            if (t != c.tap) {
                EXPECT_EQ(cfg.tap_delay[t], before.tap_delay[t]) << "untouched tap " << t;
            }
        }
    }
}

// ---- ".braap" lines ----

SoundTable g_named_table;
std::string g_asked_table;
// Stands in for the real table loader: it records the name the parser asked for and hands back the
// same static table whatever the name, so both the name and the resulting pointer can be checked.
const SoundTable* fake_table_loader(const char* name) {
    g_asked_table = name;
    return &g_named_table;
}

// Parses over the built-in two-stroke configuration, so a setting the text leaves out shows its
// starting value, as min_rpm and table do in the tests. The recorded table name is cleared first,
// so that one left by an earlier parse cannot pass for this one's.
SoundConfig parse_braap(const std::string& text) {
    SoundConfig c = sound_config_builtin(kSoundTwoStroke);
    ScanMemory m = scan_memory(text);
    g_asked_table.clear();
    sound_config_parse(&c, scan_source_memory(&m), fake_table_loader);
    return c;
}

TEST(EngineSoundBraap, LinesOfTheFile) {
    SoundConfig none = parse_braap("minrpm 1200\n");
    for (int t = 0; t < kPipeTaps; t++) EXPECT_EQ(none.tap_gain[t], 0.0f) << "no pipe line: silent taps";
    EXPECT_EQ(none.min_rpm, 1200);
    EXPECT_EQ(none.table, sound_table_two_stroke());

    // A pipe line may stop after the length. The remaining numbers then take defaults, which are
    // spelled out in the call below: spread 0.9182072, gain -0.85 and taps 0 to 15.
    SoundConfig three = parse_braap("pipe 3\n");
    SoundConfig expected = sound_config_builtin(kSoundTwoStroke);
    engsnd_set_pipe(&expected, 3.0f, 0.9182072f, -0.85f, 0, 15);
    for (int t = 0; t < kPipeTaps; t++) {
        EXPECT_EQ(three.tap_delay[t], expected.tap_delay[t]) << t;
        EXPECT_EQ(three.tap_gain[t], expected.tap_gain[t]) << t;
    }

    SoundConfig c = parse_braap(
        "# a comment line\n"
        "pipe 2 0.5 -0.5 2 3   # two taps\n"
        "lowtorque -1.5\n"
        "hightorque 4\n"
        "  bias 0 250.5\n"
        "scale\t1 1.5 0.5\n"
        "   soundtable   @sounds/x.st  \r\n"
        "  minrpm 3000\n"      // must begin its line
        "biased 7\n"           // not the keyword
        "# minrpm 5\n");
    // The gain of -0.5 is split over taps 2 and 3, -0.25 each, and tap 4 outside the range stays
    // silent.
    EXPECT_EQ(c.tap_gain[2], -0.25f);
    EXPECT_EQ(c.tap_gain[3], -0.25f);
    EXPECT_EQ(c.tap_gain[4], 0.0f);
    EXPECT_EQ(c.low_torque, -1.5f);
    EXPECT_EQ(c.high_torque, 4.0f);
    // Two values are left from "bias 0 250.5". Had "biased 7" been taken for the keyword, the list
    // would hold a single 7.
    ASSERT_EQ(c.bias_count, 2);
    EXPECT_EQ(c.bias[1], 250.5f);
    ASSERT_EQ(c.scale_count, 3);
    EXPECT_EQ(c.scale[2], 0.5f);
    // The blanks around the name and the carriage return before the line's end are not part of it.
    EXPECT_EQ(g_asked_table, "@sounds/x.st");
    EXPECT_EQ(c.table, &g_named_table);
    // Still the built-in 1000: the indented minrpm 3000 is not read, though indented bias and
    // soundtable lines are, and the minrpm 5 stands in a comment.
    EXPECT_EQ(c.min_rpm, 1000);

    // Empty lists get their neutral value; more than 100 numbers keep 100.
    SoundConfig empty = parse_braap("bias\nscale # none\n");
    EXPECT_EQ(empty.bias_count, 1);
    EXPECT_EQ(empty.bias[0], 0.0f);
    EXPECT_EQ(empty.scale_count, 1);
    EXPECT_EQ(empty.scale[0], 1.0f);
    std::string many = "bias";
    for (int i = 0; i < 150; i++) many += " " + std::to_string(i);
    EXPECT_EQ(parse_braap(many + "\n").bias_count, 100);
}

// Names run from the most specific to the least: the image's extension gives way to ".braap", then
// the file name is cut at its last "-" again and again. Only the part after the last "/" is
// treated so, which is why the dot in "v1.2" is not taken for an extension. The order matters,
// because the search test below expects a texture's own file to win over the class file.
TEST(EngineSoundBraap, NamesTriedForATexture) {
    struct Case {
        const char* texture;
        std::vector<std::string> names;
    } cases[] = {
        {"bikes/model-colour.png", {"bikes/model-colour.braap", "bikes/model.braap"}},
        {"@bikes/a-b-c.tga", {"@bikes/a-b-c.braap", "@bikes/a-b.braap", "@bikes/a.braap"}},
        {"my-bikes/model.png", {"my-bikes/model.braap"}},  // the folder's "-" stays
        {"model-red", {"model-red.braap", "model.braap"}},
        {"v1.2/model", {"v1.2/model.braap"}},
    };
    for (const Case& c : cases) {
        char names[8][1024];
        int n = engsnd_braap_names(c.texture, names, 8);
        std::vector<std::string> got(names, names + n);
        EXPECT_EQ(got, c.names) << c.texture;
    }
    char names[8][1024];
    EXPECT_EQ(engsnd_braap_names(nullptr, names, 8), 0);
}

struct EngineSoundFiles : DataDirs {};

// Each file carries its own minrpm, so the value that comes out tells which file was read: 1111
// the model's, 2222 the 450 class's, 1000 none. The 125 file must not be picked up by the 250, so
// 3333 never appears among the expected values.
TEST_F(EngineSoundFiles, BraapSearchFallsBackToTheClassFile) {
    write_data("bikes/model.braap", "minrpm 1111\n");
    write_data("default450f.braap", "minrpm 2222\n");
    write_data("default125.braap", "minrpm 3333\n");
    PhysWorld* world = phys_world_create();
    Bike* four = bike_create(world, "crf450(2013)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    Bike* two = bike_create(world, "cr250(2007)", 1, "2", nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const Bike* bike;
        const char* texture;
        float min_rpm, firings_per_rev;
    } cases[] = {
        {four, "@bikes/model-red.png", 1111, 0.5f},  // folder/model.braap
        {four, "@bikes/other-red.png", 2222, 0.5f},  // the class file
        {two, "@bikes/other-red.png", 1000, 1.0f},   // no "@default250.braap": built in
        {nullptr, nullptr, 1000, 0.5f},              // no bike: the four-stroke
        {four, "@../bikes/model-red.png", 2222, 0.5f},  // a name leaving its folder is not tried
    };
    for (const Case& c : cases) {
        EngineSound es;
        engsnd_init(&es, c.bike, c.texture);
        EXPECT_EQ(es.config.min_rpm, c.min_rpm) << (c.texture ? c.texture : "none");
        EXPECT_EQ(es.config.firings_per_rev, c.firings_per_rev) << (c.texture ? c.texture : "none");
        EXPECT_EQ(es.voice, nullptr);  // no sound driver
        // A fresh sound starts writing 11025 samples into the ring, a quarter of a second at 44100
        // a second, even when there is no driver to play it.
        EXPECT_EQ(es.write_pos, 11025);
        engsnd_release(&es);
    }
    bike_free(four);
    bike_free(two);
    phys_world_destroy(world);
    phys_close();
}

// ---- Sound table files ----

float g_fake_samples[64];
// Reports the length of the path as the sample count, so a cell shows which path it was given:
// "bb" counts 2, "ffffff" 6. The paths used must stay within the 64 floats of the shared buffer. A
// path containing "missing" fails with NULL and leaves count alone.
const float* fake_samples(const char* path, int32_t* count) {
    if (std::string(path).find("missing") != std::string::npos) return nullptr;
    *count = int32_t(std::string(path).size());  // a length to recognise
    return g_fake_samples;
}

// Returns NULL for a refused table. Otherwise the caller frees the result with sound_table_free,
// as it does not come from the cache behind sound_table_load.
SoundTable* parse_table(const std::string& text) {
    ScanMemory m = scan_memory(text);
    return sound_table_parse("@t.st", scan_source_memory(&m), fake_samples);
}

// After the size line come the row keys, the column keys and then the cells, row by row. A cell is
// a remap list closed by -1, a part count and a sample path. The count follows the list, so remap
// entries can be brought into range only once it is known: with 4 parts, -3 and 5 both become 1.
TEST(SoundTableFile, CellsKeysPartsAndRemaps) {
    SoundTable* t = parse_table(
        "SOUNDTABLE 2 3\n"
        "2000 8000\n"
        "0 0.5 1\n"
        "-1 1 a\n"       "0 1 2 3 -1 4 bb\n"   "-3 5 -1 4 ccc\n"
        "-1 2.7 dddd\n"  "-1 0 eeeee\n"        "-1 -4 ffffff\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows, 2);
    ASSERT_EQ(t->columns, 3);
    EXPECT_STREQ(t->name, "@t.st");
    const SoundCell& c01 = sound_cell(t, 0, 1);
    EXPECT_EQ(c01.row_key, 2000);
    EXPECT_EQ(c01.column_key, 0.5f);
    EXPECT_EQ(c01.count, 2);
    ASSERT_EQ(c01.remap_count, 4);
    EXPECT_EQ((std::vector<int32_t>(c01.remap, c01.remap + 4)), (std::vector<int32_t>{0, 1, 2, 3}));
    const SoundCell& c02 = sound_cell(t, 0, 2);
    ASSERT_EQ(c02.remap_count, 2);
    EXPECT_EQ(c02.remap[0], 1);  // -3 mod 4
    EXPECT_EQ(c02.remap[1], 1);
    EXPECT_EQ(sound_cell(t, 1, 0).parts, 2);  // 2.7 read as a number, kept whole
    EXPECT_EQ(sound_cell(t, 1, 1).parts, 1);  // no parts is one part
    EXPECT_EQ(sound_cell(t, 1, 2).parts, 1);
    EXPECT_EQ(sound_cell(t, 1, 2).row_key, 8000);
    EXPECT_EQ(sound_cell(t, 1, 2).count, 6);
    sound_table_free(t);
}

// Faults inside a cell are reported with the cell's row and column, counted from 0. In "4 5 6" the
// text ends before the closing -1, so the remap list is at fault, while "-1 1" has a complete list
// and lacks only the path, hence the empty name in its message.
TEST(SoundTableFile, DamagedTablesAreRefused) {
    struct Case {
        const char* text;
        const char* message;  // NULL: none expected
    } cases[] = {
        {"SOUNDTABLE 1 1\n0\n0\n-1 1 missing\n", "(0, 0) Error reading 'missing'"},
        {"SOUNDTABLE 1 2\n0\n0 1\n-1 1 a\n3 x -1 1 b\n", "(0, 1) Bad remap entry"},
        {"SOUNDTABLE 1 1\n0\n0\n4 5 6\n", "(0, 0) Bad remap entry"},
        {"SOUNDTABLE 1 1\n0\n0\n-1 1\n", "(0, 0) Error reading ''"},
        {"SOUNDTABLE 0 1\n", nullptr},
        {"SOUNDTABLE 65 1\n", nullptr},
        {"SOUNDTABLE 2 2\n0 1\n0\n", nullptr},
        {"SOUNDTABEL 1 1\n0\n0\n-1 1 a\n", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message left by the case before cannot satisfy the
        // check. With a NULL message only the refusal itself is checked.
        util_clear_messages();
        EXPECT_EQ(parse_table(c.text), nullptr) << c.text;
        if (c.message) {
            EXPECT_EQ(last_message(), c.message) << c.text;
        }
    }
    // One entry more than kSoundRemapMax, in a table that is otherwise well formed, so the length
    // of the list is what gets it refused.
    std::string long_remap = "SOUNDTABLE 1 1\n0\n0\n";
    for (int i = 0; i < kSoundRemapMax + 1; i++) long_remap += "1 ";
    EXPECT_EQ(parse_table(long_remap + "-1 1 a\n"), nullptr);
}

TEST_F(EngineSoundFiles, TablesAndSamplesFromTheDataDirectory) {
    // Builds signed 16-bit samples with the low byte first. Loading divides by 32768, so 16384
    // becomes 0.5 and -32768 becomes exactly -1, while 32767 stays just below 1.
    std::string pcm;
    for (int16_t v : {int16_t(0), int16_t(16384), int16_t(-32768), int16_t(32767)}) {
        pcm += char(uint16_t(v) & 0xff);
        pcm += char(uint16_t(v) >> 8);
    }
    write_data("sounds/s.raw", pcm + "\x01");  // an odd last byte is no sample
    write_data("sounds/t.st", "SOUNDTABLE 1 1\n0\n0\n-1 2 @sounds/s.raw\n");
    const SoundTable* t = sound_table_load("@sounds/t.st");
    ASSERT_NE(t, nullptr);
    // The same pointer comes back because loaded tables are kept by name. They belong to that
    // store, so the test ends with sound_tables_free and does not free t by itself.
    EXPECT_EQ(sound_table_load("@sounds/t.st"), t);  // loaded once
    const SoundCell& c = sound_cell(t, 0, 0);
    ASSERT_EQ(c.count, 4);
    EXPECT_EQ((std::vector<float>(c.samples, c.samples + 4)), (std::vector<float>{0, 0.5f, -1, 32767 / 32768.0f}));
    EXPECT_EQ(c.parts, 2);

    util_clear_messages();
    EXPECT_EQ(sound_table_load("@sounds/none.st"), nullptr);
    EXPECT_EQ(last_message(), "Error reading '@sounds/none.st'");
    EXPECT_EQ(sound_table_load("../t.st"), nullptr);
    sound_tables_free();
}

// ---- Synthesis ----

// A sound set up without a bike or a driver, on the given configuration.
struct Synth {
    // The configuration is swapped in after engsnd_init, so the voices are pointed at the first
    // cell of the new table as well; otherwise they would not match it. The table behind c must
    // outlive the Synth, since only its pointer is kept.
    explicit Synth(SoundConfig c) {
        engsnd_init(&es, nullptr, nullptr);
        es.config = c;
        const SoundCell& first = c.table->cells[0];
        for (WaveVoice& w : es.voices) w = {first.samples, first.count, 0, 0, 0};
    }
    ~Synth() { engsnd_release(&es); }
    // Makes a number of seconds of sound at a steady rpm, in frames of 1/64 s.
    void run(float rpm, float torque, double seconds) {
        int frames = int(seconds * 64);
        // One frame in four makes 690 samples, the others 689. That is 64 x 689 + 16 = 44112
        // samples for each nominal second, close enough to 44100 for the firing counts.
        for (int i = 0; i < frames; i++) engsnd_synthesise(&es, rpm, torque, 689 + (i % 4 == 0));
    }
    EngineSound es;
};

TEST(EngineSoundSynth, FiringsFollowTheEngineSpeed) {
    struct Case {
        SoundClass cls;
        float rpm;
        double per_second;
    } cases[] = {
        {kSoundFourStroke, 2000, 2000 * 0.5 / 60}, {kSoundFourStroke, 12000, 12000 * 0.5 / 60},
        {kSoundTwoStroke, 3000, 3000 * 1.0 / 60},  {kSoundTwoStroke, 10500, 10500 * 1.0 / 60},
        {kSoundTwoStroke, 200, 1000 * 1.0 / 60},   // below the floor of 1000 rpm
    };
    // Firings per second are rpm x firings per turn / 60, so a four-stroke at 2000 rpm fires 16.7
    // times. The first second lets the sound settle and is not counted. Over the next two, the
    // tolerance of 1.0 per second allows two firings too many or too few.
    for (const Case& c : cases) {
        Synth s(sound_config_builtin(c.cls));
        s.run(c.rpm, 0, 1.0);
        uint32_t before = s.es.firings;
        s.run(c.rpm, 0, 2.0);
        EXPECT_NEAR((s.es.firings - before) / 2.0, c.per_second, 1.0) << c.rpm;
        EXPECT_NEAR(s.es.cycle_frequency, c.per_second, 1e-3) << c.rpm;
    }
}

// A 2 x 2 table over fake samples: rows 2000 and 6000 rpm, columns 0 and 1.
struct GridTable {
    // Cells lie row by row: 0 and 1 in the first row, 2 and 3 in the second, with i % 2 as the
    // column key. The table points at the object's own cells and samples, so a GridTable must not
    // be copied and has to outlive each Synth that uses it.
    GridTable(float row0, float row1) {
        for (int i = 0; i < 4; i++)
            cells[i] = {samples, 8, 1, nullptr, 0, i < 2 ? row0 : row1, float(i % 2)};
        table = {nullptr, nullptr, cells, 2, 2};
    }
    float samples[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    SoundCell cells[4];
    SoundTable table;
};

// Each gain is the row weight times the column weight. At 3000 rpm the row fraction is (3000 -
// 2000) / (6000 - 2000) = 0.25, and torque 0 is halfway between -2.5 and 2.5, so the gains are
// 0.75 x 0.5 = 0.375 and 0.25 x 0.5 = 0.125. Outside the rows both neighbours are the same row,
// and the whole row weight goes to the "above" one.
TEST(EngineSoundSynth, BilinearWeightsAcrossTheTable) {
    GridTable grid(2000, 6000);
    struct Case {
        float rpm, torque;
        float gains[4];  // (below, below), (above, below), (below, above), (above, above)
    } cases[] = {
        {3000, 0.0f, {0.375f, 0.125f, 0.375f, 0.125f}},  // a quarter up the rows, half load
        {2000, 2.5f, {0.0f, 0.0f, 1.0f, 0.0f}},          // on the lower row, full load: the upper column
        {9000, -5.0f, {0.0f, 1.0f, 0.0f, 0.0f}},         // past the last row: both the last row, no load
        {1000, 1.25f, {0.0f, 0.25f, 0.0f, 0.75f}},       // below the first row: both the first row
    };
    for (const Case& c : cases) {
        SoundConfig cfg = sound_config_builtin(kSoundFourStroke);
        cfg.table = &grid.table;
        Synth s(cfg);
        s.run(c.rpm, c.torque, 0.5);
        float sum = 0;
        for (int v = 0; v < 4; v++) sum += s.es.voices[v].gain;
        EXPECT_FLOAT_EQ(sum, 1.0f) << c.rpm;
        for (int v = 0; v < 4; v++) EXPECT_FLOAT_EQ(s.es.voices[v].gain, c.gains[v]) << c.rpm << " voice " << v;
    }
}

// Each case aims at a division by zero or an infinity: equal row keys leave no distance to
// interpolate over, and equal torques no load range. The pipe's length and gain are NaN in all
// four cases on top of that.
TEST(EngineSoundSynth, DegenerateNumbersGiveNoNaN) {
    GridTable same(3000, 3000);  // two rows with one key
    struct Case {
        const char* what;
        float low, high, bias, scale;
    } cases[] = {
        {"equal row keys", -2.5f, 2.5f, 0, 1},
        {"no torque span", 1.0f, 1.0f, 0, 1},
        {"infinite scale", -2.5f, 2.5f, 0, INFINITY},
        {"infinite bias", -2.5f, 2.5f, -INFINITY, 1},
    };
    for (const Case& c : cases) {
        SoundConfig cfg = sound_config_builtin(kSoundFourStroke);
        cfg.table = &same.table;
        cfg.low_torque = c.low;
        cfg.high_torque = c.high;
        cfg.bias[0] = c.bias;
        cfg.scale[0] = c.scale;
        engsnd_set_pipe(&cfg, NAN, 1.0f, NAN, 0, 15);
        Synth s(cfg);
        s.run(3000, 1.0f, 0.5);
        // The half second writes 32 x 689 + 8 = 22056 samples from position 11025, which passes
        // the ring's end. The whole ring is checked, so both the wrapped and the older part count.
        for (int32_t i = 0; i < kSoundRing; i++) ASSERT_TRUE(std::isfinite(s.es.history[i])) << c.what << " at " << i;
        EXPECT_GT(s.es.firings, 0u) << c.what;
    }
}

// The pipe's echo is summed for runs of samples at once; one sample at a time
// it must give the very same bits, whatever the delays.
TEST(EngineSoundSynth, EchoRunsMatchSampleBySample) {
    // The delays of 1 and 0 are the hard case for summing in runs, as a sample then depends on
    // ones made just before it. The third case starts 300 samples before the ring's end, so its
    // first frame of 689 already wraps.
    struct Case {
        const char* what;
        float length, spread;
        int first, last;
        int32_t write_pos;
    } cases[] = {
        {"the four-stroke pipe", 5.0f, 0.9182072f, 0, 15, 11025},
        {"taps a sample apart", 0.013f, 0.013f, 0, 15, 11025},  // delays 1 and 0
        {"across the ring's end", 1.75f, 0.3f, 0, 15, kSoundRing - 300},
        {"one tap at the ring's length", 1e6f, 1.0f, 3, 3, 100},
    };
    for (const Case& c : cases) {
        SoundConfig cfg = sound_config_builtin(kSoundTwoStroke);
        engsnd_set_pipe(&cfg, c.length, c.spread, -0.9f, c.first, c.last);
        Synth runs(cfg), single(cfg);
        runs.es.write_pos = single.es.write_pos = c.write_pos;
        for (int frame = 0; frame < 40; frame++) {
            const float rpm = 2000.0f + 300.0f * float(frame);
            engsnd_synthesise(&runs.es, rpm, 1.0f, 689);
            // The run length is a global switch, not part of the sound. It is set to 1 just for
            // the second object and put back to 0 straight away, or the next frame of runs would
            // also go sample by sample and the comparison would prove nothing.
            engsnd_set_echo_run_for_tests(1);
            engsnd_synthesise(&single.es, rpm, 1.0f, 689);
            engsnd_set_echo_run_for_tests(0);
        }
        // Two silent rings would be equal too, so the sound must really have fired. The speed
        // climbs from 2000 to 13700 rpm over about 0.62 s, which gives roughly 80 firings.
        EXPECT_GT(runs.es.firings, 20u) << c.what;
        EXPECT_EQ(std::memcmp(runs.es.history, single.es.history, sizeof(float) * kSoundRing), 0) << c.what;
    }
}

TEST(EngineSoundSynth, BiasValuesAlternateTheEngineSpeed) {
    SoundConfig cfg = sound_config_builtin(kSoundTwoStroke);
    cfg.bias[0] = 0;
    cfg.bias[1] = 3000;
    cfg.bias_count = 2;
    Synth s(cfg);
    std::vector<float> seen;
    // One sample per call, so that no firing can hide behind another within a call. Six firings at
    // 50 and 100 a second in turn need about 0.09 s, some 4000 samples; the limit of 40000 only
    // ends the loop if the engine fails to fire.
    for (int i = 0; i < 40000 && seen.size() < 6; i++) {
        uint32_t before = s.es.firings;
        engsnd_synthesise(&s.es, 3000, 0, 1);
        if (s.es.firings != before) seen.push_back(s.es.cycle_frequency);
    }
    // Firing 0 at 3000 rpm, firing 1 at 6000 rpm, and so on.
    EXPECT_EQ(seen, (std::vector<float>{50, 100, 50, 100, 50, 100}));
}

TEST(EngineSoundSynth, VoicesStayInsideTheirCells) {
    // Two-sample cells at the highest firing rate and a slow cycle: a read past
    // the cell's end would show under the address sanitizer, and gives silence.
    float two[2] = {1.0f, 1.0f};
    SoundCell cell{two, 2, 1, nullptr, 0, 0, 0};
    SoundTable table{nullptr, nullptr, &cell, 1, 1};
    // At 1000 rpm a cycle lasts about 2646 samples, so the two-sample cell runs out long before
    // the next firing. At 1e9 rpm the frequency has to be capped at half the synthesis rate, which
    // keeps a cycle at least two samples long.
    for (float rpm : {1000.0f, 60000.0f, 1e9f}) {
        SoundConfig cfg = sound_config_builtin(kSoundTwoStroke);
        cfg.table = &table;
        Synth s(cfg);
        s.run(rpm, 0, 0.25);
        EXPECT_GT(s.es.firings, 0u);
        EXPECT_LE(s.es.cycle_frequency, kSynthRate / 2.0f);
    }
}

TEST(EngineSoundSynth, SamplesNeededStayAheadOfTheCursor) {
    struct Case {
        int32_t cursor, write_pos, n;
    } cases[] = {
        {0, 11025, 0},          // at the start the writer is 0.25 s ahead
        {6615, 11025, 0},       // exactly 0.1 s ahead
        {6616, 11025, 1},
        {0, 0, 4410},
        {10000, 0, 8820},       // far behind: at most 0.2 s a frame
        {32000, 100, 3542},     // across the ring's end
        {20000, 0, 0},          // more than half a ring "needed" means the writer is ahead
    };
    // The writer is to stay 4410 samples ahead of the cursor. From cursor 32000 and write position
    // 100 that is 32000 + 4410 - 100 = 36310, less the ring of 32768 gives 3542. From 20000 and 0
    // it is 24410, more than half the ring, which is read as a writer already ahead, so 0.
    for (const Case& c : cases) EXPECT_EQ(engsnd_samples_needed(c.cursor, c.write_pos), c.n) << c.cursor;
}

// ---- Doppler, distance and pan ----

TEST(EngineSoundVoice, DopplerDistanceAndPan) {
    // Volume is full within 1 ft and then falls as 1 / (1 + (d - 1) / 48): half at 49 ft, a third
    // at 97 ft. At 10 ft it is 32767 / 1.1875 = 27593. The listener's second vector points to its
    // right, so a bike at positive x pans to the positive side.
    const SoundListener still{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    const float c = kSpeedOfSound;
    struct Case {
        const char* what;
        Vec3f position, velocity;
        SoundListener listener;
        float volume;
        int32_t rate, level, pan;
    } cases[] = {
        {"at the eye", {0, 0, 0}, {0, 0, 0}, still, 1, 44100, 32767, 0},
        {"within 1 ft", {0, 0, -0.9f}, {0, 0, 0}, still, 1, 44100, 32767, 0},
        {"49 ft ahead", {0, 0, -49}, {0, 0, 0}, still, 1, 44100, 16383, 0},
        {"97 ft ahead, half volume", {0, 0, -97}, {0, 0, 0}, still, 0.5f, 44100, 5461, 0},
        {"to the right", {10, 0, 0}, {0, 0, 0}, still, 1, 44100, 27593, 32767},
        {"to the left", {-10, 0, 0}, {0, 0, 0}, still, 1, 44100, 27593, -32767},
        {"closing at 100", {0, 0, -49}, {0, 0, 100}, still, 1, int32_t(44100 / (1 - 100 / c)), 16383, 0},
        {"leaving at 100", {0, 0, -49}, {0, 0, -100}, still, 1, int32_t(44100 / (1 + 100 / c)), 16383, 0},
        {"listener closing", {0, 0, -49}, {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, -100}}, 1,
         int32_t(44100 * (1 + 100 / c)), 16383, 0},
        {"nearly the speed of sound", {0, 0, -49}, {0, 0, 1000}, still, 1, 5512, 16383, 0},
        {"at the speed of sound", {0, 0, -49}, {0, 0, c}, still, 1, 5512, 16383, 0},
        {"past it", {0, 0, -49}, {0, 0, 2000}, still, 1, 5512, 16383, 0},
        {"listener leaving past it", {0, 0, -49}, {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 2000}}, 1, 100, 16383, 0},
    };
    for (const Case& k : cases) {
        EngineVoiceSettings s = engsnd_voice_settings(k.position, k.velocity, k.volume, k.listener);
        EXPECT_NEAR(s.rate, k.rate, 1) << k.what;
        EXPECT_NEAR(s.volume, k.level, 1) << k.what;
        EXPECT_EQ(s.pan, k.pan) << k.what;
    }
}

// ---- A bike revving, heard through the read-back driver ----

// The firing period in samples, by the normalised difference of the signal
// with itself (the first deep dip, refined to its bottom).
double measured_period(const std::vector<float>& x, int min_lag, int max_lag) {
    // Leaves room for the longest shift, so x[i + lag] stays inside the signal and every lag is
    // summed over the same number of samples. The signal must be longer than max_lag.
    const int n = int(x.size()) - max_lag;
    std::vector<double> d(size_t(max_lag) + 1, 0.0);
    double running = 0;
    for (int lag = 1; lag <= max_lag; lag++) {
        double sum = 0;
        for (int i = 0; i < n; i++) {
            double e = x[size_t(i)] - x[size_t(i + lag)];
            sum += e * e;
        }
        running += sum;
        // Divides the difference by the mean of those for all lags so far, so the curve starts at
        // 1 and a real period dips towards 0, however loud the signal. On a constant signal this
        // is 0 / 0; the NaN fails the test against 0.2, and the function returns 0.
        d[size_t(lag)] = sum * lag / running;
    }
    // Takes the first dip and not the deepest, since twice or three times the period matches just
    // as well and would give a half or a third of the frequency.
    for (int lag = min_lag; lag < max_lag; lag++) {
        if (d[size_t(lag)] < 0.2) {
            while (lag + 1 < max_lag && d[size_t(lag + 1)] < d[size_t(lag)]) lag++;
            return lag;
        }
    }
    return 0;
}

struct Revving : PhysFixture {
    // Steps the engine from idle to the limiter, holding each speed 1 s, one
    // frame every two ticks as the main loop runs; the mix as the recording has it.
    std::vector<uint8_t> rev(const char* model, const std::vector<float>& steps) {
        VornSound* sound = vorn_sound_open_readback(nullptr, 88320, 690);
        EXPECT_NE(sound, nullptr);
        // The driver has to be set before engsnd_init, which takes its voice from it; without one
        // the voice stays NULL.
        engsnd_set_sound(sound);
        Bike* b = make_bike(model);
        bike_set_throttle(b, 1);
        EngineSound es;
        engsnd_init(&es, b, nullptr);
        EXPECT_NE(es.voice, nullptr);
        Vec3f p = body_pos(b->bodies[kBodyFrame]);
        // The ear sits 1 ft above the frame, near enough for full volume and with no offset to the
        // side. The bike is not stepped here, so both stay where they are.
        SoundListener ear{{p.x, p.y + 1, p.z}, {1, 0, 0}, {0, 0, 0}};
        std::vector<uint8_t> mix;
        for (float rpm : steps)
            for (int frame = 0; frame < 64; frame++) {
                b->engine_speed = rpm / kRadPerSecToRpm;
                engsnd_update(b, &es, 1.0f, ear);
                for (int tick = 0; tick < 2; tick++) {
                    // A block is 690 stereo frames of 8-bit samples, 1380 bytes, and 128 of them
                    // make one second at 88320 frames. The 64 frames of two blocks each therefore
                    // give every speed exactly one second.
                    const uint8_t* block = vorn_sound_read_block(sound);
                    mix.insert(mix.end(), block, block + 1380);
                }
            }
        for (int32_t i = 0; i < kSoundRing; i++) EXPECT_TRUE(std::isfinite(es.history[i])) << i;
        // The voice belongs to the driver, so the sound is released first, then the driver is
        // detached and only then closed.
        engsnd_release(&es);
        engsnd_set_sound(nullptr);
        vorn_sound_close(sound);
        return mix;
    }

    // The firing frequency of each step, over the second half second of its
    // audio (the voice plays what was made 0.1 s before).
    std::vector<double> frequencies(const std::vector<uint8_t>& mix, size_t steps) {
        std::vector<double> out;
        const size_t per_step = 88320;
        for (size_t s = 0; s < steps; s++) {
            std::vector<float> x;
            // Left and right summed, four frames averaged: 22080 samples a second.
            for (size_t f = s * per_step + per_step / 2; f + 4 <= (s + 1) * per_step; f += 4) {
                float v = 0;
                // Samples are unsigned with silence at 128, so taking 256 from the sum of both
                // channels centres it on zero.
                for (size_t k = 0; k < 4; k++) v += float(mix[2 * (f + k)]) + float(mix[2 * (f + k) + 1]) - 256.0f;
                x.push_back(v);
            }
            // Shifts from 55 to 1840 samples cover about 400 down to 12 firings a second. The
            // speeds tested need 16.7 to 175, well inside that.
            double period = measured_period(x, 22080 / 400, 22080 / 12);
            out.push_back(period > 0 ? 22080 / period : 0);
        }
        return out;
    }
};

TEST_F(Revving, FiringFrequencyFollowsTheEngineSpeed) {
    struct Case {
        const char* model;
        float firings_per_rev;
        std::vector<float> rpm;
    } cases[] = {
        {"crf450(2013)", 0.5f, {2000, 4000, 6000, 9000, 12000}},
        {"cr250(2007)", 1.0f, {2000, 4000, 6000, 8000, 10500}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> mix = rev(c.model, c.rpm);
        // Five speeds give 5 x 128 x 1380 = 883200 bytes, so each second of sound can be found by
        // its position alone.
        ASSERT_EQ(mix.size(), c.rpm.size() * 128 * 1380);
        // Silence until the first written sound plays, then a real engine.
        EXPECT_EQ(mix[0], 128);
        int loud = 0;
        // Starts at byte 44160, a quarter of a second in, and counts bytes more than 8 steps away
        // from silence.
        for (size_t i = 44160; i < mix.size(); i++) loud += std::abs(int(mix[i]) - 128) > 8;
        EXPECT_GT(loud, int(mix.size() / 20)) << c.model;
        std::vector<double> f = frequencies(mix, c.rpm.size());
        for (size_t s = 0; s < c.rpm.size(); s++) {
            double expected = c.rpm[s] * c.firings_per_rev / 60;
            // The period is a whole number of samples, which costs at most 0.4 percent at the
            // shortest one, about 126 samples for 175 firings a second. The 2 percent leaves room
            // for that.
            EXPECT_NEAR(f[s], expected, expected * 0.02) << c.model << " at " << c.rpm[s] << " rpm";
        }
        EXPECT_EQ(rev(c.model, c.rpm), mix) << "the same run gives the same sound";
    }
}

}  // namespace
