#pragma once
// The course: checkpoints, the first-lap and normal-lap lists that order them,
// and the starting gates, read from the track folder's "timing_gates" file
// into the track part of the race state.
#include "engine/race_state.h"

#include <cstdint>
#include <string>

struct ScanSource;

struct Gate {
    float x, y, z;            // centre, feet
    float nx, ny, nz;         // direction in which the gate is passed
    float radius;             // feet
    int32_t flagger_alert;    // set each frame by the scene renderer
};

// Reads the file (an "@" path of the track folder) into the race state; a track
// without usable gate data has no checkpoints. Starting gates add their statues.
void track_timing_gates_load(const char* path);
// The same over a byte source; nullptr for a missing file.
void track_timing_gates_read(const ScanSource* src);
// The file text of the race state's gates, as the writer stores it.
std::string track_timing_gates_text();
// Writes the race state's gates to "@" + track folder + "/timing_gates". 1 or 0.
int track_timing_gates_save();
// Frees the gates, lap entries, line store and plan table and clears the counts.
void track_timing_gates_free();
// Set by the last read when the file held checkpoints or lap lists that it
// could not use (the track then has no gates): writing the gates back would
// lose them, so the editor's save keeps the file as it is.
extern int g_timing_gates_dropped;
// After lap entries gained or lost their no-segment flag: the segment counts
// are counted again and the line store and plan table are made anew for
// them (empty). 0, with nothing changed, when either lap would end no
// segment (a track needs at least one in each).
int track_lap_entries_changed();
// Course segments that end among the first n entries of the gate sequence.
int track_segments_before_gate(int n);
// The lap entry of passing gate number g (0-based over the whole race).
int32_t track_gate_sequence_entry(int g);
