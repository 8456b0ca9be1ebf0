/*
 * Takes one client from the first hello to a race on a server. net_tick opens the socket when a
 * server name is set, lets net_receive pass each datagram to net_handle_datagram, then sends what
 * g_net.state calls for. The handlers move that state from hello through client info, track,
 * riders and start to racing. A restart leads back to the track step. Outside racing the state's
 * packet is repeated about once a second until a reply moves the state on, so a lost datagram only
 * costs time. Chat, gate times and commands travel beside this in numbered messages that are
 * acknowledged and handled in order.
 */
#include "race/net_client.h"

#include "bike/bike_assets.h"
#include "bike/bike_settings.h"
#include "bike/bike_transfer.h"
#include "bike/rider_progress.h"
#include "engine/font.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "race/app_hooks.h"
#include "race/discovery.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "engine/vfs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

NetClientState g_net;

namespace {

void default_start_race() {
    race_reset(net_slot_kinds(), 0, int(app_setting("record")), g_net.race_length, g_net.laps, 0);
}

int default_track_known(const char* folder) {
    for (const TrackEntry& t : g_tracks.tracks)
        if (t.folder == folder) return 1;
    return 0;
}

const uint8_t* default_track_hash() { return g_race.track_hash; }

}  // namespace

// The clock and rider_setup_open have no default here. The clock must be set before the first
// net_tick with a server name, since connecting, resending and the simulated link all read it.
NetHooks g_net_hooks{{}, {default_start_race}, {default_track_known}, {}, {default_track_hash}};

void net_hooks_reset() { g_net_hooks = NetHooks{{}, {default_start_race}, {default_track_known}, {}, {default_track_hash}}; }

