#pragma once
// Start-up services: the game-data check and the working-set sizing.
#include <cstdint>

// Start-up: creates the home directory, names the log file "lastlog.txt" in
// it, and looks in each data directory for a "zzzz.saf" whose first MiB has
// the game-data digest. 1 when one matched, else 0.
int sys_init_files();

// The game-data digest (40 hex digits) that sys_init_files expects. The
// program's generated data library installs the one of the data it was built
// with; tests install their own. Without one, no data matches.
void sys_set_game_data_digest(const char* hex);
// The same for the seven stock collision shapes the online check compares
// (NULL until installed: then nothing matches).
void sys_set_stock_shapes_digest(const char* hex);
// The seven stock collision shapes in the order their digest runs over them.
constexpr int kStockShapeFileCount = 7;
extern const char* const kStockShapeFiles[kStockShapeFileCount];
const char* sys_stock_shapes_digest();

// The digest of the first MiB (or all, when shorter) of a file read directly
// from disk; 0 when the file cannot be opened.
int sys_digest_file_head(const char* path, uint8_t digest[20]);

// The working-set range for a physical memory of total bytes: 0 when it is
// below 64 MiB (left alone), else 1 with min and max in bytes.
int sys_working_set_range(uint64_t total, uint32_t* min, uint32_t* max);
// After every race reset: asks for that range and logs the outcome.
void sys_set_working_set();
