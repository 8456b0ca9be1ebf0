#include "world/track_file.h"

#if __has_include("engine/vfs.h")
#include "engine/vfs.h"
#define TRACK_FILE_HAVE_VFS 1
#endif

TrackFile::~TrackFile() { close(); }

std::string track_path(std::string_view folder, std::string_view name) {
    std::string p = "@";
    p += folder;
    p += "/";
    p += name;
    return p;
}

#ifdef TRACK_FILE_HAVE_VFS

bool TrackFile::open(const std::string& path) {
    close();
    file = vfs_fopen(path.c_str(), "rb");
    if (file) src = scan_source_vfs(file);
    return file != nullptr;
}

void TrackFile::close() {
    if (file) vfs_fclose(file);
    file = nullptr;
}

int track_write_file(const std::string& path, std::string_view bytes) {
    VfsFile* f = vfs_fopen_replace(path.c_str());
    if (!f) return 0;
    if (vfs_write(f, bytes.data(), bytes.size()) != bytes.size()) {
        vfs_fclose(f);  // discards the temporary, keeps the old file
        return 0;
    }
    return vfs_fclose_replace(f);
}
#else
bool TrackFile::open(const std::string&) { return false; }
void TrackFile::close() {}
int track_write_file(const std::string&, std::string_view) { return 0; }
#endif
