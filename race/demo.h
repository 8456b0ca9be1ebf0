#pragma once
// Demo files as race reset and the race tick use them: recording the riders'
// frames, playing a recorded race back on its riders, and the time trial's
// last and fastest laps (the file format is in race/demo_file.h).
#include "engine/race_state.h"
#include "race/rider_identity.h"

#include <cstdint>

// Names of the files the demos live in ("@": the home folder first).
constexpr const char kDemoDefaultFile[] = "@demos/default.qvdemo";
constexpr const char kDemoLastLapName[] = "lastlap.qvdemo";  // in the track's folder
constexpr const char kDemoFastLapName[] = "fastlap.qvdemo";

// The demo to play when a race is started with playback: the menus' pick (a
// data name "@demos/..." or a path); empty: none. The command line's file
// comes first; a time trial always plays its track's fast lap.
void demo_set_play_file(const char* name);
// The name ("namedemo") the next closed recording is saved under in the home
// folder's "demos": 0 (and nothing changes) for a name holding "/", "\", ".."
// or control characters, an empty or over-long one.
int demo_set_save_name(const char* name);

// Playback of the demo given on the command line or picked in the menus, else
// (time trial) the track's "fastlap.qvdemo", else "@demos/default.qvdemo".
// 1 when it opened: the race's time limit, laps and start tick then come from
// its header, and its riders are there to read. A demo of a track folder that
// is not among the discovered tracks is refused.
int demo_play_open();
void demo_play_close();
// The open demo's track folder; NULL when none is open.
const char* demo_track_folder();
// The recorded riders of the open demo (0 when none is open).
int demo_riders_to_read();
// The identity of recorded rider d; 0 when there is no such rider.
int demo_rider_identity(int d, RiderIdentity* out);
// Demo rider d rides the bike in this slot: its frames go there (a rider
// whose bike could not be made is never bound and its frames are skipped).
void demo_bind_rider(int d, int slot);
// The read stream and the rider count cleared.
void demo_clear_read();
// One frame for every demo rider: applied over one tick to the rider's bike
// when it is still replayed (at race reset and after each tick).
void demo_play_frames();
// 1 while a demo is being played.
int demo_playing();
// The open demo's version (4 or 5; 0 when none is open).
int demo_version();
// Moves the read stream to the frames of tick k; 0 (nothing moved) when no
// demo plays, k is negative, or the stream cannot seek (a compressed demo).
int demo_seek_to_tick(int64_t k);
// Per rider slot: 1 while its replayed rider's last frame was whole, 0 after
// a short one (the scene renderer does not draw a hidden ghost).
float demo_ghost_visibility(int slot);

// Recording to "@demos/default.qvdemo", or in a time trial to the track's
// "lastlap.qvdemo", through a temporary file that takes the name on close.
// Offline the local human's and the robots' bikes are recorded; online (when
// race reset was given the client's kinds) those of demo_record_online_kind.
void demo_record_open();
void demo_record_close();
// 1 while recording.
int demo_recording();
// One frame for every recorded rider, then the stream flushed (at race reset
// and after each tick); nothing while no recording is open. Online it is
// demo_record_frame_online.
void demo_record_frames();
// Online recording runs 127 ticks behind, where every rider's frame has
// arrived: from tick 127 on, the frame of tick - 127 of each recorded slot
// from the client's frame history (net_rider_frame_history; the live bike
// when the client keeps none), with the position (bytes 0-8) and the engine
// speed (bytes 37-38) zeroed for a remote rider whose state is 1 s old.
void demo_record_frame_online();
// Which control kinds an online recording holds: with a grid position 0, 1
// and 2 (the local rider races), else 1 and 2 (a spectator's own bike is none).
int demo_record_online_kind(int control_kind, int has_grid_position);

// Forgets the save name, the menus' pick and every stream (tests: one run after another).
void demo_reset_run_state();