namespace {

double now() { return g_net_hooks.now(); }

bool valid_slot(int s) { return s >= 0 && s < kRiderSlots; }
bool has_grid() { return valid_slot(g_net.grid); }
// kRiderSlots stands for "none" in own_slot and grid. It lies one past the last valid index, so
// the range test also answers whether there is one.
bool has_slot() { return valid_slot(g_net.own_slot); }
Bike* own_bike() { return has_slot() ? g_race.bikes[g_net.own_slot] : nullptr; }

// Allocates the table on first use and clears each frame history. Code that only reads tests
// g_net.slots for null instead, so asking about a rider while offline allocates nothing.
NetSlot* slots() {
    if (!g_net.slots) {
        g_net.slots = std::make_unique<NetSlot[]>(kRiderSlots);
        for (int s = 0; s < kRiderSlots; s++) bike_frame_history_clear(&g_net.slots[s].history);
    }
    return g_net.slots.get();
}

void report_send_error() {
    if (const char* e = sock_last_error()) util_printf_message("sendto error (%.100s)", e);
}

// One datagram to the server; false (reported) when it did not go out.
bool send(const NetWriter& w) {
    // Without a socket the send fails with no message; an error line is printed only when the
    // socket call itself fails.
    if (g_net.socket < 0) return false;
    if (sock_send(g_net.socket, w.bytes, w.length, g_net.server) < 0) {
        report_send_error();
        return false;
    }
    return true;
}

void send_shown(const NetWriter& w, const char* shown) {
    if (send(w)) util_print_message(shown);
}

// The characters are overwritten before clear(), which only sets the length to 0 and would leave
// them in the buffer.
void wipe_password() {
    std::fill(g_net.password.begin(), g_net.password.end(), '\0');
    g_net.password.clear();
    g_net.password.shrink_to_fit();
}

// Adds a frame to the slot's ring, overwriting the oldest once it is full. A second frame for the
// tick stored last is ignored.
void store_frame(NetSlot& slot, int32_t tick, const BikeFrame& frame) {
    BikeFrameHistory& h = slot.history;
    int n = h.newest;
    if (n >= 0 && n < kFrameHistory && h.ticks[n] == tick) return;
    // A newest of -1 gives index 0. The remainder of a lower negative number would be negative in
    // C++, which the next line turns into 0.
    n = (n + 1) % kFrameHistory;
    if (n < 0) n = 0;
    h.frames[n] = frame;
    h.ticks[n] = tick;
    h.newest = n;
}

// With last_send at 0 the one-second wait in net_tick counts as over once the clock has passed 1
// s. As datagrams are read before that test, a reply can be answered in the same tick.
void state_changed_now() { g_net.last_send = 0; }

void enter(int state) {
    g_net.state = state;
    state_changed_now();
}

// --- Server datagrams -------------------------------------------------------

void on_hello_reply(NetReader& r) {
    // A repeated reply that comes after the first has been taken is ignored, so slot and session
    // cannot change in the middle of a connection.
    if (g_net.state != kNetStateHello) return;
    int32_t slot = r.i32();
    uint32_t session = r.u32();
    int32_t version = r.i32();
    if (r.failed) return;
    // A slot out of range, such as -1, becomes "none". The test below then fails and the client
    // disconnects even when the versions match.
    g_net.own_slot = valid_slot(slot) ? slot : kRiderSlots;
    g_net.session = session;
    if (version == kNetProtocolVersion && has_slot()) {
        // The proof is all this session needs of the password: it is wiped now.
        if (!g_net.password.empty()) {
            g_net.proof = net_password_proof(g_net.password, session);
            wipe_password();
        }
        enter(kNetStateClientInfo);
    } else {
        if (version != kNetProtocolVersion) util_print_message("Server version does not match client version\n");
        enter(kNetStateDisconnecting);
    }
}

// Forgets the riders of the previous race, the client's own entry included; on_rider_info and
// on_start fill the table again.
void clear_tables() {
    NetSlot* s = slots();
    for (int i = 0; i < kRiderSlots; i++) {
        g_net.kinds[i] = 0;
        s[i].kind = 0;
        s[i].info = NetRiderInfo();
        s[i].last_state_tick = 0;
        s[i].ping = 0;
        bike_frame_history_clear(&s[i].history);
    }
}

void on_track_info(NetReader& r) {
    if (!has_slot() || (g_net.state != kNetStateClientInfo && g_net.state != kNetStateRestart)) return;
    int32_t id = r.i32(), length = r.i32(), laps = r.i32(), start = r.i32();
    uint8_t hash[20];
    r.raw(hash, sizeof hash);
    if (r.failed) return;
    // An id of 0 means no race is known yet, so the first track is taken whatever its id. After a
    // restart the id has been raised already, and a late packet about the old race fails here.
    if (g_net.race_id != 0 && id != g_net.race_id) return;
    std::string_view folder = r.rest();
    // The name ends at the first NUL or, when there is none, at the end of the packet.
    std::string name(folder.substr(0, folder.find('\0')));
    // The folder becomes a path: only one of the discovered tracks will do.
    if (name.empty() || !g_net_hooks.track_known(name.c_str())) {
        util_printf_message("Can't find track '%.150s'\n", font_plain_text(name, 150).c_str());
        enter(kNetStateDisconnecting);
        return;
    }
    g_net.race_id = id;
    // Negative values become 0, and show_race_length reads a length of 0 as a race over laps
    // alone.
    g_net.race_length = std::max(length, 0);
    g_net.laps = std::max(laps, 0);
    g_net.start_tick = start;
    std::memcpy(g_net.track_hash, hash, sizeof hash);
    g_net.track_folder = name;
    // Set without enter(), so last_send stays as it is and the acknowledgment waits out the rest
    // of the second. A rider packet that comes sooner moves the state on to the bike
    // acknowledgment.
    g_net.state = kNetStateTrackAck;
    clear_tables();
    g_net.grid = kRiderSlots;
    g_net.last_rider = kRiderSlots;
    // A highest tick of 0 marks a race whose server clock has not been heard yet; on_time_or_state
    // then sets the local race tick from the first packet.
    g_net.estimated_server_tick = g_net.highest_server_tick = 0;
    g_net.last_gates = 0;
}

// Consumes the race id from the packet, so a handler must call it once, before its own fields.
bool in_bike_phase(NetReader& r) {
    if (!has_slot() || (g_net.state != kNetStateTrackAck && g_net.state != kNetStateBikeAck)) return false;
    int32_t id = r.i32();
    return !r.failed && id == g_net.race_id;
}

void on_rider_info(NetReader& r) {
    if (!in_bike_phase(r)) return;
    int32_t index = r.i32();
    if (r.failed || !valid_slot(index)) return;
    // Riders are taken in rising index order. After rider 3, a repeated 3 or a late 2 is dropped
    // and 5 is accepted. The acknowledgment names the last index taken, which tells the server how
    // far the client has come.
    if (g_net.last_rider != kRiderSlots && index <= g_net.last_rider) return;
    NetSlot& s = slots()[index];
    s.info = net_rider_info_parse(r.rest());
    // The kind is kept in two places: race reset is given g_net.kinds, while net_rider_identity
    // looks at the slot's own copy. Both must change together.
    s.kind = g_net.kinds[index] = kSlotRemote;
    g_net.last_rider = index;
    enter(kNetStateBikeAck);
}

void on_start(NetReader& r) {
    if (!in_bike_phase(r)) return;
    int32_t grid = r.i32();
    if (r.failed) return;
    // The own slot's kind, its info and the grid position are filled in before start_race, because
    // the race reset it runs reads the slot kinds.
    NetSlot& own = slots()[g_net.own_slot];
    own.kind = g_net.kinds[g_net.own_slot] = kSlotLocalHuman;
    own.info = net_rider_info_parse(r.rest());
    g_net.grid = valid_slot(grid) ? grid : kRiderSlots;
    g_net_hooks.start_race();
    g_net.state = kNetStateReady;
    // Compared after start_race, since the hook reports the hash of the track that is loaded. On a
    // mismatch the race has been reset already, and the client leaves.
    if (std::memcmp(g_net_hooks.track_hash(), g_net.track_hash, 20) != 0) {
        util_printf_message("Client track modified - does not match server's track (%.100s)\n", g_net.track_folder.c_str());
        enter(kNetStateDisconnecting);
    }
}

void show_race_length() {
    if (g_net.race_length == 0) {
        util_printf_message("%d laps", g_net.laps);
        return;
    }
    // Ticks become minutes, rounded to the nearest. With ticks of 1/128 s, 38400 of them are 300
    // s, shown as 5 minutes.
    int minutes = int(std::trunc(double(g_net.race_length) * kTick / 60 + 0.5));
    if (g_net.laps == 0)
        util_printf_message("%d minutes", minutes);
    else
        util_printf_message("%d minutes + %d laps", minutes, g_net.laps);
}

void on_time_or_state(NetReader& r, bool with_records) {
    if (!has_slot() || (g_net.state != kNetStateReady && g_net.state != kNetStateRacing)) return;
    int32_t id = r.i32(), server_tick = r.i32(), echo = r.i32();
    if (r.failed || id != g_net.race_id) return;
    NetSlot* s = slots();
    // The echo is one of the client's own ticks sent back, so the difference is the round trip in
    // ticks: at tick 1000 an echo of 984 gives 16, or 125 ms. The subtraction is done in 64 bits
    // because an echo from the network could overflow 32. An echo of 0 leaves the ping alone.
    if (echo != 0) s[g_net.own_slot].ping = int32_t(int64_t(g_race.tick) - echo);
    if (with_records) {
        uint32_t count = r.u32();
        for (uint32_t k = 0; k < count && !r.failed; k++) {
            // Tested before each record, so a count larger than the packet holds ends the loop
            // instead of decoding half a record. The records before it stay applied.
            if (r.left() < size_t(kNetStateRecordBytes)) {
                util_print_message("State packet too small");
                break;
            }
            int index = int(r.u16());
            int ping = int(r.u16());
            int32_t tick = r.i32();
            BikeFrame frame;
            r.raw(frame.bytes, sizeof frame.bytes);
            if (!valid_slot(index) || index == g_net.own_slot) continue;
            Bike* b = g_race.bikes[index];
            // UDP may repeat or reorder packets, so a state that is not newer than the last one
            // taken for this rider is dropped. The slot must also hold a bike of control kind 1.
            if (!b || g_race.control_kind[index] != 1 || tick <= s[index].last_state_tick) continue;
            // With a grid position the frame goes straight onto the bike, along with the ticks
            // passed since the last one. Without one it is only stored, and net_remote_riders_step
            // plays it back later.
            if (has_grid()) bike_frame_decode(b, frame, tick - s[index].last_state_tick);
            s[index].ping = ping;
            s[index].last_state_tick = tick;
            store_frame(s[index], tick, frame);
        }
    }
    // The first packet of a race moves the local race tick to the server's. Later ones update only
    // the server tick counters, and only when they are newer.
    if (g_net.highest_server_tick == 0) g_race.tick = server_tick;
    if (server_tick > g_net.highest_server_tick) g_net.highest_server_tick = g_net.estimated_server_tick = server_tick;
    if (g_net.state != kNetStateRacing) {
        show_race_length();
        g_net.state = kNetStateRacing;
    }
}

void go_offline() {
    // Closed before net_reset, which replaces g_net and would lose the socket handle.
    sock_close(g_net.socket);
    net_reset();
}

void apply_gate_times(NetReader& r) {
    int32_t id = r.i32();
    uint32_t count = r.u32();
    if (r.failed || id != g_net.race_id) return;
    bool any = false;
    // The count comes from the network, so the loop also ends when fewer than 12 bytes are left,
    // the size of one entry of three 32-bit values.
    for (uint32_t k = 0; k < count && r.left() >= 12; k++) {
        int32_t index = r.i32(), gate = r.i32(), tick = r.i32();
        if (!valid_slot(index) || index == g_net.own_slot || !g_race.bikes[index]) continue;
        // The stamp array grows to the gate: only gates a race can have.
        if (gate < 0 || gate >= kMaxGateStamps) continue;
        Bike* b = g_race.bikes[index];
        race_set_gate_time(b, gate, tick);
        b->next_gate = gate + 1;
        any = true;
    }
    // The standings are worked out once after the whole batch, not after each gate.
    if (any) race_update_standings();
}

void handle_reliable(const NetReliableIn& m) {
    NetReader r{std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(m.payload.data()), m.payload.size())};
    switch (m.kind) {
    case kNetRelChat: net_show_peer_text(m.payload); break;
    case kNetRelGateTimes: apply_gate_times(r); break;
    case kNetRelCommand: net_server_command(std::string_view(m.payload).substr(0, m.payload.find('\0'))); break;
    default: break;
    }
}

