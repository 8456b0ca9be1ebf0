#include "world/track_file.h"

#include "engine/vfs.h"

TrackFile::~TrackFile() { close(); }

std::string track_path(std::string_view folder, std::string_view name) {
    std::string p = "@";
    p += folder;
    p += "/";
    p += name;
    return p;
}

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

bool TrackSaveSet::add(const std::string& path, const char* name, std::string_view bytes) {
    if (!failed.empty()) return false;
    VfsFile* f = count < 8 ? vfs_fopen_replace(path.c_str()) : nullptr;
    if (!f || vfs_write(f, bytes.data(), bytes.size()) != bytes.size() || vfs_flush(f) != 0) {
        if (f) vfs_fclose(f);
        failed = name;
        return false;
    }
    files[count++] = Staged{name, f};
    return true;
}

int TrackSaveSet::commit() {
    int ok = failed.empty();
    for (int i = 0; i < count; i++) {
        if (!ok) {
            vfs_fclose(files[i].file);
            continue;
        }
        if (!vfs_fclose_replace(files[i].file)) {
            failed = files[i].name;
            ok = 0;
        }
    }
    count = 0;
    return ok;
}

void TrackSaveSet::discard() {
    for (int i = 0; i < count; i++) vfs_fclose(files[i].file);
    count = 0;
}
