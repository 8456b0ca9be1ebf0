#pragma once
// The file index: every loose file of the data directories and every member of
// their ".saf" archives, with its precedence (lower priority wins): loose
// files of the home directory, loose files of the data directory, then the
// archives in the byte order of their names.
#include <cstdint>

struct FileIndexEntry {
    const char* path;   // file on disk holding the data: the loose file or the archive
    const char* name;   // relative to its data directory, '/' separators
    int32_t offset;     // of the data inside path
    int32_t size;
    int32_t priority;   // data directory number for a loose file, archive number for a member
};

// Builds the index and the names list on the first call; later calls return 1
// at once (also after a failed build). 0 when the names list could not be built.
int vfs_build_index();
// The distinct names of the index in byte order, NULL-terminated (builds the index first).
const char* const* vfs_list_names();
// The entries, in (priority, name) order.
const FileIndexEntry* vfs_index_entries(int32_t* count);
// The first entry, in precedence order, whose name equals name ignoring ASCII
// case (compressed = 0) or equals name + ".gz" ignoring case (compressed = 1).
const FileIndexEntry* vfs_index_find(const char* name, bool* compressed);

// Comparators for vfs_heapsort. Ties fall to the offset, so of two members of
// one archive with the same name the first in its directory wins.
int vfs_cmp_name_prio(const void* a, const void* b);
int vfs_cmp_prio_name(const void* a, const void* b);

// Frees the index so the next use builds it again (tests only).
void vfs_index_reset_for_tests();
// Both resets: the directory list and the index (tests only).
void vfs_reset_for_tests();
