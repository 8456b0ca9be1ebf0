#pragma once
// Engine sound of the 160 rider slots, driven once a frame by the main loop.

struct Bike;

// 1 when the slot's engine sound is set up.
int engsnd_active(int slot);
// Updates the slot's voices from its bike at this gain (0..1 times volume).
void engsnd_update(int slot, double gain);
// Marks every slot unused (start-up).
void engsnd_clear_slots();
// Sets up a slot's sound for its bike from the bike graphics texture name
// (NULL: the bike's own), freeing what the slot held. No slot gets a voice yet.
void engsnd_slot_init(int slot, const Bike* bike, const char* texture);
// Frees a slot's voice and sound; race reset calls it before it frees the
// slot's bike, and for every slot at world teardown.
void engsnd_slot_free(int slot);
// Frees the cached sound tables (shutdown).
void engsnd_free_tables();
