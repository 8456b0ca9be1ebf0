// skarvo_databuild OUT_DIR [DIGEST_SOURCE]: writes the game's data directory
// and, when asked, the source file that compiles the game-data digest into the
// program.
#include "engine/rmd160.h"
#include "engine/sys_files.h"
#include "tools/bike_models.h"
#include "tools/data_set.h"
#include "tools/data_version.h"
#include "tools/digest_source.h"
#include "tools/engine_sounds.h"
#include "tools/font_sheets.h"
#include "tools/ground_textures.h"
#include "tools/rider_models.h"
#include "tools/screen_images.h"
#include "tools/series_default.h"
#include "tools/skins.h"
#include "tools/statue_models.h"
#include "tools/stock_shapes.h"
#include "tools/tileinfo_rabbithill.h"
#include "tools/track_rabbithill.h"
#include "tools/trackside_pictures.h"

#include <cstdio>
#include <string>

// The writers, in a fixed order: each adds the files of one kind of data.
static void (*const kWriters[])(DataSet*) = {
    data_version_write,
    track_rabbithill_write,
    stock_shapes_write,
    ground_textures_write,
    tileinfo_rabbithill_write,
    track_rabbithill_assets_write,
    trackside_pictures_write,
    skins_write,
    screen_images_write,
    font_sheets_write,
    statue_models_write,
    bike_models_write,
    rider_models_write,
    engine_sounds_write,
    series_default_write,
};

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR [DIGEST_SOURCE]\n", argv[0]);
        return 2;
    }
    DataSet set;
    for (auto writer : kWriters) writer(&set);
    std::string out = argv[1], error;
    if (!data_write(set, out, &error)) {
        std::fprintf(stderr, "skarvo_databuild: %s\n", error.c_str());
        return 1;
    }
    if (argc == 3 && !digest_source_write(out + "/zzzz.saf", stock_shapes_hex(set), argv[2], &error)) {
        std::fprintf(stderr, "skarvo_databuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
