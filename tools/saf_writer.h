#pragma once
// The writer of ".saf" archives: a text directory of "<size> <name>\n" lines
// in byte order of the names, the end line "-\n", then the members' data back
// to back in directory order.
#include "tools/data_set.h"

#include <cstddef>
#include <string>
#include <vector>

// Why a member cannot go into an archive ("" when it can): a name that would
// leave the data directory, holds a line feed or "//", makes a directory line
// over 1023 bytes, or data of 2 GiB or more.
std::string saf_member_problem(const std::string& name, size_t size);

// The archive's bytes; the members are sorted by name, so the order of adding does not matter.
std::string saf_write(std::vector<DataFile> members);
