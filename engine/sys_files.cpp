/*
 * Checks at start-up that the game data is present, and sizes the process's working set from
 * physical memory. Start-up first directs the log into the home directory, then hashes the head of
 * a data file in one data directory after another until a digest matches the installed one. The
 * expected digests are bare pointers in file-level variables, so they must be installed before
 * anything asks for them.
 */
#include "engine/sys_files.h"

#include "engine/path.h"
#include "engine/rmd160.h"
#include "platform/vorn_files.h"
#include "platform/vorn_log.h"
#include "platform/vorn_system_info.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char* g_digest = nullptr;
constexpr uint64_t kMiB = 1024 * 1024;
}  // namespace

// Keeps the pointer, not a copy: the string must stay valid for as long as sys_init_files may run.
void sys_set_game_data_digest(const char* hex) { g_digest = hex; }

namespace {
const char* g_shapes_digest = nullptr;
}  // namespace
const char* const kStockShapeFiles[kStockShapeFileCount] = {
    "generic_frame.shp", "generic_fork_upper.shp", "generic_fork_lower.shp", "generic_swingarm.shp",
    "front_wheel.shp",   "rear_wheel.shp",         "generic_rider.shp"};
void sys_set_stock_shapes_digest(const char* hex) { g_shapes_digest = hex; }
const char* sys_stock_shapes_digest() { return g_shapes_digest; }

int sys_digest_file_head(const char* path, uint8_t digest[20]) {
    int special = 0;
    FILE* f = vorn_fopen_regular(path, "rb", &special);
    if (!f) {
        // A FIFO of that name would hold start-up for ever.
        if (special) vorn_log("Refusing '%.500s': not a regular file\n", path);
        return 0;
    }
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    uint8_t piece[256];
    size_t total = 0;
    // Full pieces land exactly on the limit (4096 of 256 bytes), so nothing past the first MiB is
    // hashed; a shorter file ends at the empty read.
    while (total < kMiB) {
        size_t n = std::fread(piece, 1, sizeof piece, f);
        if (n == 0) break;
        rmd160_update(&ctx, piece, n);
        total += n;
    }
    std::fclose(f);
    rmd160_final(&ctx);
    std::memcpy(digest, ctx.digest, 20);
    return 1;
}

int sys_init_files() {
    if (path_has_home()) {
        const char* home = path_data_dir(0);
        if (std::strlen(home) < 1024) path_make_dirs(home);
        // The file name is appended directly, so the directory must already end in a separator.
        std::string log = std::string(home) + "lastlog.txt";
        // The path goes to the log as plain text: a '%' in it is no format.
        if (log.size() + std::strlen("VORN_LOGFILE=") <= 1023) vorn_log_directive(log.c_str());
    }
    for (int d = 0; d < path_data_dir_count(); d++) {
        std::string path = std::string(path_data_dir(d)) + "zzzz.saf";
        if (path.size() > 1023) continue;
        uint8_t digest[20];
        if (sys_digest_file_head(path.c_str(), digest) && rmd160_equals_hex(g_digest, digest)) return 1;
    }
    return 0;
}

int sys_working_set_range(uint64_t total, uint32_t* min, uint32_t* max) {
    if (total < 64 * kMiB) return 0;
    // The cap keeps both ends within 32 bits. 512 MiB gives 480 MiB for both; 4 GiB counts as 2
    // GiB and gives 1024 to 2016 MiB.
    if (total > 2048 * kMiB) total = 2048 * kMiB;
    uint64_t hi = total - 32 * kMiB;
    uint64_t lo = hi < 1024 * kMiB ? hi : 1024 * kMiB;
    *min = uint32_t(lo);
    *max = uint32_t(hi);
    return 1;
}

void sys_set_working_set() {
    uint32_t min = 0, max = 0;
    if (!sys_working_set_range(vorn_physical_memory(), &min, &max)) {
        vorn_log("Working set left alone - less than 64 MB physical memory\n");
        return;
    }
    vorn_log("Setting working set range to %u - %u\n", min, max);
    const char* why = nullptr;
    if (vorn_set_working_set(min, max, &why)) {
        vorn_log("Working set successfully updated\n");
    } else {
        vorn_log("Working set update failed\n");
        if (why) vorn_log("(%s)\n", why);
    }
}
