#pragma once
// Engine sound of the 160 rider slots, driven once a frame by the main loop.

// 1 when the slot's engine sound is set up.
int engsnd_active(int slot);
// Updates the slot's voices from its bike at this gain (0..1 times volume).
void engsnd_update(int slot, double gain);
// Marks every slot unused (start-up).
void engsnd_clear_slots();
// Frees the cached sound tables (shutdown).
void engsnd_free_tables();
