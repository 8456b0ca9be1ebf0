/*
 * Starts child processes with posix_spawn and collects their exit codes by polling. child_wait is
 * the only place that reaps: child_running and child_end both go through it, so whichever call
 * first sees the end stores the code in g_reaped for the others.
 */
#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Exit codes of children reaped while polling, so that a later wait still learns them.
std::map<pid_t, int> g_reaped;

// waitpid is called without WUNTRACED, so a status that is no exit means a signal: SIGTERM (15)
// gives 143.
int code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The comparison includes the '=', so PATH=x does not match PATHS=y.
bool same_name(const std::string& a, const std::string& b) {
    return a.compare(0, a.find('=') + 1, b, 0, b.find('=') + 1) == 0;
}

}  // namespace

pid_t child_spawn(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extra_env, const std::string& out_path, const std::string& err_path) {
    std::vector<std::string> env = extra_env;
    for (char** e = environ; *e; e++) {
        bool given = false;
        for (const std::string& x : extra_env) given = given || same_name(*e, x);
        if (!given) env.push_back(*e);
    }
    // envp and argv point into the strings of env and argv_s, which must stay unchanged until
    // posix_spawn returns.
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
    if (!out_path.empty()) posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err_path.empty()) posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so program has to be a path.
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int child_wait(pid_t pid, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds < 0 ? 1e9 : seconds);
    for (;;) {
        if (auto r = g_reaped.find(pid); r != g_reaped.end()) return r->second;
        int status = 0;
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return g_reaped[pid] = code_of(status);
        if (got < 0) return -1;
        // The deadline is checked after the poll, so a limit of 0 still polls once; child_running
        // relies on that.
        if (std::chrono::steady_clock::now() >= until) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool child_running(pid_t pid) { return pid > 0 && child_wait(pid, 0) == -2; }

int child_end(pid_t pid, double seconds) {
    if (pid <= 0) return -1;
    // A child that has already ended is reaped by this check and gets no signal.
    if (child_running(pid)) kill(pid, SIGTERM);
    int code = child_wait(pid, seconds);
    if (code == -2) {
        kill(pid, SIGKILL);
        // Reaps the killed child. Its 137 goes into g_reaped, so a later child_wait returns that
        // although this call returns -1.
        child_wait(pid, 10);
        code = -1;
    }
    return code;
}
