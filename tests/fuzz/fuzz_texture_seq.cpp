// Animated textures (".seq"): the input is a whole ".seq" file, whose images
// may name the PNG files "@rgb.png" (2 x 2) and "@big.png" (8 x 4) of the
// fuzz home. Whatever the bytes: a texture or a clean 0,
// bounded memory, and an animation clock that never reads past its frames.
#include "fuzz_texture_home.h"

#include "engine/texture.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool made = false;
    if (!made) {
        fuzz_texture::set_up();
        fuzz_texture::put_png("@rgb.png", 2, 2, 1, 2, 3);
        fuzz_texture::put_png("@big.png", 8, 4, 1, 2, 3);
        made = true;
    }
    fuzz_texture::put("@x.seq", std::string_view(reinterpret_cast<const char*>(data), size));
    const uint32_t t = tex_load("@x.seq");
    if (t) {
        tex_anim_pause(t);
        tex_anim_step(5);
        tex_anim_start(t, size ? data[0] : 0);
        // A texture recorded under this name is found again in other letter case
        // (a link may have given another texture, under its own name).
        const char* name = tex_name_by_tid(t);
        if (name && std::string_view(name) == "@x.seq" && tex_load("@X.SEQ") != t) std::abort();
    }
    fuzz_texture::run_clock_and_purge(data, size);
    return 0;
}
