/*
 * Looks up bracketed settings in the text of an environment variable. Both typed lookups go
 * through option_value, which copies the variable into g_text once and returns a pointer into that
 * copy. A later change to the environment is seen only after the reset.
 */
#include "platform/vorn_options.h"

#include "platform/vorn_log.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool g_read = false;
std::string g_text;

// The text right after "[name:" in the options, or NULL when the item is absent.
const char* option_value(const char* name) {
    if (!g_read) {
        const char* env = std::getenv("VORN_OPTIONS");
        g_text = env ? env : "";
        g_read = true;
    }
    char key[64 + 2];
    // The name is cut at 60 characters, so bracket, name, colon and terminator need at most 63
    // bytes. If an item occurs twice, strstr finds the first.
    std::snprintf(key, sizeof key, "[%.60s:", name);
    const char* hit = std::strstr(g_text.c_str(), key);
    return hit ? hit + std::strlen(key) : nullptr;
}

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

int vorn_option_bool(const char* name, int default_value) {
    const char* v = option_value(name);
    if (!v) return default_value;
    // The closing bracket is part of the match, so "yes]" counts but "yess]" is logged and gives
    // the default.
    if (starts_with(v, "yes]") || starts_with(v, "on]")) return 1;
    if (starts_with(v, "no]") || starts_with(v, "off]")) return 0;
    vorn_log("unrecognized setting for %s\n", name);
    return default_value;
}

int vorn_option_int(const char* name, int default_value) {
    const char* v = option_value(name);
    if (!v) return default_value;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(v, &end, 10);
    // strtol would skip leading blanks; the value must follow the colon directly.
    bool no_digits = end == v || v[0] == ' ' || v[0] == '\t' || v[0] == '\n';
    if (no_digits) {
        vorn_log("unrecognized setting for %s\n", name);
        return default_value;
    }
    // Where long is wider than int, 3000000000 becomes 2147483647 instead of wrapping.
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return int(value);
}

void vorn_options_reset_for_tests() {
    g_read = false;
    g_text.clear();
}
