// The gzip stream reader: whatever the bytes, an open either fails or gives a
// stream that ends; and whenever zlib's own gzip reader decodes the first
// member completely, ours hands out the same bytes.
#include "engine/vfs.h"

#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

constexpr size_t kCap = size_t(8) << 20;  // stop comparing past this much output

std::string zlib_gunzip(const uint8_t* data, size_t size, bool* complete) {
    z_stream z{};
    std::string out;
    *complete = false;
    if (inflateInit2(&z, 16 + 15) != Z_OK) return out;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    char buf[4096];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        int r = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
        if (r == Z_STREAM_END) *complete = true;
        if (r != Z_OK || out.size() > kCap) break;
    }
    inflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VfsFile* f = vfs_open_memory(data, size, 1);
    if (!f) return 0;
    std::string ours;
    static const size_t kChunks[] = {1, 13, 1023, 1024, 4000};
    char buf[4000];
    for (unsigned i = 0; ours.size() <= kCap; i++) {
        if (i % 5 == 4) {
            int peek = vfs_peekc(f);
            if (peek != vfs_getc(f)) __builtin_trap();
            if (peek < 0) break;
            ours += char(peek);
            continue;
        }
        size_t n = vfs_read(f, buf, kChunks[i % 5]);
        if (n > kChunks[i % 5]) __builtin_trap();
        if (n == 0) break;
        ours.append(buf, n);
    }
    vfs_fclose(f);
    bool complete = false;
    std::string theirs = zlib_gunzip(data, size, &complete);
    if (complete && ours.size() <= kCap && ours != theirs) __builtin_trap();
    return 0;
}
