// skarvo_test_peer: the test peer as a program of its own, so that game
// processes can race each other through it. Test tooling, not a server.
//
//   skarvo_test_peer --hash HEX40 [--clients N] [--track FOLDER] [--laps N]
//                    [--start-tick N] [--port N] [--seconds N]
//
// Prints "port N" on standard output once it listens on 127.0.0.1, then one
// line on standard error for each event worth knowing (riders in, the race
// clock, chat, restarts). Ends on SIGTERM or SIGINT, or after --seconds
// (default 600) so that a test that dies leaves nothing running for long.
#include "support/net_test_peer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

void note(const char* line) {
    std::fprintf(stderr, "peer: %s\n", line);
    std::fflush(stderr);
}

bool parse_hash(const char* hex, uint8_t out[20]) {
    if (std::strlen(hex) != 40) return false;
    for (int i = 0; i < 20; i++) {
        unsigned v = 0;
        if (std::sscanf(hex + 2 * i, "%2x", &v) != 1) return false;
        out[i] = uint8_t(v);
    }
    return true;
}

bool parse_int(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "skarvo_test_peer: %s\nusage: skarvo_test_peer --hash HEX40 [--clients N] [--track FOLDER] "
                 "[--laps N] [--start-tick N] [--port N] [--seconds N]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long clients = 2, laps = 2, start_tick = 32, port = 0, seconds = 600;
    std::string track = "rabbithill";
    uint8_t hash[20] = {};
    bool have_hash = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage(("no value for " + a).c_str());
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--hash")
            ok = have_hash = parse_hash(v, hash);
        else if (a == "--clients")
            ok = parse_int(v, 1, 159, &clients);
        else if (a == "--track")
            track = v;
        else if (a == "--laps")
            ok = parse_int(v, 0, 1000, &laps);
        else if (a == "--start-tick")
            ok = parse_int(v, 0, 1 << 24, &start_tick);
        else if (a == "--port")
            ok = parse_int(v, 0, 65535, &port);
        else if (a == "--seconds")
            ok = parse_int(v, 1, 86400, &seconds);
        else
            return usage(("unknown option " + a).c_str());
        if (!ok) return usage(("bad value for " + a).c_str());
    }
    if (!have_hash) return usage("--hash is needed (the track's hash the clients check)");

    NetTestPeer peer{int(port)};
    if (peer.socket < 0 || peer.port <= 0) {
        std::fprintf(stderr, "skarvo_test_peer: can't listen on 127.0.0.1:%ld (%s)\n", port,
                     sock_last_error() ? sock_last_error() : "?");
        return 1;
    }
    peer.serve = true;
    peer.expect_clients = size_t(clients);
    peer.track_folder = track;
    peer.laps = int32_t(laps);
    peer.race_length = 0;
    peer.start_tick = int32_t(start_tick);
    std::memcpy(peer.track_hash, hash, 20);
    peer.note = note;
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    std::printf("port %d\n", peer.port);
    std::fflush(stdout);

    auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (g_stop || now > double(seconds)) break;
        peer.step(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    note(g_stop ? "stopped" : "time is up");
    return 0;
}
