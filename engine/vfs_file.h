#pragma once
// The stream record, shared by the files of the stream layer only; callers
// see VfsFile through engine/vfs.h.
#include "engine/vfs.h"

#include <cstdio>
#include <zlib.h>

constexpr int kVfsInputBytes = 16384;   // compressed input read at a time
constexpr int kVfsWindowBytes = 1024;   // decompressed bytes not yet handed out
constexpr int32_t kVfsPlainLength = 2147483647;

struct VfsInflate {
    int32_t compressed_length;  // compressed bytes that belong to the stream
    int32_t consumed;           // compressed bytes read so far
    int32_t ended;              // the deflate stream ended (or cannot go on)
    z_stream z;
    uint8_t input[kVfsInputBytes];
    uint8_t window[kVfsWindowBytes];
    uint8_t* read_ptr;          // next undelivered byte of window
};

struct VfsFile {
    FILE* file;                 // the disk file, or the archive holding the member
    const uint8_t* mem;         // a memory stream when file is NULL
    size_t mem_size, mem_pos;
    int32_t base;               // offset of the member inside the archive
    int32_t length;             // member size; kVfsPlainLength for plain and decompressed streams
    uint32_t position;          // bytes taken, the look-ahead byte included
    int32_t pushback;           // look-ahead byte, -1 when empty
    int32_t compressed;
    int32_t writable;
    VfsInflate* gz;
    char* replace_temp;         // vfs_fopen_replace: the temporary and the target
    char* replace_target;
};

// Bytes straight from the container at its current place.
size_t vfs_raw_read(VfsFile* f, void* dst, size_t n);
// Starts the gzip member at the current place; 1, or 0 when its header is damaged.
int vfs_gzip_begin(VfsFile* f);
// Up to n decompressed bytes; fewer only at the end (or on damaged data).
size_t vfs_inflate_read(VfsFile* f, void* dst, size_t n);
void vfs_gzip_end(VfsFile* f);

// Opens exactly this path for reading as a plain stream (no ".gz", no index).
VfsFile* vfs_open_raw(const char* path);
