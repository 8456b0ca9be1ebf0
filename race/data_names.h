#pragma once
// The game data as discovery and the screenshots see it: the sorted names of
// the file index and bounded reads of "@" files.
#include <string>
#include <vector>

std::vector<std::string> app_data_names();
// At most limit bytes of the file; false when it cannot be opened.
bool app_data_read(const std::string& at_name, size_t limit, std::string* bytes);
