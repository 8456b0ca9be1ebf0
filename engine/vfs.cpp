/*
 * Turns a name, path or buffer into one stream record and moves bytes through it. An open picks
 * the source (a disk file, an index entry or memory) and starts decompression if needed. Reads
 * hand out the look-ahead byte first, then take inflated bytes or raw ones limited by length.
 * Writes go directly to the FILE. A replace stream differs only in holding replace_temp, which the
 * closing functions test to decide what becomes of the temporary.
 */
#include "engine/vfs.h"

#include "engine/path.h"
#include "engine/util_alloc.h"
#include "engine/vfs_file.h"
#include "engine/vfs_index.h"
#include "platform/vorn_files.h"
#include "platform/vorn_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxDataPath = 511;   // a data directory plus an "@" name
constexpr size_t kMaxMadePath = 1024;  // longest path whose folders a write creates

VfsFile* new_record() {
    VfsFile* f = static_cast<VfsFile*>(util_xmalloc(sizeof(VfsFile)));
    std::memset(f, 0, sizeof *f);
    f->length = kVfsPlainLength;
    // Zero would mean a waiting NUL byte, so an empty look-ahead has to be -1.
    f->pushback = -1;
    return f;
}

// A caller that has already closed file must clear the pointer first, or it would be closed twice.
// The bytes of a memory stream belong to the caller and are left alone.
void free_record(VfsFile* f) {
    vfs_gzip_end(f);
    if (f->file) std::fclose(f->file);
    std::free(f->replace_temp);
    std::free(f->replace_target);
    std::free(f);
}

bool is_writing_mode(const char* mode) { return !std::strchr(mode, 'r') || std::strchr(mode, '+'); }

// fopen of a path on disk. Data and home files (regular_only) must be regular
// files: a FIFO or a device is refused without blocking on it, and the log
// says so. Paths the user names may be special files but never block the open.
// Directories never open: the system would hand out a stream that only fails.
FILE* open_path(const char* path, const char* mode, bool regular_only) {
    if (!regular_only) return vorn_fopen_nonblocking(path, mode);
    int special = 0;
    FILE* fp = vorn_fopen_regular(path, mode, &special);
    if (!fp && special) vorn_log("Refusing '%.500s': not a regular file\n", path);
    return fp;
}

// Opens a path on disk: a write first makes its folders; a read that finds
// nothing tries path + ".gz" and decompresses it.
VfsFile* open_disk(const char* path, const char* mode, bool regular_only) {
    bool writing = is_writing_mode(mode);
    size_t len = std::strlen(path);
    if (writing && len < kMaxMadePath) path_make_dirs(path);
    bool compressed = false;
    FILE* fp = open_path(path, mode, regular_only);
    if (!fp && !writing && len < 1020) {
        std::string gz = std::string(path) + ".gz";
        fp = open_path(gz.c_str(), mode, regular_only);
        compressed = fp != nullptr;
    }
    if (!fp) return nullptr;
    VfsFile* f = new_record();
    f->file = fp;
    f->writable = writing ? 1 : 0;
    if (compressed && !vfs_gzip_begin(f)) {
        free_record(f);
        return nullptr;
    }
    return f;
}

// Serves loose files (offset 0) and archive members alike. A member of 300 bytes at offset 1000 is
// read from bytes 1000 to 1299 of the archive.
VfsFile* open_entry(const FileIndexEntry* e, bool compressed) {
    FILE* fp = open_path(e->path, "rb", true);
    if (!fp) return nullptr;
    if (std::fseek(fp, e->offset, SEEK_SET) != 0) {
        std::fclose(fp);
        return nullptr;
    }
    VfsFile* f = new_record();
    f->file = fp;
    f->base = e->offset;
    f->length = e->size;
    // vfs_gzip_begin reads the header at the current place and takes length as the compressed size
    // before resetting it, so both the seek and length must come first.
    if (compressed && !vfs_gzip_begin(f)) {
        free_record(f);
        return nullptr;
    }
    return f;
}

// The path of "@" + rest in data directory d, or empty when it would be too long.
std::string data_path(int d, const char* rest) {
    std::string p = std::string(path_data_dir(d)) + rest;
    // A path of 511 characters still passes; 512 give an empty string, which callers must skip.
    return p.size() <= kMaxDataPath ? p : std::string();
}

// "@" names come from files, peers and the console: they must stay inside their folder.
bool safe_rest(const char* name) {
    if (path_name_is_safe(name + 1)) return true;
    vorn_log("Refusing the file name '%.200s'\n", name);
    return false;
}

bool can_write(VfsFile* f) { return f && f->writable && f->file; }

}  // namespace

