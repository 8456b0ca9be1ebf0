#pragma once
#include <string>

// Writes a whole file at a plain path through a temporary that replaces it in
// one step, making its folders; 1 or 0.
int vfs_write_file(const char* path, const std::string& bytes);