void on_reliable(NetReader& r) {
    uint32_t seq = r.u32();
    uint32_t kind = r.u8();
    if (r.failed) return;
    NetReliableIn m{seq, uint8_t(kind), std::string(r.rest())};
    // With 5 expected, an arriving 7 is kept and acknowledged. Then 5 is handled and 6 is
    // expected. When 6 comes it is handled, and the loop below takes 7 from the queue.
    if (seq > g_net.expected_sequence) {
        // A later one waits in sequence order (after equal ones); the server
        // resends what is not acknowledged, so one we cannot keep is not acknowledged.
        if (g_net.early.size() >= kNetMaxEarly) return;
        auto at = std::upper_bound(g_net.early.begin(), g_net.early.end(), seq,
                                   [](uint32_t v, const NetReliableIn& e) { return v < e.sequence; });
        g_net.early.insert(at, std::move(m));
    }
    // Repeats are acknowledged too: the earlier acknowledgment may have been lost, and the server
    // would go on resending.
    send(net_packet_ack(uint32_t(g_net.own_slot), g_net.session, seq));
    if (seq < g_net.expected_sequence) return;  // a repeat
    // In this case m has been moved into the early queue and must not be used any more.
    if (seq > g_net.expected_sequence) return;
    g_net.expected_sequence++;
    handle_reliable(m);
    while (!g_net.early.empty() && g_net.early.front().sequence <= g_net.expected_sequence && g_net.socket >= 0) {
        NetReliableIn e = std::move(g_net.early.front());
        g_net.early.pop_front();
        // The early queue can hold the same number twice, because a resent message is inserted
        // again. The second copy is dropped here.
        if (e.sequence < g_net.expected_sequence) continue;
        g_net.expected_sequence++;
        handle_reliable(e);
    }
}

