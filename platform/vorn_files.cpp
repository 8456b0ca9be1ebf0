#include "platform/vorn_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

int g_fault_nth = 0;
int g_fault_exit = 0;
int g_fault_calls = 0;

// The fault of vorn_files_fault_for_tests, when this call is the one.
bool fault_here() {
    g_fault_calls++;
    if (g_fault_nth == 0 || g_fault_calls != g_fault_nth) return false;
    if (g_fault_exit) _exit(0);
    errno = EIO;
    return true;
}

// fopen's mode as open flags; false for a mode fopen would refuse.
bool mode_flags(const char* mode, int* flags) {
    int f;
    switch (mode[0]) {
        case 'r': f = 0; break;
        case 'w': f = O_CREAT | O_TRUNC; break;
        case 'a': f = O_CREAT | O_APPEND; break;
        default: return false;
    }
    bool plus = false, excl = false;
    for (const char* p = mode + 1; *p && *p != ','; p++) {
        if (*p == '+') plus = true;
        if (*p == 'x') excl = true;
    }
    f |= plus ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (excl && mode[0] != 'r') f |= O_EXCL;
    *flags = f | O_CLOEXEC | O_NOCTTY;
    return true;
}

// fdopen's copy of the mode: the open already did what 'x' and ",ccs=" would.
std::string stream_mode(const char* mode) {
    std::string m;
    for (const char* p = mode; *p && *p != ','; p++)
        if (*p != 'x' && *p != 'e') m += *p;
    return m;
}

FILE* open_without_blocking(const char* path, const char* mode, bool regular_only, int* special) {
    if (special) *special = 0;
    int flags;
    if (!path || !mode || !mode_flags(mode, &flags)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open(path, flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        // A FIFO opened for writing without a reader: nothing would ever read it.
        if (errno == ENXIO && special) *special = 1;
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return nullptr;
    }
    bool dir = S_ISDIR(st.st_mode);
    if (dir || (regular_only && !S_ISREG(st.st_mode))) {
        close(fd);
        if (special && !dir) *special = 1;
        errno = dir ? EISDIR : EINVAL;
        return nullptr;
    }
    // The open is done; reading and writing wait as usual (a regular file never waits).
    if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, stream_mode(mode).c_str());
    if (!f) close(fd);
    return f;
}

}  // namespace

std::string vorn_program_path() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return std::string();
    return std::string(buf, size_t(n));
}

int vorn_make_dir(const char* path) {
    if (mkdir(path, 0777) == 0) return 1;
    struct stat st;
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

VornPathKind vorn_path_kind(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return VORN_PATH_MISSING;
    if (S_ISREG(st.st_mode)) return VORN_PATH_FILE;
    if (S_ISDIR(st.st_mode)) return VORN_PATH_DIR;
    return VORN_PATH_OTHER;
}

namespace {

constexpr int kMaxDepth = 64;

struct Walk {
    void (*visit)(void*, const char*, int64_t);
    void* ctx;
    std::set<std::pair<dev_t, ino_t>> seen;
};

// Entries are looked at relative to their folder's descriptor: no path is
// walked from the root again for each of them.
void walk_dir(Walk& w, int dir_fd, const std::string& dir, int depth) {
    DIR* d = fdopendir(dir_fd);
    if (!d) {
        close(dir_fd);
        return;
    }
    std::string base = dir;
    while (!base.empty() && base.back() == '/') base.pop_back();
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;
        std::string path = base + "/" + e->d_name;
        if (S_ISDIR(st.st_mode)) {
            if (depth + 1 < kMaxDepth && w.seen.insert({st.st_dev, st.st_ino}).second) {
                int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd >= 0) walk_dir(w, fd, path, depth + 1);
            }
        } else if (S_ISREG(st.st_mode)) {
            // Only regular files: opening a FIFO or a device for reading could block for ever.
            w.visit(w.ctx, path.c_str(), int64_t(st.st_size));
        }
    }
    closedir(d);
}

}  // namespace

int vorn_walk_files(const char* dir, void (*visit)(void* ctx, const char* path, int64_t size), void* ctx) {
    struct stat st;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    Walk w{visit, ctx, {}};
    w.seen.insert({st.st_dev, st.st_ino});
    walk_dir(w, fd, dir, 0);
    return 1;
}

FILE* vorn_fopen_regular(const char* path, const char* mode, int* special) {
    return open_without_blocking(path, mode, true, special);
}

FILE* vorn_fopen_nonblocking(const char* path, const char* mode) {
    return open_without_blocking(path, mode, false, nullptr);
}

int vorn_rename_noreplace(const char* from, const char* to) {
    if (fault_here()) return 0;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 1;
    if (errno != EINVAL && errno != ENOSYS) return 0;
    // File systems without the no-replace flag: a hard link fails on an existing target too.
    if (link(from, to) == 0) {
        unlink(from);
        return 1;
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return 0;
    // No hard links either (FAT and the like): check, then rename.
    struct stat st;
    if (lstat(to, &st) == 0) return 0;
    return rename(from, to) == 0 ? 1 : 0;
}

int vorn_rename_replace(const char* from, const char* to) {
    if (fault_here()) return 0;
    return rename(from, to) == 0 ? 1 : 0;
}

int vorn_remove_file(const char* path) {
    if (fault_here()) return 0;
    return unlink(path) == 0 ? 1 : 0;
}

int vorn_file_sync(FILE* f) {
    if (std::fflush(f) != 0) return 0;
    if (fault_here()) return 0;
    return fsync(fileno(f)) == 0 ? 1 : 0;
}

int vorn_dir_sync(const char* dir) {
    if (fault_here()) return 0;
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    // Some file systems cannot sync a directory (EINVAL); their renames are as durable as they get.
    int ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok ? 1 : 0;
}

int vorn_files_fault_for_tests(int nth, int exit_instead) {
    int calls = g_fault_calls;
    g_fault_nth = nth;
    g_fault_exit = exit_instead;
    g_fault_calls = 0;
    return calls;
}
