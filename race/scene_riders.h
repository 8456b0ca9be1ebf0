#pragma once
// What the scene asks about riders: the rider states that the flaggers and
// the bikes' alphas depend on.

// A rider in trouble (its mishap state set) who has not finished.
bool scene_rider_in_mishap(int slot);
// Online: a remote rider whose last frame is 1 s old or older. The online
// client keeps no frame times yet, so none is.
bool scene_remote_rider_stale(int slot);
// Online: a rider off the course. Not known until the online client tracks
// the remote riders' progress, so every rider is on course.
bool scene_rider_off_course(int slot);
