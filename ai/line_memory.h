#pragma once
// The robots' riding-line memory: the line store of the loaded track (groups
// of kLineSlotsPerSegment lines per course segment in the race state), kept
// between races in a text file per track and skill ("lines_novice",
// "lines_amateur", "lines_expert" in the track's folder, read by the "@" rule
// from the home folder, the data folder or the archives). Race reset saves the
// race's memory, empties the store, reads the new race's file, tidies it and
// has the plans built; the world's teardown saves once more. Files are written
// only when the program runs with "--learn", always to the home folder, and
// through a temporary file that replaces the old one only when complete.
//
// The file: "ct03 <groups>\n", then per group the number of lines that follow
// and per line "<points> <middle> <end> <uses> <best middle> <best end>
// <sum middle> <sum end> <failures>\n" (ticks) and its points
// "[<x> <y> <z>] <speed> <lean>\n" (feet, feet per second with negative
// airborne, radians).
#include "engine/race_state.h"

#include <string>

struct ScanSource;

// The memory files by skill (0 Novice, 1 Amateur, 2 Expert).
constexpr int kLineSkills = 3;
extern const char* const kLineFileNames[kLineSkills];
// A record with more points than this (hours of riding in one segment) is
// taken for damage: the file's reading stops there.
constexpr int kMaxLinePoints = 65536;
// Point coordinates and speeds beyond this many feet (or per second) are no
// riding line of any track: such a record keeps no points.
constexpr float kMaxLineValue = 1.0e6f;

// Whether the memory is written back ("--learn"); off at start-up.
void ai_lines_set_learning(int on);
// Writes the store to the current memory file ("--learn" only, with a track
// loaded and a file read for it); a failed write keeps the old file and says so in the log.
void ai_lines_save();
// Every slot of every group free: points freed, times and bests "none", uses,
// sums, failures and id 0 (the last-picked ticks stay).
void ai_lines_empty();
// Makes the file of the skill (0 Novice, 1 Amateur, 2 Expert; others count as
// Novice) current and reads it into the emptied store; a missing or damaged
// file leaves it empty or partly filled.
void ai_lines_load(int skill);
// Reads a whole memory file into the emptied store: nothing unless the header
// names the store's group count; reading stops at the first count or record
// that cannot be read.
void ai_lines_read(const ScanSource& src);
// Reads one line record and its points into a slot, or reads and drops it
// (slot NULL). 1 when the record was read whole (a record whose values are no
// riding line, or that has no points, leaves the slot as it was); 0 when the
// text is no record, which ends the file's reading.
int ai_lines_read_slot(const ScanSource& src, LineSlot* slot);
// The file text of the store, as the memory is written.
std::string ai_lines_text();
// Thins crowded first-lap groups before the race: while a group holds more
// than 43 lines, the line crossed by the most others goes, and the line the
// store would give up for a new one.
void ai_lines_tidy();
// Every slot's last-picked tick back to long ago (-1000000), at every race reset.
void ai_lines_reset_picks();
// The memory file read last (-1 none), the next save's target.
int ai_lines_current_file();
// Forgets the current file and turns learning off (a new run).
void ai_lines_reset_run_state();
