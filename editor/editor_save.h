#pragma once
// The editor's track-level actions: saving the whole track, and the auto
// pilot's switch points on the selected timing gate.

// Writes the track's billboards, timing gates, terrain files, statues and
// "edinfo" into its home folder copy, all or none: every file is staged in
// full and they replace the old ones together. Status "Saved!", or "Save
// failed!" after the message naming the file that could not be written.
// A read-only track or a refused folder name saves nothing. 1 or 0.
int edit_save();

// "Set AI Switch Point" (set 1) and "Clear AI Switch Point" (set 0) on the
// selected gate, in both lap lists; the line store and plan table follow.
// Clearing the last switch point of a lap is refused. 1 when the lists changed.
int edit_switch_point(int set);

// The selected gate's state over both lap lists: "Switch Point: Mixed",
// "Switch Point: Yes", "Switch Point: No" or "Gate not referenced".
const char* edit_switch_point_text();