void on_ack(NetReader& r) {
    uint32_t seq = r.u32();
    // Only the head of the queue is ever on its way, so an acknowledgment for another number is a
    // late repeat and is ignored.
    if (!r.failed && !g_net.out.empty() && g_net.out.front().sequence == seq) g_net.out.pop_front();
}

// The simulated link: every pending datagram into the pool (some dropped), the
// oldest handed out once it is older than the lag.
bool receive_simulated(uint8_t* buf, int* n, SockAddr* from) {
    if (!g_net.lag_pool) {
        g_net.lag_pool = std::make_unique<NetLagEntry[]>(kNetLagPool);
    }
    NetLagEntry* pool = g_net.lag_pool.get();
    double t = now();
    for (;;) {
        int free = -1;
        for (int i = 0; i < kNetLagPool && free < 0; i++)
            if (pool[i].length < 0) free = i;
        // With no free entry the datagram is read into this buffer and dropped, so the socket is
        // still emptied.
        uint8_t scratch[1024];
        uint8_t* into = free >= 0 ? pool[free].bytes : scratch;
        SockAddr who;
        int got = sock_recv(g_net.socket, into, kNetMaxDatagram, &who);
        if (got < 0) break;
        if (free < 0) continue;  // the pool is full: the datagram is lost, as on a busy link
        // 100 percent loses everything (the draw alone would let values 32700 and up through).
        int draw = g_net.loss_rand.next();
        // Each percent covers 327 values of the draw: a loss of 25 drops draws below 8175. A
        // dropped datagram leaves the entry's length at -1, so the next one reuses it.
        if (g_net.fake_loss >= 100 || draw < g_net.fake_loss * 327) continue;
        pool[free].length = got;
        pool[free].from = who;
        // Datagrams read in one call share this time. They fill the entries from the lowest free
        // one upwards, and the search below takes the lowest of equal times, so they leave in the
        // order they came.
        pool[free].received = t;
    }
    int oldest = -1;
    for (int i = 0; i < kNetLagPool; i++)
        if (pool[i].length >= 0 && (oldest < 0 || pool[i].received < pool[oldest].received)) oldest = i;
    // The comparison is strict, so even with a lag of 0 a datagram waits until the clock has moved
    // past its arrival time.
    if (oldest < 0 || !(t > pool[oldest].received + double(g_net.fake_lag))) return false;
    *n = pool[oldest].length;
    *from = pool[oldest].from;
    // Copied out because handling it can end the connection, and net_reset frees the pool.
    std::memcpy(buf, pool[oldest].bytes, size_t(*n));
    pool[oldest].length = -1;
    return true;
}

