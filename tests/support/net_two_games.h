#pragma once
// Test tooling: game processes racing each other online. Starts the test
// peer as a program of its own (skarvo_test_peer) and game processes that
// connect to it, each with its own home folder, a shared copy of the game
// data, an optional configuration and an input script (SKARVO_TEST_INPUT:
// key presses and typed text at given moments, see platform/vorn_input_script.h);
// collects their logs and kills whatever is still running when it goes.
//
// The game program and the peer are the built ones (SKARVO_GAME_DIR/skarvo,
// SKARVO_TEST_PEER): a test program using this depends on both targets.
#include "support/temp_dir.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct NetGameSpec {
    std::string config;              // home/Skarvo/config text ("" : none)
    std::string script;              // input script text ("" : none)
    std::vector<std::string> args;   // after "--nosound --connect 127.0.0.1:PORT"
    std::vector<std::string> env;    // further "NAME=value" variables
};

struct NetTwoGames {
    TempDir dir;                     // data/, peer.out, peer.log, game0/, game1/ ...
    pid_t peer_pid = -1;
    int port = 0;
    std::vector<pid_t> games;        // by index; -1 once ended

    NetTwoGames();
    ~NetTwoGames();                  // every child still running is killed
    NetTwoGames(const NetTwoGames&) = delete;
    NetTwoGames& operator=(const NetTwoGames&) = delete;

    // Starts the peer for the track with this hash (40 hex digits) and waits
    // (up to `seconds`) for its port. Further peer options may be given
    // ("--clients 2" is the default). false with the reason in *why.
    bool start_peer(const std::string& hash_hex, const std::vector<std::string>& options, std::string* why,
                    int seconds = 30);
    // Starts game process number games.size(); its index, or -1.
    int start_game(const NetGameSpec& spec);

    // Paths and texts of one game process.
    std::string home(int game) const;     // its XDG_DATA_HOME
    std::string game_log(int game) const; // home/Skarvo/lastlog.txt
    std::string game_stderr(int game) const;
    std::string peer_log() const;         // the peer's event lines
    // Everything worth printing when a test fails: every log, each under a heading.
    std::string report() const;

    // Polls (every 50 ms, up to `seconds`) until the text is in the log; also
    // false as soon as the process ended.
    bool wait_for_game_log(int game, const std::string& text, int seconds);
    bool wait_for_peer_log(const std::string& text, int seconds);

    // Asks a game to quit (SIGTERM, as the window's close does) and waits up
    // to `seconds` for it; then kills it. Its exit code, or -1 when it had to
    // be killed (or had ended already).
    int stop_game(int game, int seconds = 60);
    void stop_all();

private:
    std::string data_dir() const;
};
