/*
 * Vets archive members and joins them into one string; saf_write never calls the check, so callers
 * must run saf_member_problem first.
 */
#include "tools/saf_writer.h"

#include "engine/path.h"

#include <algorithm>

std::string saf_member_problem(const std::string& name, size_t size) {
    // The length comparison catches an embedded NUL, which would hide the rest of the name from
    // the path check.
    if (!path_name_is_safe(name.c_str()) || name.size() != std::string(name.c_str()).size())
        return "not a name inside the data directory";
    if (name.find('\n') != std::string::npos) return "a line feed in the name";
    if (name.find("//") != std::string::npos) return "an empty folder name";
    if (size >= 2147483647u) return "too large for an archive";
    // Digits, space, name, line feed: size 100 leaves 1018 bytes for the name.
    if (std::to_string(size).size() + 1 + name.size() + 1 > 1023) return "directory line too long";
    return std::string();
}

std::string saf_write(std::vector<DataFile> members) {
    std::sort(members.begin(), members.end(), [](const DataFile& a, const DataFile& b) { return a.name < b.name; });
    std::string out;
    for (const DataFile& m : members) out += std::to_string(m.bytes.size()) + " " + m.name + "\n";
    out += "-\n";
    for (const DataFile& m : members) out += m.bytes;
    return out;
}
