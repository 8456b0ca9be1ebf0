// Alias files ("LINK"): the first byte picks where the rest goes - always
// "@a.png"; with bit 0 also "@b.png" (else "@b.png" links to "@a.png"); with
// bit 1 also the white texture itself. So chains, cycles through white and
// odd targets all come from the input. Whatever the bytes: a texture or 0,
// never endless recursion.
#include "fuzz_texture_home.h"

#include "engine/texture.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_texture::set_up();
    const uint8_t mode = size ? data[0] : 0;
    const std::string_view body = size ? std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
    fuzz_texture::put("@a.png", body);
    fuzz_texture::put("@b.png", mode & 1 ? body : std::string_view("LINK @a.png\n"));
    if (mode & 2) fuzz_texture::put(kTexWhite, body);
    tex_load("@a.png");
    tex_load("@b.png");
    tex_load("!@B.png");
    tex_load(kTexWhite);
    fuzz_texture::run_clock_and_purge(data, size);
    if (mode & 2) fuzz_texture::put(kTexWhite, fuzz_texture::white_png());
    return 0;
}
