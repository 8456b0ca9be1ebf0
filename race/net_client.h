#pragma once
// The online client: one server over UDP, from hello to race and restart,
// the reliable queues both ways, the remote riders' frames. Main thread only.
#include "bike/bike_frame.h"
#include "engine/hook.h"
#include "engine/race_state.h"
#include "platform/vorn_sock.h"
#include "race/lineup.h"
#include "race/net_packets.h"
#include "race/rider_identity.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Client states.
enum NetState {
    kNetStateHello = 0, kNetStateClientInfo = 3, kNetStateTrackAck = 5, kNetStateBikeAck = 7,
    kNetStateReady = 9, kNetStateRacing = 11, kNetStateRestart = 14, kNetStateDisconnecting = 15,
};

struct NetReliableOut {
    double resend = 0;  // seconds of total elapsed time; 0 = at the next chance
    uint32_t sequence = 0;
    NetWriter packet;
};
struct NetReliableIn {
    uint32_t sequence = 0;
    uint8_t kind = 0;
    std::string payload;
};

// What the client knows of one rider slot.
struct NetSlot {
    RiderSlotKind kind = 0;     // 0 none, 1 local human, 5 remote
    NetRiderInfo info;
    int32_t last_state_tick = 0;
    int32_t ping = 0;           // ticks
    BikeFrameHistory history;
};

// Early reliable messages kept at most; later ones are neither kept nor acknowledged.
constexpr size_t kNetMaxEarly = 256;
// Unacknowledged reliable messages kept at most (the oldest goes when it overflows).
constexpr size_t kNetMaxQueued = 4096;
// Simulated-link pool.
constexpr int kNetLagPool = 1024;

struct NetLagEntry {
    double received = 0;
    int length = -1;  // -1: free
    SockAddr from;
    uint8_t bytes[1024];
};

struct NetClientState {
    std::string server_name;  // empty: offline
    std::string password;     // never logged; wiped once the proof is made
    int has_password = 0;
    uint32_t proof = 0;       // of the password and this session; 0 without one
    int socket = -1;          // -1: no socket open
    SockAddr server;
    int own_slot = kRiderSlots;
    uint32_t session = 0;
    uint32_t nonce = 0;
    int grid = kRiderSlots;   // local rider's grid position; kRiderSlots = none
    int state = 0;
    int32_t race_id = 0, race_length = 0, laps = 0, start_tick = 0;
    uint8_t track_hash[20] = {};
    std::string track_folder;
    int last_rider = kRiderSlots;  // last rider index received
    int highest_server_tick = 0;
    int estimated_server_tick = 0;
    int last_gates = 0;
    double last_send = 0;
    uint32_t next_sequence = 0;
    std::deque<NetReliableOut> out;
    uint32_t expected_sequence = 0;
    std::deque<NetReliableIn> early;   // sorted by sequence
    int rider_info_changed = 0;
    uint32_t server_value = 0;          // the server's type-13 value, kept unused
    // Outgoing file: its bytes, how far it went, the final text; ready once the server says so.
    std::string send_bytes, send_final;
    size_t send_at = 0;
    int send_open = 0, send_ready = 0;
    double send_next = 0;
    float off_course_scale = 1.5f;
    float off_course_bias = 10;
    int no_arcade = 0;
    int stock_shapes_ok = 0;  // the stock collision shapes match: going online is allowed
    // Simulated lag (seconds) and loss (percent) of what is received.
    float fake_lag = 0;
    int fake_loss = 0;
    NetRand15 loss_rand;
    std::unique_ptr<NetLagEntry[]> lag_pool;
    RiderSlotKind kinds[kRiderSlots] = {};
    std::unique_ptr<NetSlot[]> slots;  // kRiderSlots of them once a track came
};

extern NetClientState g_net;

// What the client calls above or beside itself; tests set their own.
struct NetHooks {
    Hook<double()> now;               // total elapsed seconds (the main loop's)
    Hook<void()> start_race;          // race reset with the client's kinds (default: the real one)
    Hook<int(const char*)> track_known;  // 1 when the folder is a discovered track
    Hook<int()> rider_setup_open;     // 1 while Bike Setup or the list chooser is on screen
    Hook<const uint8_t*()> track_hash;   // the loaded track's hash (20 bytes)
};
extern NetHooks g_net_hooks;
// Every hook back to the real one (the clock to none).
void net_hooks_reset();

// The client's step in every tick while a server name is set.
void net_tick();
// Every pending datagram read and handled (through the simulated link when set).
void net_receive();
// One datagram from `from` handled in the current state. Outside input.
void net_handle_datagram(std::span<const uint8_t> bytes, const SockAddr& from);
// A chat line or a server text shown among the message lines, up to a NUL,
// without colour escapes or control characters, bounded.
void net_show_peer_text(std::string_view text);
// Sends the disconnect packet; 1 when it went out.
int net_send_disconnect();
// The multiplayer menu's Disconnect and Request Restart.
void net_disconnect_request();
void net_restart_request();
// Back to offline: no server, no slot, no grid position, counters cleared, queues freed.
void net_reset();
// Digest check of the seven stock collision-shape files; 1 when they match.
int net_stock_shapes_check();
// Queues a reliable message (payload cut at 466 bytes).
void net_queue_reliable(uint8_t kind, std::span<const uint8_t> payload);
void net_send_chat(std::string_view text);
// Starts sending a data file: "sendfile" goes out at once, its parts once the
// server answers "sendready", then final_text. 0 when the file cannot be read.
int net_send_file(const char* at_name, std::string_view announce, std::string_view final_text);
// Stops the file transfer under way (the file is forgotten); 1 when there was one.
int net_send_file_stop();
// The server's text commands.
void net_server_command(std::string_view text);
// The local rider's RiderInfo text.
std::string net_local_rider_info();
// Takes the password from the environment variable SKARVO_PASSWORD (then
// clears it) when none was given, so it need not appear in the process list.
void net_password_from_environment();

// What race reset and the race tick ask of the online race. A race is online
// when race reset is given the client's own slot kinds.
const RiderSlotKind* net_slot_kinds();
int net_start_tick();
const char* net_track_folder();
// The identity a slot's rider sent (its RiderInfo), checked; 0 when there is none.
int net_rider_identity(int slot, RiderIdentity* out);
// 1 when the slot's last received state is less than 1 s old.
int net_rider_state_fresh(int slot);
// The frames received from (or, for the local rider, sent for) a slot's
// rider; NULL when the client keeps none.
const BikeFrameHistory* net_rider_frame_history(int slot);
// The race tick's first step online: every remote rider's bike brought up to
// date from its received frames, or carried on while they are late.
void net_remote_riders_step();
