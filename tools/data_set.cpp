/*
 * Collects named files in memory and writes them out together at the end. Both add functions share
 * the same checks, and a refused file leaves only a message in the set's errors. data_write looks
 * there first and writes nothing if it finds one.
 */
#include "tools/data_set.h"

#include "engine/path.h"
#include "tools/file_output.h"
#include "tools/saf_writer.h"

namespace {

void add(DataSet* set, std::vector<DataFile>* files, const std::string& name, std::string bytes) {
    std::string why = saf_member_problem(name, bytes.size());
    // Only the one list is searched, so an archive member and a loose file may share a name.
    for (const DataFile& f : *files)
        if (f.name == name) why = "written twice";
    if (!why.empty()) {
        set->errors.push_back("'" + name + "': " + why);
        return;
    }
    files->push_back({name, std::move(bytes)});
}

int write_file(const std::string& path, const std::string& bytes, std::string* error) {
    if (vfs_write_file(path.c_str(), bytes)) return 1;
    *error = "can't write '" + path + "'";
    return 0;
}

}  // namespace

void data_add_member(DataSet* set, const std::string& name, std::string bytes) {
    add(set, &set->archive, name, std::move(bytes));
}

void data_add_loose(DataSet* set, const std::string& name, std::string bytes) {
    add(set, &set->loose, name, std::move(bytes));
}

int data_write(const DataSet& set, const std::string& out_dir, std::string* error) {
    if (!set.errors.empty()) {
        *error = set.errors.front();
        return 0;
    }
    std::string dir = out_dir.empty() || out_dir.back() == '/' ? out_dir : out_dir + "/";
    // The first failure ends the writing; files already written stay.
    if (!write_file(dir + "zzzz.saf", saf_write(set.archive), error)) return 0;
    for (const DataFile& f : set.loose)
        if (!write_file(dir + f.name, f.bytes, error)) return 0;
    return 1;
}
