// PPM and PGM readers: any bytes give a clean failure or an image within the
// limits whose whole buffer is there to touch.
#include "engine/image.h"
#include "engine/scan.h"
#include "engine/vfs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void touch(const uint8_t* p, size_t n) {
    volatile uint8_t sink = p[0];
    sink = p[n - 1];
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* px = nullptr;
    int32_t w = 0, h = 0;
    if (VfsFile* f = vfs_open_memory(data, size, 0)) {
        char word[16];
        if (vfs_scanf(f, "%15s", word) == 1 && img_read_ppm(word, f, &px, &w, &h)) {
            if (w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide) __builtin_trap();
            touch(px, img_mip_chain_pixels(w, h) * 3);
            std::free(px);
        }
        vfs_fclose(f);
    }
    if (VfsFile* f = vfs_open_memory(data, size, 0)) {
        if (img_read_pgm(f, &px, &w, &h)) {
            if (w <= 0 || h <= 0 || int64_t(w) * h > kImageMaxPixels) __builtin_trap();
            touch(px, size_t(w) * size_t(h));
            std::free(px);
        }
        vfs_fclose(f);
    }
    return 0;
}
