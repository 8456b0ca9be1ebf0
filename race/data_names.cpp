/*
 * Copies the file index's names into strings and reads the start of a data file into memory, up to
 * a limit.
 */
#include "race/data_names.h"

#include "engine/vfs.h"
#include "engine/vfs_index.h"

std::vector<std::string> app_data_names() {
    std::vector<std::string> names;
    const char* const* list = vfs_list_names();
    for (int i = 0; list && list[i]; i++) names.emplace_back(list[i]);
    return names;
}

bool app_data_read(const std::string& at_name, size_t limit, std::string* bytes) {
    VfsFile* f = vfs_fopen(at_name.c_str(), "rb");
    if (!f) return false;
    bytes->assign(limit, '\0');
    // Shrinks the buffer to the bytes actually read, so a shorter file leaves no zero padding.
    bytes->resize(vfs_read(f, bytes->data(), limit));
    vfs_fclose(f);
    return true;
}
