#pragma once
// The online client's state as race control sees it.
#include "engine/race_state.h"
#include "race/lineup.h"
#include "race/rider_identity.h"

struct BikeFrameHistory;

#include <string>

struct NetClientState {
    std::string server_name;  // empty: offline
    std::string password;     // never logged
    int socket = -1;          // -1: no socket open
    int own_slot = kRiderSlots;
    int grid = kRiderSlots;   // local rider's grid position; kRiderSlots = none
    int state = 0;
    int estimated_server_tick = 0;
    float off_course_scale = 1.5f;
    float off_course_bias = 10;
    int stock_shapes_ok = 0;  // the stock collision shapes match: going online is allowed
};

extern NetClientState g_net;

// The client's step in every tick while a server name is set.
void net_tick();
// Sends the disconnect packet; 1 when it went out.
int net_send_disconnect();
// Back to offline: no server, no slot, no grid position, counters cleared.
void net_reset();
// Digest check of the seven stock collision-shape files; 1 when they match.
int net_stock_shapes_check();

// What race reset and the race tick ask of the online race. A race is online
// when race reset is given the client's own slot kinds. The client joins no
// server yet, so none of these has anything to tell.

// The kinds of the online race's slots, as the client hands them to race reset.
const RiderSlotKind* net_slot_kinds();
// The server's gate drop tick and track folder (NULL: none).
int net_start_tick();
const char* net_track_folder();
// The identity a slot's rider sent (its RiderInfo); 0 when there is none.
int net_rider_identity(int slot, RiderIdentity* out);
// 1 when the slot's last received state is less than 1 s old.
int net_rider_state_fresh(int slot);
// The frames received from (or, for the local rider, sent for) a slot's
// rider; NULL when the client keeps none (online recording then takes the
// live bike).
const BikeFrameHistory* net_rider_frame_history(int slot);
// The race tick's first step online: every remote rider's bike brought up to
// date from its received frames, or carried on while they are late.
void net_remote_riders_step();
