#include "world/track_file.h"

#include "engine/message_log.h"
#include "engine/path.h"
#include "engine/vfs.h"
#include "platform/vorn_files.h"
#include "platform/vorn_log.h"

#include <vector>

TrackFile::~TrackFile() { close(); }

std::string track_path(std::string_view folder, std::string_view name) {
    std::string p = "@";
    p += folder;
    p += "/";
    p += name;
    return p;
}

bool TrackFile::open(const std::string& path) {
    close();
    file = vfs_fopen(path.c_str(), "rb");
    if (file) src = scan_source_vfs(file);
    return file != nullptr;
}

void TrackFile::close() {
    if (file) vfs_fclose(file);
    file = nullptr;
}

int track_write_file(const std::string& path, std::string_view bytes) {
    VfsFile* f = vfs_fopen_replace(path.c_str());
    if (!f) return 0;
    if (vfs_write(f, bytes.data(), bytes.size()) != bytes.size()) {
        vfs_fclose(f);  // discards the temporary, keeps the old file
        return 0;
    }
    return vfs_fclose_replace(f);
}

bool TrackSaveSet::add(const std::string& path, const char* name, std::string_view bytes) {
    if (!failed.empty()) return false;
    VfsFile* f = count < kMaxFiles ? vfs_fopen_replace(path.c_str()) : nullptr;
    Staged staged{name, {}, {}};
    bool ok = f && vfs_write(f, bytes.data(), bytes.size()) == bytes.size();
    if (ok) {
        ok = vfs_fclose_staged(f, &staged.temp, &staged.target);
    } else if (f) {
        vfs_fclose(f);  // removes the temporary
    }
    if (!ok) {
        failed = name;
        return false;
    }
    files[count++] = staged;
    return true;
}

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name the journal may hold: one plain file of the folder.
bool journal_name_ok(const std::string& name) {
    return !name.empty() && name.size() < 256 && name.find('/') == std::string::npos && name[0] != '.' &&
           name.find('\0') == std::string::npos && name != kTrackSaveJournal;
}

constexpr char kJournalHead[] = "track save 1";

}  // namespace

int track_save_journal_parse(std::string_view text, std::vector<std::string>* names) {
    names->clear();
    bool first = true;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) break;  // cut short
        std::string line(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kJournalHead) break;
            first = false;
        } else if (line == "end") {
            return 1;
        } else if (journal_name_ok(line) && names->size() < size_t(TrackSaveSet::kMaxFiles)) {
            names->push_back(line);
        } else {
            break;
        }
    }
    names->clear();
    return 0;
}

int TrackSaveSet::commit() {
    if (!failed.empty() || count == 0) {
        discard();
        return failed.empty();
    }
    // All in one folder, or the journal could not name them.
    std::string dir = folder_of(files[0].target);
    std::string text = std::string(kJournalHead) + "\n";
    for (int i = 0; i < count; i++) {
        std::string base = files[i].target.substr(dir.size());
        if (folder_of(files[i].target) != dir || !journal_name_ok(base)) {
            failed = files[i].name;
            discard();
            return 0;
        }
        text += base + "\n";
    }
    text += "end\n";
    // Until the journal is on disk the old files are the track.
    if (dir.empty() || !track_write_file(dir + kTrackSaveJournal, text) || !vorn_dir_sync(dir.c_str())) {
        failed = kTrackSaveJournal;
        discard();
        return 0;
    }
    // From here on the new files are the track: what a failure leaves undone,
    // the next load finishes from the journal.
    int n = count;
    count = 0;
    for (int i = 0; i < n; i++) {
        if (!vorn_rename_replace(files[i].temp.c_str(), files[i].target.c_str())) {
            failed = files[i].name;
            return 0;
        }
    }
    if (vorn_dir_sync(dir.c_str())) vorn_remove_file((dir + kTrackSaveJournal).c_str());
    return 1;
}

void TrackSaveSet::discard() {
    for (int i = 0; i < count; i++) vorn_remove_file(files[i].temp.c_str());
    count = 0;
}

namespace {

// One data directory's copy of the folder: 1 when no save is left half done there.
int recover_in(const std::string& dir) {
    std::string journal = dir + kTrackSaveJournal;
    if (vorn_path_kind(journal.c_str()) != VORN_PATH_FILE) return 1;
    std::string text;
    {
        TrackFile f(journal);
        char buf[1024];
        size_t got;
        while (f.file && text.size() < 8192 && (got = vfs_read(f.file, buf, sizeof buf)) > 0) text.append(buf, got);
    }
    std::vector<std::string> names;
    bool complete = track_save_journal_parse(text, &names);
    // A journal is put in place whole, so a damaged one is no save of ours: the files stand as they are.
    if (!complete) {
        vorn_log("Ignoring the damaged save journal '%.500s'\n", journal.c_str());
        vorn_remove_file(journal.c_str());
        return 1;
    }
    for (const std::string& name : names) {
        std::string target = dir + name, temp = target + kVfsTempSuffix;
        if (vorn_path_kind(temp.c_str()) != VORN_PATH_FILE) continue;  // already in place
        if (!vorn_rename_replace(temp.c_str(), target.c_str())) {
            util_printf_message("Can't finish saving '%.900s'", target.c_str());
            return 0;
        }
    }
    vorn_dir_sync(dir.c_str());
    vorn_remove_file(journal.c_str());
    vorn_log("Finished saving '%.500s'\n", dir.c_str());
    return 1;
}

}  // namespace

int track_save_recover(const char* folder) {
    if (!folder || folder[0] != '@' || !path_name_is_safe(folder + 1)) return 1;
    int ok = 1;
    for (int d = 0; d < path_data_dir_count(); d++) {
        const char* dir = path_data_dir(d);
        if (!dir) continue;
        std::string path = std::string(dir) + (folder + 1) + "/";
        if (path.size() > 900) continue;
        ok = recover_in(path) && ok;
    }
    return ok;
}
