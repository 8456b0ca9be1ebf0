// Interned texts, alias names and the loose name comparison.
#include "platform/vorn_keys.h"

#include "platform/vorn_log.h"

#include <cctype>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

// Sorted store of texts; set nodes never move, so handed-out pointers stay valid.
std::set<std::string>& interned() {
    // Built on first use, so a call made during another file's static initialisation still finds
    // it ready.
    static std::set<std::string> store;
    return store;
}

struct Alias {
    const char* alias;
    const char* name;
};
// Newest first, as the toolkit has always searched them.
std::vector<Alias>& aliases() {
    static std::vector<Alias> list;
    return list;
}

const Alias* find_alias(const char* alias) {
    // The match is exact, unlike vorn_name_compare. vorn_alias_add refuses a second entry for an
    // alias, so at most one can match.
    for (auto it = aliases().rbegin(); it != aliases().rend(); ++it)
        if (std::strcmp(it->alias, alias) == 0) return &*it;
    return nullptr;
}

int fold(unsigned char c) {
    // White space and underscore fold to one character, so "Page_Up" compares equal to "page up".
    if (std::isspace(c) || c == '_') return ' ';
    return std::tolower(c);
}

}  // namespace

const char* vorn_intern(const char* text) {
    if (!text) return nullptr;
    try {
        // For a text already stored, emplace returns the existing node, so equal texts give the
        // same pointer.
        return interned().emplace(text).first->c_str();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int vorn_name_compare(const char* a, const char* b) {
    for (;; a++, b++) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        // The end is tested before folding, so a prefix sorts first: "ab" against "abc" gives 0 -
        // 99.
        if (!ca || !cb) return int(ca) - int(cb);
        int d = fold(ca) - fold(cb);
        if (d) return d;
    }
}

int vorn_alias_add(const char* alias, const char* name) {
    if (!alias || !name) return 0;
    // The first alias stays. Repeating the same pair also returns 0, but without a log line.
    if (const Alias* old = find_alias(alias)) {
        if (std::strcmp(old->name, name) != 0) vorn_log("Second alias for '%s' ('%s') ignored\n", alias, name);
        return 0;
    }
    // The table keeps interned pointers, so the caller's buffers may go away afterwards.
    const char* a = vorn_intern(alias);
    const char* n = vorn_intern(name);
    if (!a || !n) {
        vorn_log("Can't alias %s to %s -- out of memory\n", alias, name);
        return 0;
    }
    try {
        aliases().push_back({a, n});
    } catch (const std::bad_alloc&) {
        vorn_log("Can't alias %s to %s -- out of memory\n", alias, name);
        return 0;
    }
    return 1;
}

const char* vorn_alias_resolve(const char* name) {
    if (!name) return nullptr;
    const Alias* a = find_alias(name);
    // One step only: with a to b and b to c, "a" gives "b". An unknown name comes back as the
    // caller's own pointer.
    return a ? a->name : name;
}

void vorn_aliases_reset_for_tests() { aliases().clear(); }
