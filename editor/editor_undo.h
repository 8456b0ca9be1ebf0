#pragma once
// The undo ring: eight snapshots of the ground (heights, shading and the
// ground normal image). The tile map, the objects, the gates and the decals
// are not in it.

// When the ground changed since the last push: takes a snapshot into the next
// slot (the ninth overwrites the oldest) and makes it the stroke-start heights.
// A pass still under way is finished first.
void edit_undo_push();
// Backspace: a push, then the ground goes back to the snapshot before the
// newest ("No more undo levels!" when there is none; the newest is dropped).
void edit_undo_step();
