/*
 * Runs an online race as real processes: one peer and several games that connect to it, all
 * working in one temporary folder. start_peer() has to succeed before start_game(), because the
 * port it reads goes onto each game's command line. The waiting methods learn what happens by
 * reading the log files again and again. A game's index names both its entry in games and its
 * folder.
 */
#include "support/net_two_games.h"

#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Ends a child (SIGTERM, then SIGKILL after `seconds`) and forgets its id.
int end_child(pid_t* pid, double seconds) {
    // The id becomes -1 whatever the outcome, so the destructor can't signal a number the system
    // may since have given to another process.
    int code = child_end(*pid, seconds);
    *pid = -1;
    return code;
}

}  // namespace

NetTwoGames::NetTwoGames() {
    fs::create_directories(data_dir());
    // A missing source makes the copy throw. No child runs yet at that point, and dir still
    // removes its folder.
    fs::copy(std::string(SKARVO_GAME_DIR) + "/zzzz.saf", data_dir() + "zzzz.saf");
    fs::copy(std::string(SKARVO_GAME_DIR) + "/rabbithill", data_dir() + "rabbithill", fs::copy_options::recursive);
}

// This body runs before dir is destroyed, so the children are killed and waited for before their
// folder is removed.
NetTwoGames::~NetTwoGames() {
    for (pid_t& g : games)
        if (g > 0) {
            kill(g, SIGKILL);
            child_wait(g, 10);
            g = -1;
        }
    if (peer_pid > 0) {
        kill(peer_pid, SIGKILL);
        child_wait(peer_pid, 10);
    }
}

std::string NetTwoGames::data_dir() const { return dir.path() + "data/"; }
std::string NetTwoGames::home(int game) const { return dir.path() + "game" + std::to_string(game) + "/home"; }
std::string NetTwoGames::game_log(int game) const { return read_file(home(game) + "/Skarvo/lastlog.txt"); }
std::string NetTwoGames::game_stderr(int game) const {
    return dir.read("game" + std::to_string(game) + "/stderr.txt");
}
std::string NetTwoGames::peer_log() const { return dir.read("peer.log"); }

// Can be called at any moment, since a log that doesn't exist yet reads as empty text.
std::string NetTwoGames::report() const {
    std::string r = "--- peer ---\n" + peer_log();
    for (size_t g = 0; g < games.size(); g++) {
        r += "--- game " + std::to_string(g) + " log ---\n" + game_log(int(g));
        r += "--- game " + std::to_string(g) + " stderr ---\n" + game_stderr(int(g));
    }
    return r;
}

bool NetTwoGames::start_peer(const std::string& hash_hex, const std::vector<std::string>& options, std::string* why,
                             int seconds) {
    // The default comes first because the peer takes the last value given: a later "--clients 3"
    // in options wins.
    std::vector<std::string> args = {"--hash", hash_hex, "--clients", "2"};
    args.insert(args.end(), options.begin(), options.end());
    peer_pid = child_spawn(SKARVO_TEST_PEER, args, {}, dir.path() + "peer.out", dir.path() + "peer.log");
    if (peer_pid <= 0) {
        *why = std::string("can't start ") + SKARVO_TEST_PEER;
        return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::string out = dir.read("peer.out");
        // Waits for the newline as well, since a half-written "port 41" of "port 41234" would pass
        // for a port.
        if (out.rfind("port ", 0) == 0 && out.find('\n') != std::string::npos) {
            port = std::atoi(out.c_str() + 5);
            return port > 0;
        }
        // A peer that has ended will print no port, so there is no point in waiting out the time.
        if (!child_running(peer_pid)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *why = "the peer gave no port: " + peer_log();
    return false;
}

int NetTwoGames::start_game(const NetGameSpec& spec) {
    int index = int(games.size());
    std::string own = "game" + std::to_string(index) + "/";
    fs::create_directories(home(index) + "/Skarvo");
    if (!spec.config.empty()) dir.write(own + "home/Skarvo/config", spec.config);
    std::vector<std::string> env = {"QV_HOME=" + data_dir(), "XDG_DATA_HOME=" + home(index), "CI=true",
                                    "SDL_VIDEODRIVER=offscreen"};
    env.push_back("SKARVO_TEST_INPUT=" + (spec.script.empty() ? std::string() : dir.write(own + "input.txt", spec.script)));
    env.insert(env.end(), spec.env.begin(), spec.env.end());
    std::vector<std::string> args = {"--nosound", "--connect", "127.0.0.1:" + std::to_string(port)};
    args.insert(args.end(), spec.args.begin(), spec.args.end());
    std::string program = std::string(SKARVO_GAME_DIR) + "/skarvo";
    pid_t pid = child_spawn(program, args, env, dir.path() + own + "stdout.txt", dir.path() + own + "stderr.txt");
    // Stored even when the start failed, so indexes and folders stay in step: if game 0 fails, the
    // next one is game 1 in game1/.
    games.push_back(pid);
    return pid > 0 ? index : -1;
}

bool NetTwoGames::wait_for_game_log(int game, const std::string& text, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // The log is read before the clock is checked, so even a wait of 0 seconds looks once. An
        // unreadable log counts as text not there yet.
        if (game_log(game).find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= until || !child_running(games.at(size_t(game)))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool NetTwoGames::wait_for_peer_log(const std::string& text, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (peer_log().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= until || !child_running(peer_pid)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int NetTwoGames::stop_game(int game, int seconds) { return end_child(&games.at(size_t(game)), seconds); }

void NetTwoGames::stop_all() {
    // All games are asked first and waited for afterwards, so they close side by side: two that
    // need 5 seconds each take about 5, not 10. The peer ends last and can still answer them while
    // they leave.
    for (pid_t& g : games)
        if (g > 0) kill(g, SIGTERM);
    for (size_t g = 0; g < games.size(); g++) stop_game(int(g));
    end_child(&peer_pid, 10);
}
