// The texture variants of a graphics slot, from the file index's names.
#include "engine/texture.h"
#include "engine/util_strings.h"
#include "engine/vfs_index.h"
#include "platform/vorn_array.h"

#include <cstring>
#include <string>

namespace {

bool ends_with(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// An array that already has storage only gets its count reset; one with NULL data is set up to
// hold string pointers.
void empty(DynArray* a) {
    if (!a->data) vorn_array_init(a, int32_t(sizeof(const char*)));
    a->count = 0;
}

void append(DynArray* a, const char* s) { vorn_array_append(a, &s); }

}  // namespace

void tex_list_variants(DynArray* paths, DynArray* labels, const char* prefix) {
    if (!paths || !labels) return;
    empty(paths);
    empty(labels);
    // Paths and labels are always appended in pairs, so one index serves both arrays.
    append(paths, nullptr);
    append(labels, util_str_intern("default"));
    if (!prefix) return;
    const size_t prefix_len = std::strlen(prefix);
    const char* const* names = vfs_list_names();
    for (int i = 0; names && names[i]; i++) {
        const std::string name = names[i];
        // The normal and specular maps also end in ".png", so they need their own tests.
        if (!ends_with(name, ".png") || ends_with(name, "_norm.png") || ends_with(name, "_spec.png")) continue;
        const size_t slash = name.rfind('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        // A file part shorter than the prefix compares as different and is skipped.
        if (base.compare(0, prefix_len, prefix) != 0) continue;
        // The 4 is the length of ".png". With prefix "kart_", "karts/kart_red.png" has the file
        // part "kart_red.png" of 12 characters, and 12 - 5 - 4 = 3 leaves "red".
        const std::string label = base.substr(prefix_len, base.size() - prefix_len - 4);
        append(paths, util_str_intern(("@" + name).c_str()));
        append(labels, util_str_intern(label.c_str()));
    }
}
