/*
 * Builds, once, a table of the loose files under the data directories and the members of their
 * .saf archives, and answers name look-ups from it. vfs_build_index walks the directories, appends
 * archive members, derives the list of distinct names, then leaves the table in precedence order,
 * where a lower priority number wins. The look-up list holds positions in that table, so it is
 * made last and would go stale if the table were sorted again. The public readers build the index
 * first if needed.
 */
#include "engine/vfs_index.h"

#include "engine/path.h"
#include "engine/saf_directory.h"
#include "engine/util_sort.h"
#include "engine/vfs_file.h"
#include "platform/vorn_array.h"
#include "platform/vorn_files.h"
#include "platform/vorn_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

DynArray g_index = {};
const char** g_names = nullptr;
// The entries in (name ignoring ASCII case, priority, name, offset) order, for
// look-ups by binary search; index numbers into g_index.
std::vector<int32_t> g_by_folded_name;
std::vector<char*> g_owned;  // every string the index holds
bool g_built = false;

struct WalkCtx {
    int32_t priority;
    size_t dir_len;
};

// Returns NULL when memory runs out, and the callers then leave that entry out. Otherwise g_owned
// holds the copy, so entries never free their strings.
char* keep_copy(const char* s) {
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, s, n);
    if (copy) g_owned.push_back(copy);
    return copy;
}

void add_loose(void* ctx, const char* path, int64_t size) {
    WalkCtx* w = static_cast<WalkCtx*>(ctx);
    char* p = keep_copy(path);
    if (!p || std::strlen(p) <= w->dir_len) return;
    // name points into the path just past the directory, so both share one allocation. Sizes are
    // capped at 2147483647 to fit the 32-bit field.
    FileIndexEntry e{p, p + w->dir_len, 0, int32_t(size < 2147483647 ? size : 2147483647), w->priority};
    vorn_array_append(&g_index, &e);
}

bool ends_with_saf(const char* name) {
    size_t n = std::strlen(name);
    return n > 4 && std::strcmp(name + n - 4, ".saf") == 0;
}

void add_archive(const FileIndexEntry& archive, int32_t priority) {
    VfsFile* f = vfs_open_raw(archive.path);
    if (!f) return;
    std::vector<SafMember> members;
    std::vector<std::string> refused;
    const char* why = nullptr;
    int ok = saf_read_directory(f, archive.size, &members, &refused, &why);
    vfs_fclose(f);
    if (!ok) {
        vorn_log("Warning: archive '%.500s' ignored: %s\n", archive.path, why);
        return;
    }
    for (const std::string& name : refused)
        vorn_log("Warning: archive '%.500s': member '%.300s' refused\n", archive.path, name.c_str());
    for (const SafMember& m : members) {
        char* name = keep_copy(m.name.c_str());
        if (!name) continue;
        FileIndexEntry e{archive.path, name, m.offset, m.size, priority};
        vorn_array_append(&g_index, &e);
    }
}

int cmp_int(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

unsigned char fold(char c) {
    unsigned char x = static_cast<unsigned char>(c);
    return x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x - 'A' + 'a') : x;
}

// Byte order of a + a_tail against b, ASCII letters folded to lower case.
int cmp_folded(const char* a, const char* a_tail, const char* b) {
    for (;;) {
        // When a runs out, the comparison goes on in a_tail, once: "Map" with ".gz" equals
        // "map.GZ" without a joined copy being built.
        if (!*a && a_tail) {
            a = a_tail;
            a_tail = nullptr;
            continue;
        }
        unsigned char x = fold(*a), y = fold(*b);
        if (x != y) return int(x) - int(y);
        if (!x) return 0;
        a++;
        b++;
    }
}

const FileIndexEntry* entry(int32_t i) { return vorn_array_items<FileIndexEntry>(&g_index) + i; }

int cmp_folded_entries(const void* a, const void* b) {
    const FileIndexEntry* x = entry(*static_cast<const int32_t*>(a));
    const FileIndexEntry* y = entry(*static_cast<const int32_t*>(b));
    if (int c = cmp_folded(x->name, nullptr, y->name)) return c;
    // Within one folded name the winner comes first, which is what first_named relies on.
    return vfs_cmp_prio_name(x, y);
}

void build_lookup() {
    g_by_folded_name.resize(size_t(g_index.count));
    for (int32_t i = 0; i < g_index.count; i++) g_by_folded_name[size_t(i)] = i;
    vfs_heapsort(g_by_folded_name.data(), g_by_folded_name.size(), sizeof(int32_t), cmp_folded_entries);
}

// The entry that comes first in precedence among those named name + tail
// ignoring case: the first of their run in the look-up order. NULL when none.
const FileIndexEntry* first_named(const char* name, const char* tail) {
    // The value 0 is ignored by the comparison; the search stops at the first entry that does not
    // sort before name + tail.
    auto at = std::lower_bound(g_by_folded_name.begin(), g_by_folded_name.end(), 0,
                               [&](int32_t i, int) { return cmp_folded(name, tail, entry(i)->name) > 0; });
    if (at == g_by_folded_name.end() || cmp_folded(name, tail, entry(*at)->name) != 0) return nullptr;
    return entry(*at);
}

}  // namespace

