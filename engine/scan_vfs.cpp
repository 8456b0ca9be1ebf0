// The formatted reader over a stream.
#include "engine/scan.h"
#include "engine/vfs.h"

namespace {

// These adapters turn the untyped ctx back into the stream that scan_source_vfs stored there.
int stream_getc(void* ctx) { return vfs_getc(static_cast<VfsFile*>(ctx)); }
int stream_peekc(void* ctx) { return vfs_peekc(static_cast<VfsFile*>(ctx)); }
size_t stream_read(void* ctx, void* buf, size_t n) { return vfs_read(static_cast<VfsFile*>(ctx), buf, n); }

}  // namespace

// The source only borrows f: the stream must stay open while the source is in use, and both share
// one read position.
ScanSource scan_source_vfs(VfsFile* f) { return {f, stream_getc, stream_peekc, stream_read}; }

int vfs_scan_int(VfsFile* f, int* dest, int base, int width) { return scan_int(scan_source_vfs(f), dest, base, width); }
int vfs_read_int(VfsFile* f) { return scan_read_int(scan_source_vfs(f)); }
void vfs_skip_comments(VfsFile* f) { scan_skip_comments(scan_source_vfs(f)); }
