#pragma once
// The server's side of the online protocol on 127.0.0.1, for tests: enough of
// a server to take clients from hello through a race (track, riders, start,
// time, everybody's state, reliable messages acknowledged and gate times
// passed on). Test tooling, polled by the test; not a shipped server.
#include "platform/vorn_sock.h"

#include <cstdint>
#include <string>
#include <vector>

struct PeerDatagram {
    std::vector<uint8_t> bytes;
    SockAddr from;
};

struct PeerClient {
    SockAddr address;
    int slot = 0;
    uint32_t session = 0;
    int stage = 0;              // 0 greeted, 1 track sent, 2 started, 3 racing
    std::string rider_info;     // as its client info said
    int32_t state_tick = 0;     // of its last state packet
    uint8_t frame[39] = {};
    std::vector<uint32_t> proofs;  // every password proof it sent
};

struct NetTestPeer {
    int socket = -1;
    int port = 0;
    SockAddr address;           // where clients reach it
    std::vector<PeerDatagram> log;  // every datagram received, in order
    // The automaton: off, the test answers by hand.
    bool serve = false;
    int protocol = 6;
    std::string track_folder = "rabbithill";
    uint8_t track_hash[20] = {};
    int32_t race_id = 1, race_length = 0, laps = 2, start_tick = 1792;
    size_t expect_clients = 1;  // the start goes out once this many have acknowledged the track
    int32_t server_tick = 0;
    std::vector<PeerClient> clients;

    NetTestPeer();
    ~NetTestPeer();
    NetTestPeer(const NetTestPeer&) = delete;
    NetTestPeer& operator=(const NetTestPeer&) = delete;

    // Reads every pending datagram into the log (and answers when serving);
    // returns how many came.
    int poll();
    void send(const SockAddr& to, const std::vector<uint8_t>& bytes);
    // The latest datagram of a type in the log (NULL: none).
    const PeerDatagram* last(uint8_t type) const;
    int count(uint8_t type) const;
    // Advances the server clock by ticks and sends each racing client a state
    // packet with every other racer's latest frame.
    void broadcast_states(int ticks);
};

// Little-endian builders for the test's hand-made datagrams.
void put_u32(std::vector<uint8_t>* out, uint32_t v);
void put_u16(std::vector<uint8_t>* out, uint32_t v);
void put_text(std::vector<uint8_t>* out, const std::string& text);
uint32_t get_u32(const std::vector<uint8_t>& in, size_t at);
