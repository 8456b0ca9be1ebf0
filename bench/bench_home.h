#pragma once
// A home folder of the benchmark's own for the run (XDG_DATA_HOME points at
// it), removed with its contents at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

struct BenchHome {
    std::filesystem::path path;
    // name: a word for the folder, as in "/tmp/skarvo-bench-<name>-XXXXXX".
    explicit BenchHome(const char* name) {
        std::string pattern = std::string("/tmp/skarvo-bench-") + name + "-XXXXXX";
        if (const char* made = mkdtemp(pattern.data())) path = made;
        if (!path.empty()) setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
};
