#pragma once
// The server's side of the online protocol on 127.0.0.1, for tests: enough of
// a server to take clients from hello through a race (track, riders, start,
// time, everybody's state, reliable messages acknowledged, chat and gate times
// passed on, a restart on request). Test tooling, polled by the test (or by
// the skarvo_test_peer program); not a shipped server.
#include "platform/vorn_sock.h"

#include <cstdint>
#include <string>
#include <vector>

struct PeerDatagram {
    std::vector<uint8_t> bytes;
    SockAddr from;
};

// A reliable message on its way to a client: resent every 0.5 s until acknowledged.
struct PeerReliable {
    uint32_t sequence = 0;
    std::vector<uint8_t> packet;
    double resend = 0;  // peer clock seconds; 0 = at the next step
};

struct PeerClient {
    SockAddr address;
    int slot = 0;
    uint32_t session = 0;
    int stage = 0;              // 0 greeted, 1 track sent, 2 started, 3 racing
    bool ready = false;         // sent "ready" (or a state) in this race
    bool gone = false;          // disconnected: no longer served
    std::string rider_info;     // as its client info (or a later rider-info message) said
    int32_t state_tick = 0;     // of its last state packet
    uint8_t frame[39] = {};
    std::vector<uint32_t> proofs;  // every password proof it sent
    uint32_t expected_in = 0;   // next reliable sequence it sends
    uint32_t next_out = 0;      // next reliable sequence sent to it
    std::vector<PeerReliable> out;  // unacknowledged, oldest first
    std::vector<std::string> chat;  // chat texts it sent, in order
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
    // Real-time serving (step): the race clock stands at 0 until every
    // expected client is ready, then runs at 128 ticks a second from 1, and
    // everybody's state goes out every fourth tick.
    double now = 0;             // peer clock seconds, as the last step gave it
    double clock_start = -1;    // when the race clock started (-1: not yet)
    int restarts = 0;           // restart requests served
    // Called for each event worth a line in a test's output (may be empty).
    void (*note)(const char* line) = nullptr;

    // port 0: the system picks one.
    explicit NetTestPeer(int port = 0);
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
    // One step of real-time serving at peer clock `seconds`: datagrams read
    // and answered, the race clock run, states broadcast, reliable messages resent.
    void step(double seconds);
    // Queues a reliable message of a subtype for one client (or every client
    // still served when to is NULL).
    void send_reliable(PeerClient* to, uint8_t kind, const std::vector<uint8_t>& payload);
    // Starts the next race: every client is told the new race id and goes
    // through track, riders and start again.
    void restart();
    // Clients that have told their rider and are still served.
    size_t clients_in() const;

private:
    bool realtime = false;      // step() has run: ready waits for the race clock
    void handle_reliable(PeerClient* c, uint8_t kind, const std::vector<uint8_t>& payload);
};

// Little-endian builders for the test's hand-made datagrams.
void put_u32(std::vector<uint8_t>* out, uint32_t v);
void put_u16(std::vector<uint8_t>* out, uint32_t v);
void put_text(std::vector<uint8_t>* out, const std::string& text);
uint32_t get_u32(const std::vector<uint8_t>& in, size_t at);
