/*
 * Plays the server's end of a UDP race for tests. poll() empties the socket into the log and, when
 * serve is on, answers each datagram by its first byte; step() adds the passing of time, that is
 * the race clock, the state broadcasts and the resending of reliable messages. Both work on the
 * PeerClient records, whose stage rises from hello through track and riders to racing and drops
 * back on a restart. Nothing is sent between calls, so the caller has to keep polling or stepping.
 */
#include "support/net_test_peer.h"

#include <algorithm>
#include <cstring>

void put_u32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out->push_back(uint8_t(v >> (8 * i)));
}
// Only the low 16 bits go out: 0x12345 becomes the bytes 45 23.
void put_u16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void put_text(std::vector<uint8_t>* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }
// A read past the end gives 0, so a caller that must tell a short packet from a real 0 checks the
// size first.
uint32_t get_u32(const std::vector<uint8_t>& in, size_t at) {
    if (at + 4 > in.size()) return 0;
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

NetTestPeer::NetTestPeer(int wanted_port) {
    SockAddr local;
    local.length = 16;
    local.address = 0x7f000001;
    local.port = uint16_t(wanted_port);
    socket = sock_open_udp_bound(local);
    // Read back from the socket because a wanted port of 0 leaves the choice to the system. A
    // failed open leaves socket negative and port 0.
    port = socket >= 0 ? sock_local_port(socket) : 0;
    address = local;
    address.port = uint16_t(port);
    address.family = 2;
}

NetTestPeer::~NetTestPeer() { sock_close(socket); }

void NetTestPeer::send(const SockAddr& to, const std::vector<uint8_t>& bytes) {
    sock_send(socket, bytes.data(), int(bytes.size()), to);
}

// The result points into log, which may move when poll() appends to it, so use it before polling
// again.
const PeerDatagram* NetTestPeer::last(uint8_t type) const {
    for (size_t i = log.size(); i-- > 0;)
        if (!log[i].bytes.empty() && log[i].bytes[0] == type) return &log[i];
    return nullptr;
}

int NetTestPeer::count(uint8_t type) const {
    int n = 0;
    for (const PeerDatagram& d : log) n += !d.bytes.empty() && d.bytes[0] == type;
    return n;
}

namespace {

// Clients share one IP address here, so the port is what tells them apart. Gone clients are found
// too, and the pointer holds only until clients grows.
PeerClient* find(std::vector<PeerClient>& clients, const SockAddr& a) {
    for (PeerClient& c : clients)
        if (c.address.address == a.address && c.address.port == a.port) return &c;
    return nullptr;
}

// Five bytes, the type and then the race id, so the fields a caller adds start at byte 5.
std::vector<uint8_t> race_head(uint8_t type, int32_t race_id) {
    std::vector<uint8_t> p{type};
    put_u32(&p, uint32_t(race_id));
    return p;
}

// The name line of a RiderInfo text ("" when it has none).
std::string rider_name(const std::string& info) {
    // The name is all that follows the second newline: in "a\nb\nAnn" the newlines are at 1 and 3,
    // and the text from 4 on is "Ann".
    size_t a = info.find('\n');
    if (a == std::string::npos) return "";
    size_t b = info.find('\n', a + 1);
    return b == std::string::npos ? "" : info.substr(b + 1);
}

}  // namespace

size_t NetTestPeer::clients_in() const {
    size_t n = 0;
    for (const PeerClient& c : clients) n += !c.gone && !c.rider_info.empty();
    return n;
}

void NetTestPeer::broadcast_states(int ticks) {
    server_tick += ticks;
    for (PeerClient& to : clients) {
        // From stage 2 on a client gets broadcasts, even before it has sent a state of its own.
        if (to.stage < 2 || to.gone) continue;
        std::vector<uint8_t> p = race_head(11, race_id);
        put_u32(&p, uint32_t(server_tick));
        put_u32(&p, uint32_t(to.state_tick));
        // Records are built apart because their count goes in front of them and is known only
        // after the loop. Each takes 2 + 2 + 4 + 39 = 47 bytes after a 17-byte head.
        std::vector<uint8_t> records;
        uint32_t n = 0;
        for (const PeerClient& c : clients) {
            // A state_tick of 0 means no state yet in this race, so there is no frame worth
            // passing on.
            if (&c == &to || c.state_tick == 0 || c.gone) continue;
            put_u16(&records, uint32_t(c.slot));
            put_u16(&records, 3);
            put_u32(&records, uint32_t(c.state_tick));
            records.insert(records.end(), c.frame, c.frame + 39);
            n++;
        }
        put_u32(&p, n);
        p.insert(p.end(), records.begin(), records.end());
        send(to.address, p);
    }
}

// Only queues the message; step() does the sending. Each client has its own numbering, so one
// message to all may carry different sequence numbers. A non-null to must point into clients, as
// it is compared by address.
void NetTestPeer::send_reliable(PeerClient* to, uint8_t kind, const std::vector<uint8_t>& payload) {
    for (PeerClient& c : clients) {
        if ((to && &c != to) || c.gone) continue;
        PeerReliable m;
        m.sequence = c.next_out++;
        m.packet = {17};
        put_u32(&m.packet, m.sequence);
        m.packet.push_back(kind);
        m.packet.insert(m.packet.end(), payload.begin(), payload.end());
        c.out.push_back(m);
    }
}

void NetTestPeer::restart() {
    // Raised before anything is sent, so the notices below carry the new id and late packets of
    // the old race fail the this_race check in poll().
    race_id++;
    restarts++;
    clock_start = -1;
    server_tick = 0;
    for (PeerClient& c : clients) {
        if (c.gone) continue;
        c.ready = false;
        c.state_tick = 0;
        // A racing client drops from 3 to 1, while one that was only greeted stays at 0. Reliable
        // queues and sequence numbers are left alone and run on into the next race.
        c.stage = std::min(c.stage, 1);
        send(c.address, race_head(14, race_id));
    }
    if (note) note(("restart, race " + std::to_string(race_id)).c_str());
}

void NetTestPeer::step(double seconds) {
    now = seconds;
    // Set before poll(), so that a "ready" read in this very step already waits for the race
    // clock.
    realtime = true;
    poll();
    size_t ready = 0;
    for (const PeerClient& c : clients) ready += !c.gone && c.ready;
    // The second test holds the start for riders beyond the expected number: with 2 expected and 3
    // in, all 3 must be ready.
    if (clock_start < 0 && ready >= expect_clients && ready == clients_in()) {
        clock_start = now;
        server_tick = 0;
        broadcast_states(1);
        if (note) note("race clock started");
    } else if (clock_start >= 0) {
        // Half a second after the start this gives 1 + 64 = 65.
        int32_t t = 1 + int32_t((now - clock_start) * 128);
        // A late step sends one broadcast for the whole gap: from tick 1 to 13 it advances by 12
        // at once.
        if (t >= server_tick + 4) broadcast_states(t - server_tick);
    }
    for (PeerClient& c : clients) {
        if (c.gone || c.out.empty()) continue;
        // Only the oldest message is sent; the next waits until poll() sees this one acknowledged,
        // which keeps them in order.
        PeerReliable& head = c.out.front();
        if (head.resend <= now) {
            head.resend = now + 0.5;
            send(c.address, head.packet);
        }
    }
}

int NetTestPeer::poll() {
    int got = 0;
    for (;;) {
        uint8_t buf[2048];
        SockAddr from;
        int n = sock_recv(socket, buf, sizeof buf, &from);
        if (n < 0) break;
        got++;
        log.push_back({std::vector<uint8_t>(buf, buf + n), from});
        // An empty datagram is logged and counted but has no type byte to look at.
        if (!serve || n == 0) continue;
        const std::vector<uint8_t> d = log.back().bytes;
        PeerClient* c = find(clients, from);
        // A client that has left is heard again only through a new hello.
        if (c && c->gone && d[0] != 0) continue;
        // Packets of a race that is over are not answered (the restart ones excepted).
        bool this_race = d.size() >= 13 && int32_t(get_u32(d, 9)) == race_id;
        switch (d[0]) {
        case 0: {
            // A repeated hello from a live client changes nothing and gets the same answer, so a
            // lost reply does no harm. Slots equal the index in clients, since records are never
            // erased.
            if (!c) {
                clients.push_back({});
                c = &clients.back();
                c->address = from;
                c->slot = int(clients.size()) - 1;
                c->session = 0x51000000u + uint32_t(c->slot);
            } else if (c->gone) {
                // A returning client keeps its slot but starts with empty queues and sequence
                // numbers at 0. Its session changes, for slot 1 from 0x51000001 to 0x51000101.
                PeerClient fresh;
                fresh.address = from;
                fresh.slot = c->slot;
                fresh.session = c->session + 0x100;
                *c = fresh;
            }
            std::vector<uint8_t> p{2};
            put_u32(&p, uint32_t(c->slot));
            put_u32(&p, c->session);
            put_u32(&p, uint32_t(protocol));
            send(from, p);
            break;
        }
        case 3:
        case 14: {
            // Type 3 has its proof at byte 9 and the rider text from byte 41; type 14 counts only
            // with the current race id.
            if (!c || (d[0] == 3 && d.size() < 41) || (d[0] == 14 && !this_race)) break;
            if (d[0] == 3) {
                c->proofs.push_back(get_u32(d, 9));
                bool first = c->rider_info.empty();
                c->rider_info.assign(d.begin() + 41, d.end());
                if (first && note) note(("rider " + std::to_string(c->slot) + " in: " + rider_name(c->rider_info)).c_str());
            }
            // A repeated type 3 does not pull back a client that is further on, but type 14 does.
            if (c->stage == 0 || d[0] == 14) c->stage = 1;
            std::vector<uint8_t> p = race_head(4, race_id);
            put_u32(&p, uint32_t(race_length));
            put_u32(&p, uint32_t(laps));
            put_u32(&p, uint32_t(start_tick));
            p.insert(p.end(), track_hash, track_hash + 20);
            put_text(&p, track_folder);
            send(from, p);
            break;
        }
        case 5:
        case 7: {
            if (!c || !this_race) break;
            // Every other known rider, one after the other, then the start once all are in.
            int last = d[0] == 7 ? int(get_u32(d, 13)) : -1;
            const PeerClient* next = nullptr;
            for (const PeerClient& o : clients)
                if (&o != c && !o.gone && o.slot > last && !o.rider_info.empty()) {
                    next = &o;
                    break;
                }
            if (next) {
                std::vector<uint8_t> p = race_head(6, race_id);
                put_u32(&p, uint32_t(next->slot));
                put_text(&p, next->rider_info);
                send(from, p);
            } else if (clients_in() >= expect_clients) {
                std::vector<uint8_t> p = race_head(8, race_id);
                put_u32(&p, uint32_t(c->slot));
                put_text(&p, c->rider_info);
                send(from, p);
                if (c->stage < 2) c->stage = 2;
            }
            break;
        }
        case 9: {
            if (!c || !this_race) break;
            c->ready = true;
            // Served in real time, the race clock answers once everybody is ready.
            if (realtime && clock_start < 0) break;
            // Reached at once when the test only polls, or in real time by a client that asks
            // after the clock has started.
            std::vector<uint8_t> p = race_head(10, race_id);
            put_u32(&p, uint32_t(server_tick));
            put_u32(&p, 0);
            send(from, p);
            break;
        }
        case 11:
            // The frame takes bytes 21 to 59, hence at least 60.
            if (!c || d.size() < 60) break;
            if (!this_race) {
                // The restart notice is not sent reliably, so a client still sending states of an
                // older race is told again.
                if (int32_t(get_u32(d, 9)) < race_id) send(from, race_head(14, race_id));
                break;
            }
            c->stage = 3;
            c->ready = true;
            {
                // Division finds the crossing: from 250 to 260 the quotient goes from 0 to 1 and
                // the line says 256. A jump from 250 to 800 gives one line, for 768.
                int32_t tick = int32_t(get_u32(d, 17));
                // Every 256 ticks (2 s) of a rider's race, a line: tests wait on race time, not wall time.
                if (note && tick / 256 > c->state_tick / 256 && tick > 0)
                    note(("rider " + std::to_string(c->slot) + " at tick " + std::to_string(tick / 256 * 256)).c_str());
                c->state_tick = tick;
            }
            std::memcpy(c->frame, d.data() + 21, 39);
            break;
        case 13:
            if (c) restart();
            break;
        case 15:
            send(from, {15});
            if (c) {
                // The record stays in place, so the other slots keep their numbers.
                c->gone = true;
                if (note) note(("rider " + std::to_string(c->slot) + " left").c_str());
            }
            break;
        case 17: {
            if (!c || d.size() < 14) break;
            uint32_t seq = get_u32(d, 9);
            // Only the head is ever in flight: a later one is not acknowledged and comes again.
            if (seq > c->expected_in) break;
            std::vector<uint8_t> p{18};
            put_u32(&p, seq);
            send(from, p);
            // A repeat is acknowledged again, as the first answer may be lost, but not handled
            // twice. With expected_in 3, number 2 stops here, 3 is handled and 4 got no answer.
            if (seq < c->expected_in) break;
            c->expected_in++;
            handle_reliable(c, d[13], std::vector<uint8_t>(d.begin() + 14, d.end()));
            break;
        }
        case 18: {
            if (!c || d.size() < 13) break;
            uint32_t seq = get_u32(d, 9);
            // Only the head's number removes it, so a late duplicate is ignored. The next message
            // then goes out in the same step().
            if (!c->out.empty() && c->out.front().sequence == seq) c->out.erase(c->out.begin());
            break;
        }
        default: break;
        }
    }
    return got;
}

// poll() calls this once for each message, in sequence order.
void NetTestPeer::handle_reliable(PeerClient* c, uint8_t kind, const std::vector<uint8_t>& payload) {
    switch (kind) {
    case 3: c->rider_info.assign(payload.begin(), payload.end()); break;
    case 19: {
        // Chat goes to everybody, the sender too, under the sender's name.
        std::string text(payload.begin(), payload.end());
        c->chat.push_back(text);
        std::string name = rider_name(c->rider_info);
        if (name.empty()) name = "Rider " + std::to_string(c->slot);
        std::string line = name + ": " + text;
        if (note) note(("chat " + line).c_str());
        send_reliable(nullptr, 19, std::vector<uint8_t>(line.begin(), line.end()));
        break;
    }
    case 21: {
        // A gate passed: race id, gate, tick; the others learn it as one record.
        if (payload.size() < 12 || int32_t(get_u32(payload, 0)) != race_id) break;
        std::vector<uint8_t> p;
        put_u32(&p, uint32_t(race_id));
        put_u32(&p, 1);
        put_u32(&p, uint32_t(c->slot));
        put_u32(&p, get_u32(payload, 4));
        put_u32(&p, get_u32(payload, 8));
        // The sender is left out, and send_reliable() skips clients that have gone.
        for (PeerClient& o : clients)
            if (&o != c) send_reliable(&o, 21, p);
        break;
    }
    default: break;
    }
}
