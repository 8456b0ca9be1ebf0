#include "tools/digest_source.h"

#include "engine/rmd160.h"
#include "engine/sys_files.h"
#include "tools/file_output.h"

#include <fstream>
#include <iterator>

#include <string>

std::string digest_source_text(const std::string& hex) {
    return "// Written by skarvo_databuild: the digest of the first MiB of the \"zzzz.saf\" built with\n"
           "// this program. Linked as an object so that it installs itself before start-up.\n"
           "#include \"engine/sys_files.h\"\n\n"
           "namespace {\n"
           "const char kGameDataDigest[] = \"" + hex + "\";\n"
           "struct InstallDigest {\n"
           "    InstallDigest() { sys_set_game_data_digest(kGameDataDigest); }\n"
           "} g_install_digest;\n"
           "}  // namespace\n";
}

int digest_source_write(const std::string& archive, const std::string& source, std::string* error) {
    uint8_t digest[20];
    if (!sys_digest_file_head(archive.c_str(), digest)) {
        *error = "can't read '" + archive + "'";
        return 0;
    }
    char hex[41];
    rmd160_to_hex(digest, hex);
    std::string text = digest_source_text(hex);

    std::ifstream in(source, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == text || vfs_write_file(source.c_str(), text)) return 1;
    *error = "can't write '" + source + "'";
    return 0;
}
