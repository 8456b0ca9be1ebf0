#pragma once
// gzip files for ".gz" data: always the same bytes for the same input (no
// time stamp, no name), so the data set is reproducible.
#include <string>

std::string gzip_compress(const std::string& bytes);
