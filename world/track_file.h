#pragma once
// Track files through the stream layer: a reading stream with its byte source
// for the formatted reader, and whole-file writes that replace a file only once
// the new content is complete (written to a temporary name, then renamed).
#include "engine/scan.h"

#include <string>
#include <string_view>

struct VfsFile;

struct TrackFile {
    VfsFile* file = nullptr;
    ScanSource src{};

    TrackFile() = default;
    explicit TrackFile(const std::string& path) { open(path); }
    ~TrackFile();
    TrackFile(const TrackFile&) = delete;
    TrackFile& operator=(const TrackFile&) = delete;

    bool open(const std::string& path);  // "rb"; ".gz" is read transparently
    void close();
    explicit operator bool() const { return file != nullptr; }
};

// "@" + folder + "/" + name.
std::string track_path(std::string_view folder, std::string_view name);
// Writes bytes to path (an "@" name lands in the home directory) through a
// temporary file in the same folder that replaces the old file when complete.
// 1, or 0 with the old file untouched.
int track_write_file(const std::string& path, std::string_view bytes);

// Several files saved together: each is written in full to its temporary file
// first, and none replaces its old file unless all of them were written.
struct TrackSaveSet {
    struct Staged {
        std::string name;  // as reported in messages
        VfsFile* file;
    };
    Staged files[8];
    int count = 0;
    std::string failed;  // name of the first file that could not be written

    ~TrackSaveSet() { discard(); }
    // Stages one file; false (and the name in failed) when it cannot be written.
    bool add(const std::string& path, const char* name, std::string_view bytes);
    // Puts every staged file in place. 1, or 0 with failed set.
    int commit();
    void discard();
};
