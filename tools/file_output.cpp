/*
 * Runs the replacing close only after a full write; a short write takes the plain close and
 * returns 0.
 */
#include "tools/file_output.h"

#include "engine/vfs.h"

int vfs_write_file(const char* path, const std::string& bytes) {
    VfsFile* f = vfs_fopen_replace(path);
    if (!f) return 0;
    if (vfs_write(f, bytes.data(), bytes.size()) != bytes.size()) {
        vfs_fclose(f);
        return 0;
    }
    return vfs_fclose_replace(f);
}
