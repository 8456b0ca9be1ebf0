// Transparent gzip reading: the member header of RFC 1952, then raw deflate
// data through a 16 KiB input buffer and a 1 KiB output window.
#include "engine/vfs_file.h"

#include "engine/util_alloc.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kFlagHcrc = 2, kFlagExtra = 4, kFlagName = 8, kFlagComment = 16;

// Offset just past the header within the bytes read, or -1 when it is damaged
// or does not fit in them.
int gzip_header_end(const uint8_t* p, int count) {
    if (count < 4 || p[0] != 0x1f || p[1] != 0x8b || p[2] != 8 || p[3] >= 32) return -1;
    int flags = p[3];
    int at = count < 10 ? count : 10;
    if (flags & kFlagExtra) {
        if (at + 2 > count) return -1;
        int extra = p[at] | p[at + 1] << 8;
        at += 2 + extra;
        if (at > count) return -1;
    }
    for (int flag : {kFlagName, kFlagComment}) {
        if (!(flags & flag)) continue;
        const void* nul = std::memchr(p + at, 0, size_t(count - at));
        if (!nul) return -1;
        at = int(static_cast<const uint8_t*>(nul) - p) + 1;
    }
    if (flags & kFlagHcrc) {
        if (at + 2 > count) return -1;
        at += 2;
    }
    return at;
}

void refill(VfsFile* f) {
    VfsInflate* g = f->gz;
    int32_t left = g->compressed_length - g->consumed;
    size_t want = left < kVfsInputBytes ? size_t(left > 0 ? left : 0) : size_t(kVfsInputBytes);
    size_t got = want ? vfs_raw_read(f, g->input, want) : 0;
    g->consumed += int32_t(got);
    g->z.next_in = g->input;
    g->z.avail_in = uInt(got);
}

}  // namespace

int vfs_gzip_begin(VfsFile* f) {
    VfsInflate* g = static_cast<VfsInflate*>(util_xmalloc(sizeof(VfsInflate)));
    std::memset(g, 0, sizeof *g);
    g->compressed_length = f->length;
    g->read_ptr = g->window;
    f->gz = g;
    f->length = kVfsPlainLength;
    f->compressed = 1;

    int32_t want = g->compressed_length < kVfsInputBytes ? g->compressed_length : kVfsInputBytes;
    int count = int(vfs_raw_read(f, g->input, size_t(want > 0 ? want : 0)));
    g->consumed = count;
    int at = gzip_header_end(g->input, count);
    if (at < 0 || inflateInit2(&g->z, -15) != Z_OK) {
        std::free(g);
        f->gz = nullptr;
        return 0;
    }
    g->z.next_in = g->input + at;
    g->z.avail_in = uInt(count - at);
    g->z.next_out = g->window;
    g->z.avail_out = kVfsWindowBytes;
    return 1;
}

void vfs_gzip_end(VfsFile* f) {
    if (!f->gz) return;
    inflateEnd(&f->gz->z);
    std::free(f->gz);
    f->gz = nullptr;
}

size_t vfs_inflate_read(VfsFile* f, void* dst, size_t n) {
    VfsInflate* g = f->gz;
    uint8_t* out = static_cast<uint8_t*>(dst);
    size_t copied = 0;
    for (;;) {
        size_t available = size_t(g->z.next_out - g->read_ptr);
        if (available >= n) {
            std::memcpy(out + copied, g->read_ptr, n);
            g->read_ptr += n;
            return copied + n;
        }
        if (available > 0) {
            std::memcpy(out + copied, g->read_ptr, available);
            g->read_ptr += available;
            copied += available;
            n -= available;
        }
        if (g->ended) return copied;
        if (g->z.avail_out == 0) {
            g->z.next_out = g->window;
            g->z.avail_out = kVfsWindowBytes;
            g->read_ptr = g->window;
        }
        while (g->z.avail_out > 0) {
            if (g->z.avail_in == 0) refill(f);
            int r = inflate(&g->z, Z_NO_FLUSH);
            // Anything but progress (the end, damaged data, input that ran out)
            // ends the stream, so a read never waits for bytes that cannot come.
            if (r != Z_OK) {
                g->ended = 1;
                break;
            }
        }
    }
}