// Knows nothing of where a member ends; callers limit n by length or by the compressed size. In
// memory, mem_pos never exceeds mem_size, which keeps the subtraction from wrapping.
size_t vfs_raw_read(VfsFile* f, void* dst, size_t n) {
    if (f->file) return std::fread(dst, 1, n, f->file);
    size_t left = f->mem_size - f->mem_pos;
    if (n > left) n = left;
    std::memcpy(dst, f->mem + f->mem_pos, n);
    f->mem_pos += n;
    return n;
}

// Leaves the index alone, which lets add_archive read archives while vfs_build_index is still at
// work.
VfsFile* vfs_open_raw(const char* path) {
    FILE* fp = open_path(path, "rb", true);
    if (!fp) return nullptr;
    VfsFile* f = new_record();
    f->file = fp;
    return f;
}

VfsFile* vfs_fopen(const char* name, const char* mode) {
    if (!name || !mode) return nullptr;
    vfs_build_index();
    if (name[0] != '@') return open_disk(name, mode, false);
    if (!safe_rest(name)) return nullptr;
    const char* rest = name + 1;
    for (int d = 0; d < path_data_dir_count(); d++) {
        std::string p = data_path(d, rest);
        if (p.empty()) continue;
        // A directory where the open fails, for a missing file or a damaged .gz, just passes the
        // name on to the next one.
        if (VfsFile* f = open_disk(p.c_str(), mode, true)) return f;
    }
    if (is_writing_mode(mode)) return nullptr;
    bool compressed = false;
    const FileIndexEntry* e = vfs_index_find(rest, &compressed);
    return e ? open_entry(e, compressed) : nullptr;
}

VfsFile* vfs_open_memory(const void* data, size_t size, int gzip) {
    if (size > size_t(kVfsPlainLength)) return nullptr;
    VfsFile* f = new_record();
    f->mem = static_cast<const uint8_t*>(data);
    f->mem_size = size;
    f->length = int32_t(size);
    if (gzip && !vfs_gzip_begin(f)) {
        free_record(f);
        return nullptr;
    }
    return f;
}

void vfs_fclose(VfsFile* f) {
    if (!f) return;
    // Closed without a commit: the temporary goes and the target stays as it was. Clearing file
    // keeps free_record from closing it again.
    if (f->replace_temp) {
        std::fclose(f->file);
        f->file = nullptr;
        vorn_remove_file(f->replace_temp);
    }
    free_record(f);
}

int vfs_getc(VfsFile* f) {
    // vfs_peekc already counted this byte in position when it fetched it, so it is not counted
    // again.
    if (f->pushback >= 0) {
        int c = f->pushback;
        f->pushback = -1;
        return c;
    }
    uint8_t c;
    if (f->compressed) {
        if (vfs_inflate_read(f, &c, 1) != 1) return -1;
    } else {
        // The length test ends a member at its own last byte although the archive's file goes on.
        if (int64_t(f->position) >= f->length || vfs_raw_read(f, &c, 1) != 1) return -1;
    }
    f->position++;
    return c;
}

int vfs_peekc(VfsFile* f) {
    // At the end vfs_getc returns -1, which is also the empty mark, so the stream simply stays
    // without a look-ahead byte.
    if (f->pushback < 0) f->pushback = vfs_getc(f);
    return f->pushback;
}

char* vfs_gets(VfsFile* f, char* buf, int size) {
    if (size < 1) return nullptr;
    int n = 0;
    int c = 0;
    while (n < size - 1) {
        c = vfs_getc(f);
        if (c < 0) break;
        buf[n++] = char(c);
        if (c == '\n') break;
    }
    buf[n] = 0;
    // c starts at 0, so size 1 gives an empty string and not NULL. With size 4, "abcd" and a
    // newline come out as "abc", then "d" and the newline.
    return n == 0 && c < 0 ? nullptr : buf;
}

size_t vfs_read(VfsFile* f, void* buf, size_t n) {
    if (n == 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buf);
    size_t done = 0;
    if (f->pushback >= 0) {
        out[done++] = uint8_t(f->pushback);
        f->pushback = -1;
    }
    size_t got;
    if (f->compressed) {
        got = vfs_inflate_read(f, out + done, n - done);
    } else {
        // With length 10, position 8 and a look-ahead byte waiting, a request for 5 bytes takes
        // that byte, finds 2 left and returns 3.
        uint64_t left = f->length > int64_t(f->position) ? uint64_t(f->length - int64_t(f->position)) : 0;
        size_t want = n - done < left ? n - done : size_t(left);
        got = want ? vfs_raw_read(f, out + done, want) : 0;
    }
    f->position += uint32_t(got);
    return done + got;
}

