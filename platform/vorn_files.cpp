#include "platform/vorn_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

void walk_dir(Walk& w, const std::string& dir, int depth) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::string base = dir;
    while (!base.empty() && base.back() == '/') base.pop_back();
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string path = base + "/" + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth + 1 < kMaxDepth && w.seen.insert({st.st_dev, st.st_ino}).second)
                walk_dir(w, path, depth + 1);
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
    Walk w{visit, ctx, {}};
    w.seen.insert({st.st_dev, st.st_ino});
    walk_dir(w, dir, 0);
    return 1;
}

int vorn_rename_noreplace(const char* from, const char* to) {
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

int vorn_rename_replace(const char* from, const char* to) { return rename(from, to) == 0 ? 1 : 0; }

int vorn_remove_file(const char* path) { return unlink(path) == 0 ? 1 : 0; }

int vorn_file_sync(FILE* f) {
    if (std::fflush(f) != 0) return 0;
    return fsync(fileno(f)) == 0 ? 1 : 0;
}