// Reports the newest gate when the count of passed gates has changed. A count going from 3 to 4
// queues index 3 and its time, headed by the race id.
void queue_gate_report(Bike* b) {
    int gates = race_gates_passed(b);
    if (gates == g_net.last_gates) return;
    g_net.last_gates = gates;
    NetWriter p;
    p.u32(uint32_t(g_net.race_id));
    p.u32(uint32_t(gates - 1));
    p.u32(uint32_t(race_get_gate_time(b, gates - 1)));
    net_queue_reliable(kNetRelGateTimes, p.view());
}

void step_file_transfer() {
    while (g_net.send_ready && g_net.send_open && now() >= g_net.send_next) {
        // One part goes into the queue each quarter second, about 1 KB/s. A file of 600 bytes
        // makes parts of 256, 256 and 88 bytes, and a quarter second later the final text closes
        // the transfer.
        g_net.send_next = now() + 0.25;
        size_t n = std::min<size_t>(256, g_net.send_bytes.size() - g_net.send_at);
        if (n > 0) {
            std::string part = "sendpart -" + g_net.send_bytes.substr(g_net.send_at, n);
            g_net.send_at += n;
            net_queue_reliable(kNetRelCommand, {reinterpret_cast<const uint8_t*>(part.data()), part.size()});
        } else {
            g_net.send_open = 0;
            g_net.send_bytes.clear();
            std::string final_text = std::move(g_net.send_final);
            g_net.send_final.clear();
            net_queue_reliable(kNetRelCommand, {reinterpret_cast<const uint8_t*>(final_text.data()), final_text.size()});
        }
    }
}

// Sends the head of the queue and repeats it every half second until on_ack removes it. A new
// message has a resend time of 0 and goes out as soon as it becomes the head, so the server gets
// the messages one at a time and in order.
void step_resend() {
    if (g_net.out.empty()) return;
    NetReliableOut& head = g_net.out.front();
    double t = now();
    if (head.resend < t) {
        head.resend = t + 0.5;
        send(head.packet);
    }
}

// Each failure clears the server name. net_tick then returns at once, where otherwise it would try
// again and print the message in every tick.
bool connect_start() {
    if (!g_net.stock_shapes_ok) {
        util_print_message("Fixed file mismatch\n");
        g_net.server_name.clear();
        return false;
    }
    if (!sock_resolve(&g_net.server, g_net.server_name.c_str(), kNetDefaultPort)) {
        util_print_message("Can't resolve address\n");
        g_net.server_name.clear();
        return false;
    }
    g_net.socket = sock_open_udp();
    if (g_net.socket < 0) {
        util_print_message("Can't create socket\n");
        g_net.server_name.clear();
        return false;
    }
    g_net.state = kNetStateHello;
    // Noted now because the password is wiped once the server replies. The hello carries this
    // flag, not the password.
    g_net.has_password = !g_net.password.empty();
    double t = now();
    double frac = t - std::floor(t);
    // The microseconds of the clock's current second, mixed by a multiply and add that wrap at 32
    // bits.
    g_net.nonce = uint32_t(int64_t(std::trunc(frac * 1000000))) * 1103515245u + 12345u;
    // The hello goes out right here, so the wait for its first repeat starts now.
    g_net.last_send = t;
    send_shown(net_packet_hello(g_net.has_password), "Contacting server\n");
    return true;
}

void send_for_state() {
    uint32_t slot = uint32_t(g_net.own_slot), session = g_net.session;
    switch (g_net.state) {
    case kNetStateHello: send_shown(net_packet_hello(g_net.has_password), "Contacting server\n"); break;
    case kNetStateClientInfo: {
        send_shown(net_packet_client_info(slot, session, g_net.proof, g_net.nonce, net_local_rider_info()), "Sending client info\n");
        // The packet carries the rider info as it is now, so a change still waiting to be sent is
        // covered.
        g_net.rider_info_changed = 0;
        break;
    }
    case kNetStateTrackAck:
        send_shown(net_packet_race(kNetTrackAck, slot, session, uint32_t(g_net.race_id)), "Sending track acknowledgment\n");
        break;
    case kNetStateBikeAck:
        if (send(net_packet_bike_ack(slot, session, uint32_t(g_net.race_id), uint32_t(g_net.last_rider))))
            util_printf_message("Sending bike acknowledgment %d\n", g_net.last_rider);
        break;
    case kNetStateReady: send(net_packet_race(kNetReady, slot, session, uint32_t(g_net.race_id))); break;
    case kNetStateRestart:
        send_shown(net_packet_race(kNetRestart, slot, session, uint32_t(g_net.race_id)), "Sending restart\n");
        break;
    // Repeated until the server answers with its own disconnect, which takes the client offline.
    case kNetStateDisconnecting: send_shown(net_packet_disconnect(slot, session), "Disconnecting\n"); break;
    default: break;
    }
}

