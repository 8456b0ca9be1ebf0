#pragma once
// The directory of a ".saf" archive: lines "<size> <name>\n" (each at most
// 1023 bytes with its line feed), the end line "-\n", then the members' data
// back to back in directory order.
#include "engine/vfs.h"

#include <cstdint>
#include <string>
#include <vector>

struct SafMember {
    std::string name;   // runs of '/' collapsed to one
    int32_t offset;     // from the start of the archive
    int32_t size;
};

// Reads the directory from the start of f, an archive of file_size bytes.
// Members whose names would leave the data directory (empty, a leading '/',
// a ".." component) are left out and named in refused. Returns 1, or 0 with
// why set when the archive is damaged (a line without line feed, no end line,
// a line that is neither an entry nor the end, a negative size, member data
// past the end of the file); the archive is then dropped whole.
int saf_read_directory(VfsFile* f, int64_t file_size, std::vector<SafMember>* members,
                       std::vector<std::string>* refused, const char** why);
