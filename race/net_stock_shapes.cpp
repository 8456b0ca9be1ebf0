#include "engine/rmd160.h"
#include "engine/sys_files.h"
#include "engine/vfs.h"
#include "race/net_client.h"

#include <string>

// Everyone online must collide with the same stock shapes: the digest of the
// seven files as this data holds them against the one the program was built with.
int net_stock_shapes_check() {
    const char* want = sys_stock_shapes_digest();
    if (!want) return 0;
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    for (const char* name : kStockShapeFiles) {
        VfsFile* f = vfs_fopen(("@" + std::string(name)).c_str(), "rb");
        if (!f) continue;
        uint8_t piece[4096];
        size_t n;
        while ((n = vfs_read(f, piece, sizeof piece)) > 0) rmd160_update(&ctx, piece, n);
        vfs_fclose(f);
    }
    rmd160_final(&ctx);
    return rmd160_equals_hex(want, ctx.digest);
}
