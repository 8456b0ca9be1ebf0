#pragma once
// The track race reset runs on: loaded when another is chosen, when none is
// loaded, when an online race finds the loaded terrain edited or when the
// console asks for it; freed with the world.

// Makes the folder the loaded track. Each load starts a new generation of
// textures and models and points the bikes at the new ground. 1 when the folder is the
// loaded track afterwards, 0 when it could not be loaded (no track is then loaded).
int race_track_use(const char* folder, bool online);
// Frees the loaded track; afterwards the race state names no track.
void race_track_unload();
