#pragma once
// Track files through the stream layer: a reading stream with its byte source
// for the formatted reader, and whole-file writes that replace a file only once
// the new content is complete (written to a temporary name, then renamed).
#include "engine/scan.h"

#include <string>
#include <string_view>
#include <vector>

struct VfsFile;

struct TrackFile {
    VfsFile* file = nullptr;
    ScanSource src{};

    TrackFile() = default;
    explicit TrackFile(const std::string& path) { open(path); }
    ~TrackFile();
    TrackFile(const TrackFile&) = delete;
    TrackFile& operator=(const TrackFile&) = delete;

    bool open(const std::string& path);  // "rb"; ".gz" is read transparently
    void close();
    explicit operator bool() const { return file != nullptr; }
};

// "@" + folder + "/" + name.
std::string track_path(std::string_view folder, std::string_view name);
// Writes bytes to path (an "@" name lands in the home directory) through a
// temporary file in the same folder that replaces the old file when complete.
// 1, or 0 with the old file untouched.
int track_write_file(const std::string& path, std::string_view bytes);

// Several files of one track folder saved together, so that a failure or a
// crash at any point leaves either every old file or every new one:
//  1. add stages each file in full beside its target (written and flushed to
//     disk under the temporary name, target + kVfsTempSuffix);
//  2. commit writes the folder's journal (kTrackSaveJournal, naming the staged
//     files, itself replaced in one rename), renames each staged file over its
//     target, then removes the journal.
// A journal left behind (a crash, a rename the system refused) is finished by
// track_save_recover, which the track and terrain loads call before they read
// the folder; before the journal exists the old files stand untouched.
constexpr const char kTrackSaveJournal[] = "saving.journal";

struct TrackSaveSet {
    // The editor's save is the largest: ten files.
    static constexpr int kMaxFiles = 12;
    struct Staged {
        std::string name;    // as reported in messages
        std::string temp;    // paths on disk
        std::string target;
    };
    Staged files[kMaxFiles];
    int count = 0;
    std::string failed;  // name of the first file that could not be written

    ~TrackSaveSet() { discard(); }
    // Stages one file; false (and the name in failed) when it cannot be written.
    bool add(const std::string& path, const char* name, std::string_view bytes);
    // Puts every staged file in place. 1, or 0 with failed set (the journal's
    // own name when the commit never began).
    int commit();
    // Removes the staged files (the old ones stay).
    void discard();
};

// The journal's text: its head line, one file name a line, and "end". 1 with
// the names (plain names of the folder, at most kMaxFiles), or 0 for anything
// else (no names).
int track_save_journal_parse(std::string_view text, std::vector<std::string>* names);

// Finishes a save of the track folder ("@" + folder name) that a crash or a
// refused rename left half done, in every data directory that holds its
// journal. 1 when nothing is left half done, 0 when a rename still fails
// (after a message).
int track_save_recover(const char* folder);
