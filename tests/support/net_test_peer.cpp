#include "support/net_test_peer.h"

#include <cstring>

void put_u32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out->push_back(uint8_t(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void put_text(std::vector<uint8_t>* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }
uint32_t get_u32(const std::vector<uint8_t>& in, size_t at) {
    if (at + 4 > in.size()) return 0;
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

NetTestPeer::NetTestPeer() {
    SockAddr local;
    local.length = 16;
    local.address = 0x7f000001;
    socket = sock_open_udp_bound(local);
    port = socket >= 0 ? sock_local_port(socket) : 0;
    address = local;
    address.port = uint16_t(port);
    address.family = 2;
}

NetTestPeer::~NetTestPeer() { sock_close(socket); }

void NetTestPeer::send(const SockAddr& to, const std::vector<uint8_t>& bytes) {
    sock_send(socket, bytes.data(), int(bytes.size()), to);
}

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

PeerClient* find(std::vector<PeerClient>& clients, const SockAddr& a) {
    for (PeerClient& c : clients)
        if (c.address.address == a.address && c.address.port == a.port) return &c;
    return nullptr;
}

std::vector<uint8_t> race_head(uint8_t type, int32_t race_id) {
    std::vector<uint8_t> p{type};
    put_u32(&p, uint32_t(race_id));
    return p;
}

}  // namespace

void NetTestPeer::broadcast_states(int ticks) {
    server_tick += ticks;
    for (PeerClient& to : clients) {
        if (to.stage < 2) continue;
        std::vector<uint8_t> p = race_head(11, race_id);
        put_u32(&p, uint32_t(server_tick));
        put_u32(&p, uint32_t(to.state_tick));
        std::vector<uint8_t> records;
        uint32_t n = 0;
        for (const PeerClient& c : clients) {
            if (&c == &to || c.state_tick == 0) continue;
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

int NetTestPeer::poll() {
    int got = 0;
    for (;;) {
        uint8_t buf[2048];
        SockAddr from;
        int n = sock_recv(socket, buf, sizeof buf, &from);
        if (n < 0) break;
        got++;
        log.push_back({std::vector<uint8_t>(buf, buf + n), from});
        if (!serve || n == 0) continue;
        const std::vector<uint8_t>& d = log.back().bytes;
        PeerClient* c = find(clients, from);
        switch (d[0]) {
        case 0: {
            if (!c) {
                clients.push_back({});
                c = &clients.back();
                c->address = from;
                c->slot = int(clients.size()) - 1;
                c->session = 0x51000000u + uint32_t(c->slot);
            }
            std::vector<uint8_t> p{2};
            put_u32(&p, uint32_t(c->slot));
            put_u32(&p, c->session);
            put_u32(&p, uint32_t(protocol));
            send(from, p);
            break;
        }
        case 3: {
            if (!c || d.size() < 41) break;
            c->proofs.push_back(get_u32(d, 9));
            c->rider_info.assign(d.begin() + 41, d.end());
            if (c->stage == 0) c->stage = 1;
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
            if (!c) break;
            // Every other known rider, one after the other, then the start once all are in.
            int last = d[0] == 7 ? int(get_u32(d, 13)) : -1;
            const PeerClient* next = nullptr;
            for (const PeerClient& o : clients)
                if (&o != c && o.slot > last && !o.rider_info.empty()) {
                    next = &o;
                    break;
                }
            if (next) {
                std::vector<uint8_t> p = race_head(6, race_id);
                put_u32(&p, uint32_t(next->slot));
                put_text(&p, next->rider_info);
                send(from, p);
            } else if (clients.size() >= expect_clients) {
                std::vector<uint8_t> p = race_head(8, race_id);
                put_u32(&p, uint32_t(c->slot));
                put_text(&p, c->rider_info);
                send(from, p);
                if (c->stage < 2) c->stage = 2;
            }
            break;
        }
        case 9: {
            if (!c) break;
            std::vector<uint8_t> p = race_head(10, race_id);
            put_u32(&p, uint32_t(server_tick));
            put_u32(&p, 0);
            send(from, p);
            break;
        }
        case 11:
            if (!c || d.size() < 60) break;
            c->stage = 3;
            c->state_tick = int32_t(get_u32(d, 17));
            std::memcpy(c->frame, d.data() + 21, 39);
            break;
        case 15: send(from, {15}); break;
        case 17: {
            if (!c || d.size() < 14) break;
            std::vector<uint8_t> p{18};
            put_u32(&p, get_u32(d, 9));
            send(from, p);
            break;
        }
        default: break;
        }
    }
    return got;
}
