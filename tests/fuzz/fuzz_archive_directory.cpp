// The directory reader of ".saf" archives: whatever the bytes, it either
// drops the archive with a reason or yields members with safe names whose
// data lies inside the file, and each member reads back exactly.
#include "engine/path.h"
#include "engine/saf_directory.h"
#include "engine/vfs.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VfsFile* f = vfs_open_memory(data, size, 0);
    if (!f) return 0;
    std::vector<SafMember> members;
    std::vector<std::string> refused;
    const char* why = nullptr;
    int ok = saf_read_directory(f, int64_t(size), &members, &refused, &why);
    vfs_fclose(f);
    if (!ok) {
        if (!why || !members.empty()) __builtin_trap();
        return 0;
    }
    for (const SafMember& m : members) {
        if (m.offset < 0 || m.size < 0 || uint64_t(m.offset) + uint64_t(m.size) > size) __builtin_trap();
        if (!path_name_is_safe(m.name.c_str()) || m.name.find("//") != std::string::npos) __builtin_trap();
        VfsFile* member = vfs_open_memory(data + m.offset, size_t(m.size), 0);
        std::vector<uint8_t> back(size_t(m.size) + 1);
        if (vfs_read(member, back.data(), back.size()) != size_t(m.size)) __builtin_trap();
        if (m.size && std::memcmp(back.data(), data + m.offset, size_t(m.size)) != 0) __builtin_trap();
        vfs_fclose(member);
    }
    return 0;
}
