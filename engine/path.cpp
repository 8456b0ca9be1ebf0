/*
 * Builds a short ordered list of data directories from the environment or the program's location,
 * and offers helpers that join, check, create and open paths. The directory getters fill the list
 * through build_dirs on first use and afterwards read the cached globals, so a later change of the
 * environment shows only after the reset. The strings in the list stay owned here.
 */
#include "engine/path.h"

#include "engine/util_alloc.h"
#include "platform/vorn_files.h"
#include "platform/vorn_log.h"
#include "platform/vorn_system_info.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

char* g_dirs[3] = {};
int g_dir_count = 0;
bool g_dirs_built = false;
bool g_has_home = false;
const char* g_opener = "xdg-open";
int g_opener_wait = 0;

// The XDG base-directory rules: a set, absolute XDG_DATA_HOME, else ~/.local/share.
std::string home_base() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return std::string();
}

// Home goes in first, so g_has_home also means that entry 0 is the home directory. Without a
// usable base the data directory takes entry 0 instead.
void build_dirs() {
    g_dirs_built = true;
    std::string base = home_base();
    if (!base.empty()) {
        // path_join collapses a doubled slash, so the bases "/x" and "/x/" both give "/x/Skarvo/".
        char* home = path_join(base.c_str(), "/Skarvo/");
        if (home) {
            g_dirs[g_dir_count++] = home;
            g_has_home = true;
        }
    }
    const char* qv = std::getenv("QV_HOME");
    char* data = nullptr;
    if (qv) {
        data = path_join(qv, "/");
    } else {
        std::string exe = vorn_program_path();
        size_t slash = exe.rfind('/');
        // "/opt/game/run" gives "/opt/game/"; a program path without a slash adds no data
        // directory.
        if (slash != std::string::npos) data = path_join(exe.substr(0, slash).c_str(), "/");
    }
    if (data) g_dirs[g_dir_count++] = data;
    g_dirs[g_dir_count] = nullptr;
}

}  // namespace

char* path_join(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    size_t na = std::strlen(a), nb = std::strlen(b);
    // Dropping slashes only shortens the text, so the two lengths plus the NUL are enough.
    char* out = static_cast<char*>(std::malloc(na + nb + 1));
    if (!out) return nullptr;
    size_t n = 0;
    for (const char* s : {a, b}) {
        for (; *s; s++) {
            char c = *s == '\\' ? '/' : *s;
            // Looks at the output, not the input, so a run that crosses from a into b collapses
            // too.
            if (c == '/' && n > 0 && out[n - 1] == '/') continue;
            out[n++] = c;
        }
    }
    out[n] = 0;
    return out;
}

const char* path_data_dir(int i) {
    if (!g_dirs_built) build_dirs();
    if (i < 0 || i >= g_dir_count) return nullptr;
    return g_dirs[i];
}

int path_data_dir_count() {
    if (!g_dirs_built) build_dirs();
    return g_dir_count;
}

int path_has_home() {
    if (!g_dirs_built) build_dirs();
    return g_has_home ? 1 : 0;
}

int path_name_is_safe(const char* name) {
    if (!name || !name[0] || name[0] == '/') return 0;
    const char* part = name;
    for (;;) {
        const char* end = std::strchr(part, '/');
        size_t len = end ? size_t(end - part) : std::strlen(part);
        // Only a component that is exactly ".." is refused; "a..b" and "..." pass.
        if (len == 2 && part[0] == '.' && part[1] == '.') return 0;
        if (!end) return 1;
        part = end + 1;
    }
}

void path_make_dirs(const char* path) {
    std::string prefix;
    for (const char* p = path; *p; p++) {
        // A run of '/' counts as one separator; the root needs no making.
        if (*p == '/' && !prefix.empty() && prefix.back() != '/') vorn_make_dir(prefix.c_str());
        // Appended after the test, so "a/b/c" makes "a" and "a/b" but not "a/b/c"; the last
        // component needs a slash after it.
        prefix += *p;
    }
}

int path_open_home_folder() {
    const char* home = path_has_home() ? path_data_dir(0) : nullptr;
    if (!home) return 0;
    size_t len = std::strlen(home);
    if (len < 1024) path_make_dirs(home);
    std::string folder(home, len);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (vorn_spawn(g_opener, folder.c_str(), g_opener_wait)) return 1;
    vorn_log("Can't start %s for the home folder\n", g_opener);
    return 0;
}

void path_reset_for_tests() {
    // Pointers handed out earlier by path_data_dir become invalid here.
    for (int i = 0; i < g_dir_count; i++) std::free(g_dirs[i]);
    g_dirs[0] = g_dirs[1] = g_dirs[2] = nullptr;
    g_dir_count = 0;
    g_dirs_built = false;
    g_has_home = false;
}

void path_set_folder_opener_for_tests(const char* program, int wait) {
    g_opener = program ? program : "xdg-open";
    g_opener_wait = wait;
}
