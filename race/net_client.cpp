#include "race/net_client.h"

NetClientState g_net;

// Offline only: the client speaks no protocol yet, so its step does nothing.
void net_tick() {}

int net_send_disconnect() { return 0; }

void net_reset() {
    g_net.server_name.clear();
    g_net.own_slot = kRiderSlots;
    g_net.grid = kRiderSlots;
    g_net.socket = -1;
    g_net.state = 0;
    g_net.estimated_server_tick = 0;
    g_net.off_course_scale = 1.5f;
    g_net.off_course_bias = 10;
}

const RiderSlotKind* net_slot_kinds() {
    static RiderSlotKind kinds[kRiderSlots];
    return kinds;
}

int net_start_tick() { return 0; }

const char* net_track_folder() { return nullptr; }

int net_rider_identity(int slot, RiderIdentity* out) {
    (void)slot;
    (void)out;
    return 0;
}

int net_rider_state_fresh(int slot) {
    (void)slot;
    return 0;
}

const BikeFrameHistory* net_rider_frame_history(int slot) {
    (void)slot;
    return nullptr;
}

void net_remote_riders_step() {}