int vfs_seek(VfsFile* f, int64_t offset) {
    if (f->compressed || offset < 0 || offset >= f->length) return 0;
    if (f->file) {
        // Offsets count from the member's start, so base is added: offset 20 in a member at 1000
        // is byte 1020 of the archive.
        if (std::fseek(f->file, long(f->base) + long(offset), SEEK_SET) != 0) return 0;
    } else {
        f->mem_pos = size_t(offset) < f->mem_size ? size_t(offset) : f->mem_size;
    }
    // A refused seek returns earlier, so the look-ahead byte is dropped only once the place has
    // really changed.
    f->pushback = -1;
    f->position = uint32_t(offset);
    return 1;
}

uint32_t vfs_tell(VfsFile* f) { return f->position; }

int vfs_is_compressed(VfsFile* f) { return f->compressed; }

int vfs_putc(VfsFile* f, int c) {
    if (!can_write(f)) return 0;
    return std::fputc(c, f->file) == EOF ? 0 : 1;
}

int vfs_puts(VfsFile* f, const char* s) {
    if (!can_write(f)) return EOF;
    return std::fputs(s, f->file);
}

size_t vfs_write(VfsFile* f, const void* data, size_t n) {
    if (!can_write(f)) return 0;
    return std::fwrite(data, 1, n, f->file);
}

int vfs_vprintf(VfsFile* f, const char* fmt, va_list ap) {
    if (!can_write(f)) return -1;
    return std::vfprintf(f->file, fmt, ap);
}

int vfs_printf(VfsFile* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = vfs_vprintf(f, fmt, ap);
    va_end(ap);
    return r;
}

int vfs_flush(VfsFile* f) {
    if (!can_write(f)) return EOF;
    return std::fflush(f->file);
}

namespace {

// A rename name on disk: "@" + rest is the home directory (data directory 0) + rest.
bool rename_path(const char* name, std::string* out) {
    if (name[0] != '@') {
        *out = name;
    } else {
        if (!safe_rest(name)) return false;
        const char* dir = path_data_dir(0);
        *out = std::string(dir ? dir : "") + (name + 1);
    }
    return out->size() <= kMaxDataPath;
}

}  // namespace

int vfs_rename(const char* from, const char* to) {
    std::string a, b;
    if (!from || !to || !rename_path(from, &a) || !rename_path(to, &b)) return 0;
    return vorn_rename_noreplace(a.c_str(), b.c_str());
}

VfsFile* vfs_fopen_replace(const char* name) {
    if (!name) return nullptr;
    std::string target;
    VfsFile* f = nullptr;
    if (name[0] != '@') {
        target = name;
        f = open_disk((target + kVfsTempSuffix).c_str(), "wb", false);
    } else if (safe_rest(name)) {
        // Like a writing open: the first data directory where the file can be made.
        for (int d = 0; d < path_data_dir_count() && !f; d++) {
            // The loop stops as soon as f is set, so target still names the directory where the
            // temporary was made.
            target = data_path(d, name + 1);
            if (!target.empty()) f = open_disk((target + kVfsTempSuffix).c_str(), "wb", true);
        }
    }
    if (!f) return nullptr;
    f->replace_temp = util_xstrdup((target + kVfsTempSuffix).c_str());
    f->replace_target = util_xstrdup(target.c_str());
    return f;
}

namespace {

// The temporary of a replace stream written, flushed and on disk, and closed.
// false (the temporary removed) when any of that failed.
bool close_temp(VfsFile* f) {
    // The sync needs the file still open, so it comes before fclose, and it is skipped once a
    // write has failed.
    bool ok = std::ferror(f->file) == 0 && vorn_file_sync(f->file);
    // fclose stands first in the condition so that it runs even when ok is already false.
    ok = std::fclose(f->file) == 0 && ok;
    f->file = nullptr;
    if (!ok) vorn_remove_file(f->replace_temp);
    return ok;
}

}  // namespace

int vfs_fclose_replace(VfsFile* f) {
    if (!f) return 0;
    if (!f->replace_temp) {
        vfs_fclose(f);
        return 0;
    }
    bool ok = close_temp(f);
    // The rename waits until the data is synced and the file closed without error, so a failed
    // write cannot reach the target.
    if (ok && !vorn_rename_replace(f->replace_temp, f->replace_target)) {
        vorn_remove_file(f->replace_temp);
        ok = false;
    }
    std::free(f->replace_temp);
    f->replace_temp = nullptr;
    free_record(f);
    return ok ? 1 : 0;
}

int vfs_fclose_staged(VfsFile* f, std::string* temp, std::string* target) {
    if (!f) return 0;
    if (!f->replace_temp) {
        vfs_fclose(f);
        return 0;
    }
    bool ok = close_temp(f);
    if (ok) {
        *temp = f->replace_temp;
        *target = f->replace_target;
    }
    std::free(f->replace_temp);
    f->replace_temp = nullptr;
    free_record(f);
    return ok ? 1 : 0;
}
