#pragma once
// The default engine sounds: for each bike class the ".braap" file the game
// falls back to ("default<class>.braap") and the sound table it names, whose
// cells are engine firing cycles made by code. A four-stroke fires once every
// second turn with a long, soft exhaust pulse and a low pipe note; a
// two-stroke fires every turn with a short sharp pulse that rings its
// expansion chamber, with more rasp.
#include "tools/data_set.h"

#include <string>
#include <vector>

struct EngineVoiceSpec {
    const char* bike_class;    // "450f", "250f", "250", "125", "50"
    bool four_stroke;
    float pipe_length, pipe_spread, pipe_gain;  // the ".braap" pipe line (ft, ft, gain)
    float low_torque, high_torque;              // lbf ft at closed and full load
    float pulse;        // exhaust blow-down, share of a firing cycle
    float suck;         // the rarefaction after it, against the pulse's height
    float ring_hz;      // note of the pipe or expansion chamber
    float ring_decay;   // its fall, per second
    float ring_share;   // its height against the pulse's
    float rasp;         // noise in the pulse, against its height
    float closed_level; // the closed-throttle column against the open one
    float level;        // peak of an open-throttle cycle
};

constexpr int kEngineRows = 4;          // rpm keys of every table
constexpr int kEngineCycleSamples = 1024;  // one firing cycle in a cell part
constexpr int kEngineParts = 4;            // cycles a cell holds, played in turn

const std::vector<EngineVoiceSpec>& engine_voice_specs();
// The rpm keys of a class's table rows.
std::vector<float> engine_rpm_keys(const EngineVoiceSpec& s);
// One cell's samples, kEngineParts firing cycles at the row's rpm and a load of 0 or 1.
std::vector<float> engine_cell_samples(const EngineVoiceSpec& s, float rpm, int open);

// Member names: "default<class>.braap", "sounds/<class>.st", "sounds/<class>_<rpm>_<closed|open>.raw".
std::string engine_braap_name(const EngineVoiceSpec& s);
std::string engine_table_name(const EngineVoiceSpec& s);
std::string engine_braap_text(const EngineVoiceSpec& s);
std::string engine_table_text(const EngineVoiceSpec& s);

void engine_sounds_write(DataSet* set);
