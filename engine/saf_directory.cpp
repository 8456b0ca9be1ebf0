/*
 * Parses the text directory at the head of an archive and works out where each member's data lies.
 * The first pass collects the entries and counts the directory's bytes up to the end line; only
 * then is the start of the data known, so a second pass assigns the offsets. f must stand at the
 * archive's first byte. On damage members stays untouched, though refused may already have gained
 * names.
 */
#include "engine/saf_directory.h"

#include "engine/path.h"

#include <cstring>

namespace {

constexpr int kMaxLine = 1023;  // bytes, the line feed included
// Offsets and sizes must fit the int32_t fields of SafMember.
constexpr int64_t kMaxOffset = 2147483647;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string collapse_slashes(const char* s) {
    std::string out;
    for (; *s; s++)
        if (*s != '/' || out.empty() || out.back() != '/') out += *s;
    return out;
}

}  // namespace

int saf_read_directory(VfsFile* f, int64_t file_size, std::vector<SafMember>* members,
                       std::vector<std::string>* refused, const char** why) {
    struct Entry {
        std::string name;
        int64_t size;
        bool safe;
    };
    std::vector<Entry> entries;
    int64_t directory_bytes = 0;
    char line[kMaxLine + 1];
    const char* damage = nullptr;
    for (;;) {
        int len = 0;
        bool ended = false;
        while (len < kMaxLine) {
            int c = vfs_getc(f);
            if (c < 0) break;
            if (c == 0) {
                damage = "a zero byte in the directory";
                break;
            }
            line[len++] = char(c);
            if (c == '\n') {
                ended = true;
                break;
            }
        }
        if (damage) break;
        if (!ended) {
            damage = len == kMaxLine ? "a directory line too long" : "the directory ends early";
            break;
        }
        // Counts line feeds and the end line too: "5 a\n-\n" is 4 + 2 bytes, so the first member
        // starts at offset 6.
        directory_bytes += len;
        line[len - 1] = 0;
        if (std::strcmp(line, "-") == 0) break;

        // The size, as strtol reads it in base 10.
        const char* p = line;
        while (is_space(*p)) p++;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') p++;
        if (*p < '0' || *p > '9') {
            damage = "a directory line that is no entry";
            break;
        }
        // The loop stops once size passes the limit, so a long run of digits can't overflow it.
        int64_t size = 0;
        while (*p >= '0' && *p <= '9' && size <= kMaxOffset) size = size * 10 + (*p++ - '0');
        if (*p >= '0' && *p <= '9') size = kMaxOffset + 1;
        if (negative && size != 0) {
            damage = "a negative member size";
            break;
        }
        if (size > kMaxOffset) {
            damage = "a member size past 2 GiB";
            break;
        }
        // Just one blank separates size and name; further blanks belong to the name.
        if (*p != ' ') {
            damage = "no blank after a member size";
            break;
        }
        std::string name = collapse_slashes(p + 1);
        bool safe = path_name_is_safe(name.c_str()) != 0;
        entries.push_back({std::move(name), size, safe});
    }
    if (damage) {
        if (why) *why = damage;
        return 0;
    }

    int64_t offset = directory_bytes;
    std::vector<SafMember> out;
    for (Entry& e : entries) {
        if (offset + e.size > file_size || offset + e.size > kMaxOffset) {
            if (why) *why = "member data past the end of the file";
            return 0;
        }
        if (e.safe)
            out.push_back({std::move(e.name), int32_t(offset), int32_t(e.size)});
        else if (refused)
            refused->push_back(std::move(e.name));
        // A refused member's data still takes up room in the archive, so the offset moves past it
        // as well.
        offset += e.size;
    }
    if (members) members->insert(members->end(), out.begin(), out.end());
    return 1;
}
