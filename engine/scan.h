#pragma once
// The formatted reader: scanf-like parsing straight from a byte source with one
// byte of look-ahead, so a byte that stops a conversion stays for the next read.
// Every text file of the game is read with it.
//
// Formats are checked at compile time against the destinations: a wrong pointer
// type, a missing or extra argument, an unknown conversion or a width that does
// not fit a char array is a build error. "%s", "%c" and "%[" write into char
// arrays (passed by reference) or std::span<char>; a conversion never writes past
// the destination, whatever the width says.
#include "engine/scan_format.h"

#include <climits>
#include <cstddef>
#include <string_view>

struct VfsFile;

// A byte source: getc takes the next byte, peekc looks at it without taking it
// (both 0..255, or -1 at the end); read takes up to n bytes, look-ahead first.
struct ScanSource {
    void* ctx;
    int (*getc)(void* ctx);
    int (*peekc)(void* ctx);
    size_t (*read)(void* ctx, void* buf, size_t n);
};

// Bytes in memory as a source (tests, fuzzing, lines already read).
struct ScanMemory {
    const unsigned char* data;
    size_t size;
    size_t pos;
};
ScanMemory scan_memory(std::string_view bytes);
ScanSource scan_source_memory(ScanMemory* m);
// A stream as a source.
ScanSource scan_source_vfs(VfsFile* f);

// One destination of a conversion, after the compile-time check.
struct ScanArg {
    ScanKind kind;
    void* ptr;
    size_t capacity;  // bytes, for chars
};

// Runs a format over a source. The arguments are checked again at run time
// (kind and count), so a format that did not pass the compile-time check can
// only stop early, never write where it should not.
// Returns the number of assignments, or -1 on a literal mismatch or when the
// input ends before the first assignment.
int scan_run(const ScanSource& src, std::string_view fmt, const ScanArg* args, size_t nargs);

// The integer conversion of %d (base 10), %i (0: by prefix), %o (8), %x (16):
// 1 when a number was stored, 0 when none matched, -1 at the end of input.
// width 0 is unlimited. A value beyond 32 bits saturates; base 10 clamps to int.
int scan_int(const ScanSource& src, int* dest, int base, int width);
int vfs_scan_int(VfsFile* f, int* dest, int base, int width);

// The run-time record of one checked destination.
template <class T>
ScanArg scan_arg(T&& a) {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    static_assert(ScanArgTraitsOf<T>::kind != ScanKind::none, "not a destination the reader can fill");
    if constexpr (std::is_array_v<U>) {
        return {ScanKind::chars, a, sizeof(U)};
    } else if constexpr (requires { a.data(); a.size(); }) {
        return {ScanKind::chars, a.data(), a.size()};
    } else {
        return {ScanArgTraitsOf<T>::kind, a, sizeof(*a)};
    }
}

// The reader over any source.
template <class... Args>
int scan_from(const ScanSource& src, ScanFormat<std::type_identity_t<Args>...> fmt, Args&&... args) {
    const ScanArg list[sizeof...(Args) + 1] = {scan_arg(args)..., ScanArg{ScanKind::none, nullptr, 0}};
    return scan_run(src, fmt.text, list, sizeof...(Args));
}

// The reader over a stream.
template <class... Args>
int vfs_scanf(VfsFile* f, ScanFormat<std::type_identity_t<Args>...> fmt, Args&&... args) {
    const ScanArg list[sizeof...(Args) + 1] = {scan_arg(args)..., ScanArg{ScanKind::none, nullptr, 0}};
    return scan_run(scan_source_vfs(f), fmt.text, list, sizeof...(Args));
}

// The reader over text in memory (an sscanf that cannot overflow).
template <class... Args>
int scan_text(std::string_view text, ScanFormat<std::type_identity_t<Args>...> fmt, Args&&... args) {
    ScanMemory m = scan_memory(text);
    const ScanArg list[sizeof...(Args) + 1] = {scan_arg(args)..., ScanArg{ScanKind::none, nullptr, 0}};
    return scan_run(scan_source_memory(&m), fmt.text, list, sizeof...(Args));
}

// fgets over a source: at most size - 1 bytes, up to and including a newline,
// NUL-terminated; NULL when the input ended before any byte (or size < 1).
char* scan_gets(const ScanSource& src, char* buf, int size);

// The value read with "%d", or INT_MIN when none could be read.
int vfs_read_int(VfsFile* f);
int scan_read_int(const ScanSource& src);
// Skips blanks and every following line that begins with '#'.
void vfs_skip_comments(VfsFile* f);
void scan_skip_comments(const ScanSource& src);
