// PNG reading through libpng: every error is caught and every image is whole,
// including the mip levels that the tags ask for (the text of the file itself
// serves as its tag, so "[mip_custom]" layouts get tried).
#include "engine/image_decode.h"
#include "engine/vfs.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (VfsFile* f = vfs_open_memory(data, size, 0)) {
        PngImage img{};
        if (img_decode_png(scan_source_vfs(f), &img)) {
            if (img.channels != 3 && img.channels != 4) __builtin_trap();
            img_png_build_mips(&img, img.text, "fuzz.png");
            volatile uint8_t last = img.pixels[img_mip_chain_pixels(img.w, img.h) * size_t(img.channels) - 1];
            (void)last;
            std::free(img.pixels);
            std::free(img.text);
        }
        vfs_fclose(f);
    }
    if (VfsFile* f = vfs_open_memory(data, size, 0)) {
        uint16_t* s = nullptr;
        int32_t w = 0, h = 0;
        if (img_decode_png_grey16(scan_source_vfs(f), &s, &w, &h)) {
            volatile uint16_t last = s[size_t(w) * size_t(h) - 1];
            (void)last;
            std::free(s);
        }
        vfs_fclose(f);
    }
    return 0;
}
