#pragma once
// A fresh folder under the system's temporary directory, removed with its contents.
#include <string>

struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Path of the folder, ending in "/".
    const std::string& path() const { return path_; }
    // Writes a file (creating folders on the way) and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The whole content of a file, empty when it cannot be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
};

std::string read_file(const std::string& path);
