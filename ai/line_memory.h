#pragma once
// The robots' riding-line memory: the line store of the loaded track (groups
// of kLineSlotsPerSegment lines per course segment in the race state), kept
// between races in a file per track and skill ("lines_novice",
// "lines_amateur", "lines_expert" in the track's folder). Race reset saves the
// race's memory, empties the store, reads the new race's file, tidies it and
// has the plans built; the world's teardown saves once more.
//
// No memory file is read or written yet: the store stays empty.

// Writes the store to the current memory file ("--learn" only, with a track loaded).
void ai_lines_save();
// Every slot of every group free: points freed, times and bests "none", uses,
// sums, failures and id 0 (the last-picked ticks stay).
void ai_lines_empty();
// Makes the file of the skill (0 Novice, 1 Amateur, 2 Expert) current and reads it into the store.
void ai_lines_load(int skill);
// Thins crowded first-lap groups before the race.
void ai_lines_tidy();
// Every slot's last-picked tick back to long ago (-1000000), at every race reset.
void ai_lines_reset_picks();
