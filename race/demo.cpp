#include "race/demo.h"

int demo_play_open() { return 0; }
void demo_play_close() {}
const char* demo_track_folder() { return nullptr; }
int demo_riders_to_read() { return 0; }
int demo_rider_identity(int d, RiderIdentity* out) {
    (void)d;
    (void)out;
    return 0;
}
void demo_clear_read() {}
void demo_play_frames() {}

void demo_record_open() {}
void demo_record_close() {}
void demo_record_frames() {}
