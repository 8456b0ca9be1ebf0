#pragma once
// A home and a data directory of the fuzz run's own (removed at exit), files
// written into them through the stream layer, and the texture manager on its
// headless driver, emptied after every input.
#include "engine/image.h"
#include "engine/texture.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace fuzz_texture {

inline std::filesystem::path& root() {
    static std::filesystem::path p;
    return p;
}

inline void remove_root() {
    std::error_code ec;
    std::filesystem::remove_all(root(), ec);
}

// Writes a data file under the home directory ("@" name); aborts when it cannot.
inline void put(const char* name, std::string_view bytes) {
    VfsFile* f = vfs_fopen(name, "wb");
    if (!f) std::abort();
    vfs_write(f, bytes.data(), bytes.size());
    vfs_fclose(f);
}

// A w x h picture of one colour, as the named PNG.
inline void put_png(const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::string px;
    for (int i = 0; i < w * h; i++) px += {char(r), char(g), char(b)};
    if (!img_write_png_rgb(name, reinterpret_cast<const uint8_t*>(px.data()), w, h)) std::abort();
}

// The white texture's bytes, written once by the PNG writer.
inline std::string& white_png() {
    static std::string bytes;
    return bytes;
}

// Once per process: the folders, the environment, the white texture.
inline void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    std::random_device rd;
    // Memory-backed where the system has it: every input writes files.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    root() = base / ("skarvo-fuzz-tex-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root() / "data");
    std::atexit(remove_root);
    setenv("XDG_DATA_HOME", root().c_str(), 1);
    setenv("QV_HOME", (root() / "data").c_str(), 1);
    vfs_reset_for_tests();
    put_png(kTexWhite, 4, 4, 255, 255, 255);
    VfsFile* f = vfs_fopen(kTexWhite, "rb");
    if (!f) std::abort();
    char buf[4096];
    for (size_t n; (n = vfs_read(f, buf, sizeof buf)) > 0;) white_png().append(buf, n);
    vfs_fclose(f);
}

// The animation clock over a few ticks picked from the input, then two track
// loads' worth of purging, then nothing kept.
inline void run_clock_and_purge(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size && i < 16; i++) tex_anim_step(int32_t(data[i]) * 3 - 40);
    tex_new_generation();
    tex_purge();
    tex_new_generation();
    tex_purge();
    tex_reset_for_tests();
}

}  // namespace fuzz_texture
