#pragma once
// File-system services beneath the data directories and streams of the engine.
#include <cstdint>
#include <cstdio>
#include <string>

// The running program's own path (from /proc/self/exe); empty when unknown.
std::string vorn_program_path();

// Makes one directory (0777 less the umask); 1 when it exists as a directory afterwards.
int vorn_make_dir(const char* path);

// What a path names, following symbolic links.
enum VornPathKind { VORN_PATH_MISSING = 0, VORN_PATH_FILE = 1, VORN_PATH_DIR = 2, VORN_PATH_OTHER = 3 };
VornPathKind vorn_path_kind(const char* path);

// Calls visit for every regular file below dir, depth first, in the order the
// system lists them. A path is the directory path without its trailing '/',
// one '/' and the entry's name. Symbolic links are followed, but a directory
// reached a second time (a link loop) is not walked again, and the walk goes
// at most 64 levels deep. Returns 0 when dir itself cannot be read.
int vorn_walk_files(const char* dir, void (*visit)(void* ctx, const char* path, int64_t size), void* ctx);

// fopen for data, home and log files: the same modes, but only a regular file
// (symbolic links followed) is opened. A FIFO, device or socket is refused
// without blocking on it: NULL, with *special set to 1 when given (0 for any
// other failure, errno telling which).
FILE* vorn_fopen_regular(const char* path, const char* mode, int* special);
// fopen that never blocks in the open itself (a FIFO without a writer, a
// device that waits): for paths the user names, which may be special files.
// A directory is refused (EISDIR).
FILE* vorn_fopen_nonblocking(const char* path, const char* mode);

// Renames a file, refusing to replace an existing target; 1 or 0.
int vorn_rename_noreplace(const char* from, const char* to);
// Renames a file over any existing target in one step; 1 or 0.
int vorn_rename_replace(const char* from, const char* to);
// Removes a file; 1 or 0.
int vorn_remove_file(const char* path);
// Flushes the stream and hands its data to the disk; 1 or 0.
int vorn_file_sync(FILE* f);
// Hands a directory's entries (renames, new files) to the disk; 1 or 0.
int vorn_dir_sync(const char* dir);

// Tests only: the nth call from now (1 = the next) of the renames, the
// removal and the two syncs above fails as the system would refuse it
// (exit_instead 0), or ends the process there with code 0 as a crash
// would (exit_instead 1). 0 turns it off. Returns how many of those calls were
// made since the last setting.
int vorn_files_fault_for_tests(int nth, int exit_instead);
