#pragma once
// VfsFile: the stream through which every file of the game is read and written.
// A stream is a plain file, a member of a ".saf" archive read in place, or
// either of those decompressed on the fly from gzip; or, for parsers' tests,
// a buffer in memory.
//
// Names that begin with "@" are data names: the rest (which must stay inside
// its folder: relative, no "..") is tried in each data directory in order
// (home, then data), and each of those also as rest + ".gz" (decompressed).
// A reading open that none of them satisfies then takes the first entry of
// the file index whose name equals rest, or rest + ".gz" (decompressed),
// ignoring ASCII case. A writing open lands in the home directory and creates
// the folders on its way. Other names are plain paths.
//
// Reading keeps one byte of look-ahead: vfs_peekc shows the next byte, and the
// next vfs_getc, vfs_gets or vfs_read hands it out first.
#include "platform/vorn_log.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

struct VfsFile;

// An fopen mode: "rb" or "wb" in practice. A mode is a writing mode when it
// holds no 'r' or holds a '+'. NULL on failure (nothing is logged).
VfsFile* vfs_fopen(const char* name, const char* mode);
// Ends decompression, closes the file and frees the record; NULL does nothing.
void vfs_fclose(VfsFile* f);
// A reading stream over size bytes at data (which must outlive the stream);
// with gzip set the bytes are a gzip file and are read decompressed.
// NULL when a gzip header is damaged or size exceeds 2 GiB.
VfsFile* vfs_open_memory(const void* data, size_t size, int gzip);

// Next byte 0..255, -1 at the end.
int vfs_getc(VfsFile* f);
// Next byte without taking it, -1 at the end.
int vfs_peekc(VfsFile* f);
// fgets: at most size - 1 bytes, up to and including a newline, NUL-terminated;
// NULL when the end came before any byte (or size < 1).
char* vfs_gets(VfsFile* f, char* buf, int size);
// Up to n bytes; the count read (short only at the end of the stream).
size_t vfs_read(VfsFile* f, void* buf, size_t n);
// Moves to a byte offset from the start; 0 for a compressed stream or an
// offset outside 0 .. length - 1 of a member.
int vfs_seek(VfsFile* f, int64_t offset);
// Bytes taken from the stream so far (the look-ahead byte included).
uint32_t vfs_tell(VfsFile* f);
// 1 when the stream is decompressed from gzip.
int vfs_is_compressed(VfsFile* f);

// Writing works on plain files opened with a writing mode; a stream opened for
// reading refuses every write (0, EOF or -1 as the runtime would fail).
int vfs_putc(VfsFile* f, int c);                  // 1 when written, else 0
int vfs_puts(VfsFile* f, const char* s);          // fputs result
size_t vfs_write(VfsFile* f, const void* data, size_t n);  // count written
int vfs_printf(VfsFile* f, const char* fmt, ...) VORN_PRINTF(2, 3);  // fprintf result
int vfs_vprintf(VfsFile* f, const char* fmt, va_list ap);
int vfs_flush(VfsFile* f);                        // fflush result (0 = done)

// Renames a file; "@" names stand for the home directory (data directory 0)
// followed by the rest. Refuses to replace an existing file and creates no
// folders. 1 or 0.
int vfs_rename(const char* from, const char* to);

// Rewriting a file safely: vfs_fopen_replace opens a temporary file beside the
// target (for "@" names in the home directory, creating folders), and
// vfs_fclose_replace puts it in the target's place only when every write and
// the flush to disk succeeded (returns 1); otherwise the temporary is removed,
// the old file is kept, and it returns 0. vfs_fclose on such a stream also
// discards it.
VfsFile* vfs_fopen_replace(const char* name);
int vfs_fclose_replace(VfsFile* f);
// The temporary of vfs_fopen_replace is the target's path with this added.
constexpr const char kVfsTempSuffix[] = ".tmp";
// For files replaced together: closes a vfs_fopen_replace stream whose every
// write and the flush to disk succeeded, keeping its temporary in place for the
// caller to rename (1, with both paths on disk in temp and target); otherwise
// removes the temporary and returns 0. The record is freed either way.
int vfs_fclose_staged(VfsFile* f, std::string* temp, std::string* target);
