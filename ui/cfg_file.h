#pragma once
// The configuration file "@config": every setting as a line of its key, "="
// and its value, read once at start-up and written once at shutdown.
//
// Reading is forgiving: the file is the player's own and may have been edited
// or damaged. Each line sets its setting; a line that cannot be used (no "=",
// a key that names no setting, a value its setting refuses, a NUL byte) is
// skipped with a warning in the log, and the rest of the file still applies.
// A line longer than 1023 characters is read as its first 1023 and the rest
// is skipped. Out-of-range numbers are clamped, over-long texts cut.
#include <string>

struct VfsFile;

// Lines longer than this are cut.
constexpr int kCfgLineChars = 1023;
// Problems listed one by one in the log; further ones are only counted.
constexpr int kCfgWarningsListed = 20;

// Reads "@config" (home, then data folder, then the archives); a missing file
// keeps every setting as it is, silently. Problems are logged, and a message
// line counts them.
void cfg_read();
// Writes every setting to "@config" in the home folder through a temporary
// file that replaces the old one only once it is complete; when that fails the
// old file stays and the log says so.
void cfg_write();

// Reads configuration lines from a stream; the number of problems found.
int cfg_read_stream(VfsFile* f);
// The same for a file named name in the warnings; with setup_only, lines of
// other keys than the bike setup keys are skipped with a warning.
int cfg_read_lines(VfsFile* f, const char* name, int setup_only);
// The whole file as cfg_write writes it.
std::string cfg_text();
