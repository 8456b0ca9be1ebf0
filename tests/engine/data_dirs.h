#pragma once
// A home directory and a data directory of the test's own, set through the
// environment, and makers for archives and gzip files.
#include "engine/vfs.h"
#include "engine/vfs_index.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct DataDirs : ::testing::Test {
    TempDir xdg, data;
    std::string home;  // xdg + "Skarvo/"

    void SetUp() override {
        home = xdg.path() + "Skarvo/";
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", data.path().c_str(), 1);
        vfs_reset_for_tests();
    }
    void TearDown() override {
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    std::string write_home(const std::string& name, const std::string& bytes) {
        return xdg.write("Skarvo/" + name, bytes);
    }
    std::string write_data(const std::string& name, const std::string& bytes) { return data.write(name, bytes); }
};

// The whole stream; "<none>" when it does not open.
inline std::string vfs_slurp(const char* name) {
    VfsFile* f = vfs_fopen(name, "rb");
    if (!f) return "<none>";
    std::string out;
    char buf[700];
    while (size_t n = vfs_read(f, buf, sizeof buf)) out.append(buf, n);
    vfs_fclose(f);
    return out;
}

inline std::string vfs_slurp_stream(VfsFile* f, size_t chunk) {
    std::string out;
    std::vector<char> buf(chunk);
    while (size_t n = vfs_read(f, buf.data(), chunk)) out.append(buf.data(), n);
    return out;
}

using Members = std::vector<std::pair<std::string, std::string>>;

// An archive as the format has it: "<size> <name>\n" lines, "-\n", the data.
inline std::string make_saf(const Members& members) {
    std::string dir, body;
    for (const auto& [name, bytes] : members) {
        dir += std::to_string(bytes.size()) + " " + name + "\n";
        body += bytes;
    }
    return dir + "-\n" + body;
}

struct GzipHeader {
    std::string name, comment, extra;
    bool hcrc = false;
};

// gzip data made by zlib, with the optional header fields asked for.
inline std::string make_gzip(const std::string& bytes, const GzipHeader& h = {}, int level = 6) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header head{};
    std::string name = h.name, comment = h.comment, extra = h.extra;
    head.name = name.empty() ? Z_NULL : reinterpret_cast<Bytef*>(name.data());
    head.comment = comment.empty() ? Z_NULL : reinterpret_cast<Bytef*>(comment.data());
    head.extra = extra.empty() ? Z_NULL : reinterpret_cast<Bytef*>(extra.data());
    head.extra_len = uInt(extra.size());
    head.hcrc = h.hcrc ? 1 : 0;
    head.os = 3;
    deflateSetHeader(&z, &head);
    std::string out(deflateBound(&z, uLong(bytes.size())) + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Bytes that compress a little but not much: a window's worth turns into many.
inline std::string noisy_text(size_t n, uint32_t seed = 1) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1103515245 + 12345;
        s[i] = char('a' + (seed >> 16) % 20);
    }
    return s;
}
