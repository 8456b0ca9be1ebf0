#pragma once
// Demo files as race reset and the race tick use them: recording the riders'
// frames, playing a recorded race back on its riders, and the time trial's
// last and fastest laps.
//
// Nothing is recorded or played yet: no demo opens, so no rider is replayed.
#include "race/rider_identity.h"

// Playback of the demo given on the command line or picked in the menus, else
// (time trial) the track's "fastlap.qvdemo", else "@demos/default.qvdemo".
// 1 when it opened: the race's time limit, laps and start tick then come from
// its header, and its riders are there to read.
int demo_play_open();
void demo_play_close();
// The open demo's track folder; NULL when none is open.
const char* demo_track_folder();
// The recorded riders of the open demo (0 when none is open).
int demo_riders_to_read();
// The identity of recorded rider d; 0 when there is no such rider.
int demo_rider_identity(int d, RiderIdentity* out);
// The read stream and the rider count cleared.
void demo_clear_read();
// One frame for every replayed rider, in slot order (at race reset and after each tick).
void demo_play_frames();

// Recording to "@demos/default.qvdemo", or in a time trial to the track's "lastlap.qvdemo".
void demo_record_open();
void demo_record_close();
// One frame for every recorded rider, then the stream flushed (at race reset
// and after each tick); nothing while no recording is open.
void demo_record_frames();
