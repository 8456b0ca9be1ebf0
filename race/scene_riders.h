#pragma once
// What the scene asks about riders: the rider states that the flaggers and
// the bikes' alphas depend on.

// A rider in trouble (its mishap state set) who has not finished.
bool scene_rider_in_mishap(int slot);
// Online: a remote rider whose last frame is 1 s old or older.
bool scene_remote_rider_stale(int slot);
// A rider off the course (overdue at its next gate).
bool scene_rider_off_course(int slot);