int vfs_cmp_name_prio(const void* a, const void* b) {
    const FileIndexEntry* x = static_cast<const FileIndexEntry*>(a);
    const FileIndexEntry* y = static_cast<const FileIndexEntry*>(b);
    if (int c = std::strcmp(x->name, y->name)) return c;
    if (int c = cmp_int(x->priority, y->priority)) return c;
    // Heapsort keeps no order among equals, so offset settles two members of the same name in one
    // archive: the lower offset goes first.
    return cmp_int(x->offset, y->offset);
}

int vfs_cmp_prio_name(const void* a, const void* b) {
    const FileIndexEntry* x = static_cast<const FileIndexEntry*>(a);
    const FileIndexEntry* y = static_cast<const FileIndexEntry*>(b);
    if (int c = cmp_int(x->priority, y->priority)) return c;
    if (int c = std::strcmp(x->name, y->name)) return c;
    return cmp_int(x->offset, y->offset);
}

int vfs_build_index() {
    if (g_built) return 1;
    // Set before the work, so a build that fails is not repeated on each open.
    g_built = true;
    if (!vorn_array_init(&g_index, int32_t(sizeof(FileIndexEntry)))) return 0;

    int32_t dirs = path_data_dir_count();
    for (int32_t d = 0; d < dirs; d++) {
        const char* dir = path_data_dir(d);
        WalkCtx ctx{d, std::strlen(dir)};
        vorn_walk_files(dir, add_loose, &ctx);
    }
    // This order is what numbers the archives below by name, whatever order the walk delivered.
    vfs_heapsort(g_index.data, size_t(g_index.count), sizeof(FileIndexEntry), vfs_cmp_name_prio);

    // Archives are numbered in name order after the data directories; members
    // of archives are never searched for archives themselves.
    int32_t loose = g_index.count;
    int32_t archives = 0;
    for (int32_t i = 0; i < loose; i++) {
        // A copy, because add_archive appends to g_index and growth may move the entries.
        FileIndexEntry e = vorn_array_items<FileIndexEntry>(&g_index)[i];
        if (!ends_with_saf(e.name)) continue;
        // With 2 data directories the first archive gets priority 2 and the next 3, so loose files
        // come before archive members. An archive that is ignored still uses up its number.
        add_archive(e, dirs + archives);
        archives++;
    }
    // Members were appended at the end; sorting by name again puts equal names side by side for
    // the duplicate check below.
    vfs_heapsort(g_index.data, size_t(g_index.count), sizeof(FileIndexEntry), vfs_cmp_name_prio);

    const FileIndexEntry* items = vorn_array_items<FileIndexEntry>(&g_index);
    g_names = static_cast<const char**>(std::malloc(sizeof(char*) * (size_t(g_index.count) + 1)));
    int ok = g_names != nullptr;
    if (g_names) {
        int32_t n = 0;
        for (int32_t i = 0; i < g_index.count; i++)
            if (n == 0 || std::strcmp(g_names[n - 1], items[i].name) != 0) g_names[n++] = items[i].name;
        g_names[n] = nullptr;
    }
    // g_names keeps string pointers, not entry pointers, so this reordering does not disturb it.
    vfs_heapsort(g_index.data, size_t(g_index.count), sizeof(FileIndexEntry), vfs_cmp_prio_name);
    build_lookup();
    return ok;
}

const char* const* vfs_list_names() {
    vfs_build_index();
    static const char* const kNone[] = {nullptr};
    return g_names ? g_names : kNone;
}

const FileIndexEntry* vfs_index_entries(int32_t* count) {
    vfs_build_index();
    *count = g_index.count;
    return vorn_array_items<FileIndexEntry>(&g_index);
}

const FileIndexEntry* vfs_index_find(const char* name, bool* compressed) {
    vfs_build_index();
    // Of the plain and the compressed name, the one first in precedence.
    const FileIndexEntry* plain = first_named(name, nullptr);
    const FileIndexEntry* gz = first_named(name, ".gz");
    // A lower priority wins even for the compressed name: x.gz in directory 0 beats x in directory
    // 1. In the same directory x sorts before x.gz and wins.
    if (gz && (!plain || vfs_cmp_prio_name(gz, plain) < 0)) {
        *compressed = true;
        return gz;
    }
    *compressed = false;
    return plain;
}

void vfs_index_reset_for_tests() {
    vorn_array_free(&g_index);
    std::free(g_names);
    g_names = nullptr;
    // Entries and the name list pointed at these strings, so pointers handed out earlier are no
    // longer valid.
    for (char* s : g_owned) std::free(s);
    g_owned.clear();
    g_by_folded_name.clear();
    g_built = false;
}

void vfs_reset_for_tests() {
    vfs_index_reset_for_tests();
    path_reset_for_tests();
}
