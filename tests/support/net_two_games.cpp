#include "support/net_two_games.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Spawns a program with its standard output and error into files; -1 on failure.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            const std::string& out_path, const std::string& err_path) {
    std::vector<std::string> env = extra_env;
    auto given = [&](const std::string& v) {
        for (const std::string& e : extra_env)
            if (v.compare(0, v.find('=') + 1, e, 0, e.find('=') + 1) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; e++)
        if (!given(*e)) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_s = {program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Exit codes of children reaped while polling, so that a later wait still learns them.
std::map<pid_t, int> g_reaped;

int code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Waits up to `seconds` for the child; its exit code (128 + signal), or -2
// while it still runs.
int wait_child(pid_t pid, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (auto r = g_reaped.find(pid); r != g_reaped.end()) return r->second;
        int status = 0;
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return g_reaped[pid] = code_of(status);
        if (got < 0) return -1;
        if (std::chrono::steady_clock::now() >= until) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool running(pid_t pid) { return pid > 0 && wait_child(pid, 0) == -2; }

// Ends a child: SIGTERM, then SIGKILL after `seconds`; the exit code or -1.
int end_child(pid_t* pid, double seconds) {
    if (*pid <= 0) return -1;
    if (running(*pid)) kill(*pid, SIGTERM);
    int code = wait_child(*pid, seconds);
    if (code == -2) {
        kill(*pid, SIGKILL);
        wait_child(*pid, 10);
        code = -1;
    }
    *pid = -1;
    return code;
}

}  // namespace

NetTwoGames::NetTwoGames() {
    fs::create_directories(data_dir());
    fs::copy(std::string(SKARVO_GAME_DIR) + "/zzzz.saf", data_dir() + "zzzz.saf");
    fs::copy(std::string(SKARVO_GAME_DIR) + "/rabbithill", data_dir() + "rabbithill", fs::copy_options::recursive);
}

NetTwoGames::~NetTwoGames() {
    for (pid_t& g : games)
        if (g > 0) {
            kill(g, SIGKILL);
            wait_child(g, 10);
            g = -1;
        }
    if (peer_pid > 0) {
        kill(peer_pid, SIGKILL);
        wait_child(peer_pid, 10);
    }
}

std::string NetTwoGames::data_dir() const { return dir.path() + "data/"; }
std::string NetTwoGames::home(int game) const { return dir.path() + "game" + std::to_string(game) + "/home"; }
std::string NetTwoGames::game_log(int game) const { return read_file(home(game) + "/Skarvo/lastlog.txt"); }
std::string NetTwoGames::game_stderr(int game) const {
    return dir.read("game" + std::to_string(game) + "/stderr.txt");
}
std::string NetTwoGames::peer_log() const { return dir.read("peer.log"); }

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
    std::vector<std::string> args = {"--hash", hash_hex, "--clients", "2"};
    args.insert(args.end(), options.begin(), options.end());
    peer_pid = spawn(SKARVO_TEST_PEER, args, {}, dir.path() + "peer.out", dir.path() + "peer.log");
    if (peer_pid <= 0) {
        *why = std::string("can't start ") + SKARVO_TEST_PEER;
        return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::string out = dir.read("peer.out");
        if (out.rfind("port ", 0) == 0 && out.find('\n') != std::string::npos) {
            port = std::atoi(out.c_str() + 5);
            return port > 0;
        }
        if (!running(peer_pid)) break;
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
    pid_t pid = spawn(program, args, env, dir.path() + own + "stdout.txt", dir.path() + own + "stderr.txt");
    games.push_back(pid);
    return pid > 0 ? index : -1;
}

bool NetTwoGames::wait_for_game_log(int game, const std::string& text, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (game_log(game).find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= until || !running(games.at(size_t(game)))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool NetTwoGames::wait_for_peer_log(const std::string& text, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (peer_log().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= until || !running(peer_pid)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int NetTwoGames::stop_game(int game, int seconds) { return end_child(&games.at(size_t(game)), seconds); }

void NetTwoGames::stop_all() {
    for (pid_t& g : games)
        if (g > 0) kill(g, SIGTERM);
    for (size_t g = 0; g < games.size(); g++) stop_game(int(g));
    end_child(&peer_pid, 10);
}
