#pragma once
// The data set being built: the members of the game-data archive "zzzz.saf"
// and the loose files beside it (track folders). Each writer adds its files;
// data_write puts them all on disk.
#include <string>
#include <vector>

struct DataFile {
    std::string name;   // relative to the data directory, '/' separators
    std::string bytes;
};

struct DataSet {
    std::vector<DataFile> archive;  // members of "zzzz.saf"
    std::vector<DataFile> loose;    // files of the data directory itself
    std::vector<std::string> errors;
};

// A member of "zzzz.saf". A name that is unsafe, repeated, or too long for a
// directory line is recorded as an error instead.
void data_add_member(DataSet* set, const std::string& name, std::string bytes);
// A loose file of the data directory (same name rules).
void data_add_loose(DataSet* set, const std::string& name, std::string bytes);

// Writes "zzzz.saf" and every loose file under out_dir (folders made as needed,
// each file replaced in one step). 1, or 0 with the reason in error.
int data_write(const DataSet& set, const std::string& out_dir, std::string* error);
