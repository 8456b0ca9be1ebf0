/*
 * Turns a finished archive into a small C++ source holding its digests as string constants.
 * digest_source_write hashes the head of the archive, which must already be on disk, and joins
 * that digest with the shapes digest passed in; stock_shapes_hex works that one out from the set
 * in memory.
 */
#include "tools/digest_source.h"

#include "engine/rmd160.h"
#include "engine/sys_files.h"
#include "tools/data_set.h"
#include "tools/file_output.h"

#include <fstream>
#include <iterator>

#include <string>

std::string digest_source_text(const std::string& hex, const std::string& shapes_hex) {
    return "// Written by skarvo_databuild: the digest of the first MiB of the \"zzzz.saf\" built with\n"
           "// this program, and of its seven stock collision shapes. Linked as an object so that it\n"
           "// installs itself before start-up.\n"
           "#include \"engine/sys_files.h\"\n\n"
           "namespace {\n"
           "const char kGameDataDigest[] = \"" + hex + "\";\n"
           "const char kStockShapesDigest[] = \"" + shapes_hex + "\";\n"
           "struct InstallDigest {\n"
           "    InstallDigest() {\n"
           "        sys_set_game_data_digest(kGameDataDigest);\n"
           "        sys_set_stock_shapes_digest(kStockShapesDigest);\n"
           "    }\n"
           "} g_install_digest;\n"
           "}  // namespace\n";
}

std::string stock_shapes_hex(const DataSet& set) {
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    // The name list drives the outer loop, so the order in which members were added doesn't affect
    // the digest. Only contents are hashed, not names.
    for (const char* name : kStockShapeFiles)
        for (const DataFile& f : set.archive)
            if (f.name == name) {
                rmd160_update(&ctx, f.bytes.data(), f.bytes.size());
                break;
            }
    rmd160_final(&ctx);
    char hex[41];
    rmd160_to_hex(ctx.digest, hex);
    return hex;
}

int digest_source_write(const std::string& archive, const std::string& shapes_hex, const std::string& source,
                        std::string* error) {
    uint8_t digest[20];
    if (!sys_digest_file_head(archive.c_str(), digest)) {
        *error = "can't read '" + archive + "'";
        return 0;
    }
    char hex[41];
    rmd160_to_hex(digest, hex);
    std::string text = digest_source_text(hex, shapes_hex);

    std::ifstream in(source, std::ios::binary);
    // A source that can't be opened reads as empty, which differs from the new text, so a first
    // run goes on to write it.
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == text || vfs_write_file(source.c_str(), text)) return 1;
    *error = "can't write '" + source + "'";
    return 0;
}
