#pragma once
// Programs a test runs as processes of their own: started with further
// environment variables, standard input from /dev/null and standard output
// and error into files; waited for with a time limit.
#include <string>
#include <sys/types.h>
#include <vector>

// Starts the program with the arguments (without argv[0]); each "NAME=value"
// of env replaces the variable of that name in this process's environment.
// An empty out or err path leaves that stream as it is. The process id, or -1.
pid_t child_spawn(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& out_path, const std::string& err_path);
// Waits up to `seconds` (negative: for good) for the child: its exit code
// (128 + the signal when a signal ended it), -2 while it still runs, -1 when
// it is no child of this process. A child found ended keeps its code for later calls.
int child_wait(pid_t pid, double seconds);
bool child_running(pid_t pid);
// SIGTERM, then SIGKILL after `seconds`: the exit code, or -1 when it had to be killed.
int child_end(pid_t pid, double seconds);