void racing_step() {
    Bike* b = own_bike();
    if (has_slot() && has_grid() && b) {
        queue_gate_report(b);
        // One tick in four, which at 128 ticks a second makes 32 frames a second.
        if ((g_race.tick & 3) == 0) {
            BikeFrame f;
            bike_frame_encode(b, &f);
            send(net_packet_state(uint32_t(g_net.own_slot), g_net.session, uint32_t(g_net.race_id),
                                  uint32_t(g_net.highest_server_tick), uint32_t(g_race.tick), f.bytes));
        }
    }
    // A change is held back while the setup screen is open, so that several edits go out as one
    // message.
    if (g_net.rider_info_changed && !g_net_hooks.rider_setup_open()) {
        std::string info = net_local_rider_info();
        net_queue_reliable(kNetRelRiderInfo, {reinterpret_cast<const uint8_t*>(info.data()), info.size()});
        g_net.rider_info_changed = 0;
    }
}

// A checked text of a peer's RiderInfo into a fixed identity field; "" when it
// is not acceptable (the model's own choice then applies).
void copy_checked(char* out, size_t size, const std::string& text, bool texture) {
    // Set first, so that each early return below leaves an empty text.
    out[0] = 0;
    // The field also needs room for the NUL, so a text exactly as long as the field is refused.
    if (text.empty() || text.size() >= size) return;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return;
    // A texture name has its own check. A model name may hold no slash, no backslash and no two
    // dots in a row, so "a/b" and "..x" both come out empty.
    if (texture ? !bike_texture_name_ok(text.c_str())
                : (text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
                   text.find("..") != std::string::npos))
        return;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace

void net_handle_datagram(std::span<const uint8_t> bytes, const SockAddr& from) {
    // Anything that does not come from the server's address is dropped before a byte of it is
    // read.
    if (bytes.empty() || g_net.socket < 0 || !sock_addr_equal(from, g_net.server)) return;
    NetReader r{bytes};
    uint32_t type = r.u8();
    switch (type) {
    case kNetFull: util_print_message("Server is full\n"); break;
    case kNetHelloReply: on_hello_reply(r); break;
    case kNetTrackInfo: on_track_info(r); break;
    case kNetRiderInfo: on_rider_info(r); break;
    case kNetStart: on_start(r); break;
    case kNetTime: on_time_or_state(r, false); break;
    case kNetState: on_time_or_state(r, true); break;
    case kNetValue:
        if (has_slot() && (g_net.state == kNetStateReady || g_net.state == kNetStateRacing)) {
            uint32_t v = r.u32();
            if (!r.failed) g_net.server_value = v;
        }
        break;
    case kNetRestart:
        if (has_slot() && (g_net.state == kNetStateReady || g_net.state == kNetStateRacing)) {
            int32_t id = r.i32();
            // The id must rise, so a repeated restart for the race already under way changes
            // nothing. Storing the new id here makes on_track_info refuse packets about the old
            // race.
            if (!r.failed && id > g_net.race_id) {
                g_net.race_id = id;
                g_net.state = kNetStateRestart;
            }
        }
        break;
    case kNetDisconnect:
        util_print_message("Disconnected\n");
        go_offline();
        break;
    case kNetText: {
        net_show_peer_text(r.rest());
        enter(kNetStateDisconnecting);
        break;
    }
    case kNetReliable: on_reliable(r); break;
    case kNetAck: on_ack(r); break;
    default: break;
    }
}

void net_show_peer_text(std::string_view text) {
    util_print_message(font_plain_text(text, kNetReliablePayload).c_str());
}

void net_receive() {
    uint8_t buf[1024];
    bool simulated = g_net.fake_lag > 0 || g_net.fake_loss > 0;
    // The socket is tested each time round because a handled datagram may have closed it.
    while (g_net.socket >= 0) {
        SockAddr from;
        int n = 0;
        if (simulated) {
            if (!receive_simulated(buf, &n, &from)) break;
        } else {
            n = sock_recv(g_net.socket, buf, kNetMaxDatagram, &from);
            if (n < 0) break;
        }
        net_handle_datagram({buf, size_t(n)}, from);
    }
}

void net_tick() {
    if (g_net.server_name.empty()) return;
    if (g_net.socket < 0 && !connect_start()) return;
    // Counts on between server packets; the next newer server tick replaces the estimate.
    if (g_net.estimated_server_tick > 0) g_net.estimated_server_tick++;
    if (has_grid() && own_bike()) {
        BikeFrame f;
        bike_frame_encode(own_bike(), &f);
        // The local rider's frame goes into the same kind of history as the received ones, so
        // net_rider_frame_history serves both.
        store_frame(slots()[g_net.own_slot], g_race.tick, f);
    }
    net_receive();
    // A disconnect just read has reset everything, and nothing may be sent after it.
    if (g_net.socket < 0) return;
    step_file_transfer();
    step_resend();
    if (g_net.state == kNetStateRacing) {
        racing_step();
        return;
    }
    double t = now();
    if (t - g_net.last_send < 1.0) return;
    g_net.last_send = t;
    send_for_state();
}

int net_send_disconnect() {
    if (g_net.socket < 0) return 0;
    // Sent once, with no wait for an answer and no change of state. It counts as sent only when
    // all 9 bytes were taken.
    return sock_send(g_net.socket, net_packet_disconnect(uint32_t(g_net.own_slot), g_net.session).bytes, 9, g_net.server) == 9;
}

void net_disconnect_request() {
    if (g_net.socket < 0) return;
    // Before the hello reply there is no slot or session to give up, so the client goes offline
    // without telling the server.
    if (g_net.state == kNetStateHello) {
        util_print_message("Disconnected\n");
        go_offline();
        return;
    }
    enter(kNetStateDisconnecting);
}

void net_restart_request() {
    if (g_net.state != kNetStateRacing) return;
    if (send(net_packet_race(kNetRestartRequest, uint32_t(g_net.own_slot), g_net.session, 1)))
        util_print_message("Requesting restart\n");
}

void net_reset() {
    float lag = g_net.fake_lag;
    int loss = g_net.fake_loss, shapes = g_net.stock_shapes_ok;
    // Wiped before the assignment below, which would release the old text with its characters
    // still in it.
    wipe_password();
    // The socket handle is lost here, so an open socket must be closed first, as go_offline does.
    // Simulated lag and loss and the result of the shape check belong to the program, not to one
    // connection, and are put back.
    g_net = NetClientState();
    g_net.fake_lag = lag;
    g_net.fake_loss = loss;
    g_net.stock_shapes_ok = shapes;
}

void net_queue_reliable(uint8_t kind, std::span<const uint8_t> payload) {
    NetReliableOut m;
    m.sequence = g_net.next_sequence++;
    // The packet is built once with the current slot and session, and resends repeat the same
    // bytes. A message queued before the hello reply would carry neither.
    m.packet = net_packet_reliable(uint32_t(g_net.own_slot), g_net.session, m.sequence, kind, payload);
    // Nothing acknowledges a queue this long: the server is gone; keep the newest.
    if (g_net.out.size() >= kNetMaxQueued) g_net.out.pop_front();
    g_net.out.push_back(m);
}

void net_send_chat(std::string_view text) {
    net_queue_reliable(kNetRelChat, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

int net_send_file(const char* at_name, std::string_view announce, std::string_view final_text) {
    VfsFile* f = vfs_fopen(at_name, "rb");
    if (!f) return 0;
    std::string bytes;
    char part[4096];
    size_t n;
    constexpr size_t kMaxSend = 16u << 20;
    while ((n = vfs_read(f, part, sizeof part)) > 0 && bytes.size() < kMaxSend) bytes.append(part, n);
    vfs_fclose(f);
    if (bytes.size() > kMaxSend) return 0;
    g_net.send_bytes = std::move(bytes);
    g_net.send_at = 0;
    g_net.send_final = std::string(final_text);
    g_net.send_open = 1;
    // Holds the parts back until the server's "sendready". With send_next at 0 the first part can
    // then go in the next transfer step.
    g_net.send_ready = 0;
    g_net.send_next = 0;
    net_queue_reliable(kNetRelCommand, {reinterpret_cast<const uint8_t*>(announce.data()), announce.size()});
    return 1;
}

int net_send_file_stop() {
    const int was = g_net.send_open;
    // Parts already in the reliable queue stay there and are still sent.
    g_net.send_ready = g_net.send_open = 0;
    g_net.send_bytes.clear();
    g_net.send_final.clear();
    return was;
}

void net_server_command(std::string_view text) {
    auto number_after = [&](std::string_view word, float* out) {
        if (text.substr(0, word.size()) != word) return false;
        std::string rest(text.substr(word.size()));
        // A space or tab must follow the word, so "off_course_bias2 5" is not taken for
        // "off_course_bias". What comes after the number is ignored.
        if (rest.empty() || (rest[0] != ' ' && rest[0] != '\t')) return false;
        char* end = nullptr;
        float v = std::strtof(rest.c_str(), &end);
        // Text without a number, an infinity or a NaN leaves the setting as it was.
        if (end == rest.c_str() || !std::isfinite(v)) return false;
        *out = v;
        return true;
    };
    float v = 0;
    if (text == "no_arcade") {
        g_net.no_arcade = 1;
        if (app_setting("arcade") != 0) util_print_message("Arcade physics disabled");
        for (int s = 0; s < kRiderSlots; s++)
            if (g_race.bikes[s] && g_race.control_kind[s] == 0) bike_set_arcade_physics(g_race.bikes[s], 0);
    } else if (number_after("off_course_bias", &v)) {
        g_net.off_course_bias = v;
    } else if (number_after("off_course_scale", &v)) {
        g_net.off_course_scale = v;
    } else if (text == "sendready") {
        g_net.send_ready = 1;
    } else {
        size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) i++;
        std::string_view w = text.substr(i);
        // The refusal may have blanks in front and more text behind it, but "senddeniedx" does not
        // match.
        if (w.substr(0, 10) == "senddenied" && (w.size() == 10 || std::isspace(static_cast<unsigned char>(w[10])))) {
            util_print_message("Send file denied");
            g_net.send_ready = g_net.send_open = 0;
            g_net.send_bytes.clear();
            g_net.send_final.clear();
        }
    }
}

std::string net_local_rider_info() {
    auto text = [](const char* v) { return std::string(v ? v : ""); };
    NetRiderInfo i;
    i.model = text(app_setting_text("bike"));
    i.gear = text(g_app_hooks.setting_texture("rider_texture"));
    i.bike_graphics = text(g_app_hooks.setting_texture("bike_texture"));
    i.wheel_graphics = text(g_app_hooks.setting_texture("wheel_texture"));
    i.helmet = text(g_app_hooks.setting_texture("head_texture"));
    i.number = text(app_setting_text("number")).substr(0, 3);
    i.name = text(app_setting_text("name"));
    // Limited to the payload of a reliable message, because the same text also goes out that way
    // when it changes during a race.
    return net_rider_info_format(i, kNetReliablePayload);
}

void net_password_from_environment() {
    const char* env = std::getenv("SKARVO_PASSWORD");
    if (!env) return;
    // A password given earlier wins, but the variable is removed either way, so child processes
    // started later do not inherit it.
    if (g_net.password.empty()) g_net.password = env;
    unsetenv("SKARVO_PASSWORD");
}

const RiderSlotKind* net_slot_kinds() { return g_net.kinds; }

int net_start_tick() { return g_net.start_tick; }

// The pointer is into g_net and holds only until the next track packet or reset.
const char* net_track_folder() { return g_net.track_folder.empty() ? nullptr : g_net.track_folder.c_str(); }

int net_rider_identity(int slot, RiderIdentity* out) {
    if (!valid_slot(slot) || !g_net.slots || g_net.slots[slot].kind == 0) return 0;
    const NetRiderInfo& i = g_net.slots[slot].info;
    *out = RiderIdentity{};
    copy_checked(out->model, sizeof out->model, i.model, false);
    // The number is drawn on the plates, never a path: only control characters go.
    std::string number;
    for (char c : i.number.substr(0, 3))
        if (static_cast<unsigned char>(c) >= 32 && c != 127) number += c;
    // At most three characters and the NUL, so the number field needs room for four.
    std::memcpy(out->number, number.c_str(), number.size() + 1);
    copy_checked(out->rider_texture, sizeof out->rider_texture, i.gear, true);
    copy_checked(out->helmet_texture, sizeof out->helmet_texture, i.helmet, true);
    copy_checked(out->bike_texture, sizeof out->bike_texture, i.bike_graphics, true);
    copy_checked(out->wheel_texture, sizeof out->wheel_texture, i.wheel_graphics, true);
    return 1;
}

int net_rider_state_fresh(int slot) {
    if (!valid_slot(slot) || !g_net.slots) return 0;
    int32_t last = g_net.slots[slot].last_state_tick;
    // At tick 1000 a last state at 873 is 127 ticks old and fresh, while one at 872 is not. A last
    // tick of 0 means no state has come in this race.
    return last > 0 && int64_t(g_race.tick) - last < 128;
}

const BikeFrameHistory* net_rider_frame_history(int slot) {
    if (!valid_slot(slot) || !g_net.slots || g_net.socket < 0) return nullptr;
    return &g_net.slots[slot].history;
}

void net_remote_riders_step() {
    if (!g_net.slots) return;
    for (int s = 0; s < kRiderSlots; s++) {
        Bike* b = g_race.bikes[s];
        if (!b || g_race.control_kind[s] != 1) continue;
        if (!has_grid()) {
            BikeFrame f;
            // Without a grid position the riders are shown 127 ticks behind, almost a second, so
            // that frames that arrive late are usually there when their tick is shown.
            bike_frame_at_tick(&g_net.slots[s].history, b, &f, g_race.tick - 127);
            bike_frame_decode(b, f, 1);
        } else {
            int64_t n = int64_t(g_race.tick) - g_net.slots[s].last_state_tick;
            // The bike is carried on by the ticks since its last state, at most 64 or half a
            // second: 10 ticks late gives 10, 200 late gives 64. A state at or ahead of the local
            // tick leaves the bike alone.
            if (n > 0) bike_extrapolate(b, float(std::min<int64_t>(n, 64)));
        }
    }
}
