/*
 * Reads the memory size from sysinfo and starts a child through posix_spawnp; the functions share
 * no state, and 0 stands for failure in each.
 */
#include "platform/vorn_system_info.h"

#include <cerrno>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>

extern char** environ;

uint64_t vorn_physical_memory() {
    struct sysinfo si;
    if (sysinfo(&si) != 0) return 0;
    // totalram counts units of mem_unit bytes, so 1000000 units of 4096 give 4096000000.
    return uint64_t(si.totalram) * uint64_t(si.mem_unit ? si.mem_unit : 1);
}

int vorn_set_working_set(uint64_t min_bytes, uint64_t max_bytes, const char** why) {
    (void)min_bytes;
    (void)max_bytes;
    // RLIMIT_RSS has been ignored since Linux 2.6, and locking memory is no working set.
    if (why) *why = "Linux keeps no working-set range for a process";
    return 0;
}

int vorn_spawn(const char* program, const char* arg, int wait) {
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(arg), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return 0;
    if (!wait) return 1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}
