// Demo headers from any file: the reader never reads past the input, keeps
// every count and name in its bounds, and leaves the stream at the first frame.
#include "bike/bike_assets.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"
#include "race/demo_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void check_texture(const char* name) {
    if (std::strlen(name) >= size_t(kIdentityTextureChars)) __builtin_trap();
    if (name[0] && !bike_texture_name_ok(name)) __builtin_trap();
    for (const char* p = name; *p; p++)
        if (static_cast<unsigned char>(*p) < 32) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<DemoHeader> h = demo_header_new();
    VfsFile* f = vfs_open_memory(data, size, 0);
    if (!f) return 0;
    if (demo_read_header(f, h.get())) {
        if (h->riders < 0 || h->riders > kDemoMaxRiders) __builtin_trap();
        if (demo_frame_size(h->version) == 0) __builtin_trap();
        if (h->time_limit < 0 || h->laps < 0 || h->start_tick < 0) __builtin_trap();
        if (h->frame_offset < 0 || uint64_t(h->frame_offset) > size) __builtin_trap();
        if (h->track.size() > size_t(kDemoLineChars)) __builtin_trap();
        for (int d = 0; d < h->riders; d++) {
            const RiderIdentity& id = h->rider[d];
            if (std::strlen(id.number) > size_t(kDemoNumberChars)) __builtin_trap();
            if (std::strlen(id.model) >= sizeof id.model || std::strstr(id.model, "..") || std::strchr(id.model, '/'))
                __builtin_trap();
            check_texture(id.rider_texture);
            check_texture(id.helmet_texture);
            check_texture(id.bike_texture);
            check_texture(id.wheel_texture);
        }
        // The frames that follow: whole ones, then at most one cut short.
        uint8_t frame[39];
        size_t fs = size_t(demo_frame_size(h->version)), got;
        size_t left = size - size_t(h->frame_offset);
        while ((got = vfs_read(f, frame, fs)) == fs) left -= fs;
        if (got != left) __builtin_trap();
    }
    vfs_fclose(f);
    return 0;
}
