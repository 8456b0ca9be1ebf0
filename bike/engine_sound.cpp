#include "bike/engine_sound.h"

// Engine-sound synthesis arrives with the sound tables; no slot is active yet.
int engsnd_active(int slot) {
    (void)slot;
    return 0;
}
void engsnd_update(int slot, double gain) {
    (void)slot;
    (void)gain;
}
void engsnd_clear_slots() {}
void engsnd_slot_init(int slot, const Bike* bike, const char* texture) {
    (void)slot;
    (void)bike;
    (void)texture;
}
void engsnd_slot_free(int slot) { (void)slot; }
void engsnd_free_tables() {}
