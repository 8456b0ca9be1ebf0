#pragma once
// The online client's state as race control sees it.
#include "engine/race_state.h"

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
