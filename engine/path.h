#pragma once
// The data directories: the user's home directory for the game
// ($XDG_DATA_HOME/Skarvo/, else ~/.local/share/Skarvo/) and the data directory
// (QV_HOME, else the program's own folder). Entry 0 is the home directory when
// there is one; written "@" files land there.

// New heap string: a followed by b, every '\' turned into '/' and every run of
// '/' collapsed to one; NULL when either is NULL.
char* path_join(const char* a, const char* b);

// Data directory i (ending in "/"), or NULL when i is out of range. The first call builds the list.
const char* path_data_dir(int i);
int path_data_dir_count();
// 1 when entry 0 is the home directory.
int path_has_home();

// 1 when a name given relative to a data directory stays inside it: not empty,
// no leading '/', no ".." component. Names from files, peers and the console pass this first.
int path_name_is_safe(const char* name);

// Makes every directory along path (a prefix at each '/'); failures are ignored.
void path_make_dirs(const char* path);

// "--open-home": creates the home directory and opens it with the desktop's
// folder opener (xdg-open, the folder as its one argument, no shell).
// 1 when the opener started; 0 without a home or when it could not be started.
int path_open_home_folder();

// Forgets the directory list so the next use reads the environment again, and
// chooses the folder opener (NULL: xdg-open; wait set: wait for it). Tests only.
void path_reset_for_tests();
void path_set_folder_opener_for_tests(const char* program, int wait);
