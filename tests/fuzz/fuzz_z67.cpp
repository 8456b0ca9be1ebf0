// The predictive formats, read with three and with four channels.
#include "engine/image.h"
#include "engine/scan.h"
#include "engine/vfs.h"

#include <cstdint>
#include <cstdlib>

// The stream is reopened for each channel count because a read uses it up. The first word selects
// the format, and the reader continues right after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int channels = 3; channels <= 4; channels++) {
        VfsFile* f = vfs_open_memory(data, size, 0);
        if (!f) return 0;
        char word[16];
        uint8_t* px = nullptr;
        int32_t w = 0, h = 0;
        if (vfs_scanf(f, "%15s", word) == 1 && img_read_z67(word, f, &px, &w, &h, channels)) {
            if (w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide) __builtin_trap();
            // Touches the final byte of the mip chain, so a short buffer shows under a memory
            // checker; volatile keeps the read.
            volatile uint8_t last = px[img_mip_chain_pixels(w, h) * size_t(channels) - 1];
            (void)last;
            std::free(px);
        }
        vfs_fclose(f);
    }
    return 0;
}
