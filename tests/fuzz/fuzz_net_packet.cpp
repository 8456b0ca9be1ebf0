// Datagrams from the server in every client state: the client never reads
// past a datagram, keeps its slot, grid position and indices in range, and
// keeps its early-message queue bounded; what it shows of the peer's texts
// (message lines, the rider table) carries no colour escape and stays bounded.
#include "engine/message_log.h"
#include "race/net_client.h"
#include "race/net_riders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

double g_now = 10;
double fuzz_now() { return g_now; }
void no_race() {}
int track_known(const char* f) { return std::strcmp(f, "rabbithill") == 0; }
const uint8_t* zero_hash() {
    static const uint8_t h[20] = {};
    return h;
}

const int kStates[] = {kNetStateHello, kNetStateClientInfo, kNetStateTrackAck, kNetStateBikeAck,
                       kNetStateReady, kNetStateRacing,     kNetStateRestart,  kNetStateDisconnecting};

bool plain(const std::string& s, size_t most) {
    if (s.size() > most) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

void check_shown() {
    for (int k = 0; k < g_messages.visible; k++)
        if (std::strchr(util_visible_message(k), 27)) __builtin_trap();
    for (const NetRiderRow& r : net_rider_rows())
        if (!plain(r.number, 3) || !plain(r.bike, 63) || !plain(r.name, 63) || r.slot < 0 || r.slot >= kRiderSlots)
            __builtin_trap();
}

}  // namespace

// Input: byte 0 picks the state; then datagrams, each a length byte and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int socket = sock_open_udp();
    if (size < 1 || socket < 0) return 0;
    g_net_hooks.now = fuzz_now;
    g_net_hooks.start_race = no_race;
    g_net_hooks.track_known = track_known;
    g_net_hooks.track_hash = zero_hash;
    util_clear_messages();
    net_reset();
    g_net.socket = socket;
    g_net.server_name = "127.0.0.1:9";
    sock_resolve(&g_net.server, "127.0.0.1", 9);
    g_net.state = kStates[data[0] % 8];
    if (data[0] & 8) {
        g_net.own_slot = data[0] >> 4;
        g_net.race_id = 1;
    }
    size_t at = 1;
    while (at < size) {
        size_t n = data[at++];
        if (n > size - at) n = size - at;
        net_handle_datagram({data + at, n}, g_net.server);
        at += n;
        g_now += 0.01;
        if (g_net.socket < 0) break;
        if (g_net.own_slot != kRiderSlots && (g_net.own_slot < 0 || g_net.own_slot >= kRiderSlots)) __builtin_trap();
        if (g_net.grid != kRiderSlots && (g_net.grid < 0 || g_net.grid >= kRiderSlots)) __builtin_trap();
        if (g_net.last_rider != kRiderSlots && (g_net.last_rider < 0 || g_net.last_rider >= kRiderSlots)) __builtin_trap();
        if (g_net.early.size() > kNetMaxEarly) __builtin_trap();
        if (g_net.track_folder.size() && !track_known(g_net.track_folder.c_str())) __builtin_trap();
        check_shown();
    }
    g_net.socket = -1;
    net_reset();
    return 0;
}
