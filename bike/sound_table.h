#pragma once
// Sound tables of the engine sound: a grid of wavetable cells by engine speed
// (rows, rpm keys) and load (columns, keys 0..1). A cell holds a sample cut
// into equal parts, one part played per engine firing, and an optional remap
// list that picks the part for each firing.
//
// Table file ("SOUNDTABLE"): rows R and columns C; R row keys; C column keys;
// then per cell in row-major order a remap list of integers ended by -1, the
// number of parts and the name of a sample file (raw signed 16-bit
// little-endian PCM at 44100 Hz, read through the stream layer).
#include "engine/scan.h"

#include <cstdint>

constexpr int32_t kSoundTableMaxSide = 64;         // rows and columns each
constexpr int32_t kSoundRemapMax = 4096;           // entries of one remap list
constexpr int32_t kSoundSampleMax = 1 << 20;       // samples of one sample file
constexpr int32_t kSoundPartsMax = kSoundSampleMax;

struct SoundCell {
    const float* samples;  // count samples in -1..1; not owned (cached or built in)
    int32_t count;         // at least 1
    int32_t parts;         // P, 1 .. kSoundPartsMax
    int32_t* remap;        // remap_count entries in 0..P-1, owned by the table; NULL when none
    int32_t remap_count;
    float row_key;         // engine speed, rpm
    float column_key;      // load, 0..1
};

struct SoundTable {
    SoundTable* next;  // the cache list
    char* name;
    SoundCell* cells;  // rows x columns, row-major
    int32_t rows, columns;
};

inline const SoundCell& sound_cell(const SoundTable* t, int32_t row, int32_t column) {
    return t->cells[row * t->columns + column];
}

// Finds a sample by path: its samples and count, or NULL. The loader behind
// tables read from files keeps every sample file for the life of the process.
using SoundSampleLoader = const float* (*)(const char* path, int32_t* count);
const float* sound_sample_load(const char* path, int32_t* count);

// Reads a table from the source; NULL after a message on the message lines
// ("(%d, %d) Bad remap entry", "(%d, %d) Error reading '%.512s'") when any part
// of it is missing or out of range. The result is owned by the caller (free it
// with sound_table_free) and keeps name.
SoundTable* sound_table_parse(const char* name, const ScanSource& src, SoundSampleLoader load_sample);
void sound_table_free(SoundTable* t);

// The table of that file name, loaded once and cached; NULL after the message
// "Error reading '%.512s'" when it cannot be read (it is tried again next time).
const SoundTable* sound_table_load(const char* name);
// Frees every cached table (program exit; no configuration may use them after).
void sound_tables_free();

// The built-in tables: one row (key 0), two columns (key 0: the wave at a
// quarter, key 1: the wave), one part, no remap. Built at the first call.
const SoundTable* sound_table_four_stroke();
const SoundTable* sound_table_two_stroke();
