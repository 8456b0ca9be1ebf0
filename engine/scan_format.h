#pragma once
// Format strings of the formatted reader: one walker shared by the compile-time
// argument check, the run-time interpreter and the fuzz target, so the three can
// never disagree about what a format means.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

// What a destination pointer holds.
enum class ScanKind : uint8_t { none, int_, short_, float_, double_, long_double, chars };

// One element of a format.
struct ScanSpec {
    enum Type : uint8_t { end, space, literal, percent, conversion, invalid };
    Type type = end;
    char conv = 0;          // d i o x X f s c [ n, or the unknown character
    char size = 0;          // 0, 'h', 'l', or 'L' (for "ll", "L" and "q")
    bool suppress = false;  // '*'
    bool negate = false;    // "[^...]"
    int32_t width = 0;      // 0 = none
    char byte = 0;          // for Type literal
    size_t set_begin = 0, set_end = 0;  // members of a scan set: fmt[set_begin, set_end)
    size_t next = 0;        // index just behind this element
};

constexpr bool scan_is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The element of fmt that starts at pos.
constexpr ScanSpec scan_next_spec(std::string_view fmt, size_t pos) {
    ScanSpec s;
    if (pos >= fmt.size()) {
        s.type = ScanSpec::end;
        s.next = pos;
        return s;
    }
    char c = fmt[pos];
    if (scan_is_space(static_cast<unsigned char>(c))) {
        s.type = ScanSpec::space;
        while (pos < fmt.size() && scan_is_space(static_cast<unsigned char>(fmt[pos]))) pos++;
        s.next = pos;
        return s;
    }
    if (c != '%') {
        s.type = ScanSpec::literal;
        s.byte = c;
        s.next = pos + 1;
        return s;
    }
    pos++;
    if (pos < fmt.size() && fmt[pos] == '%') {
        s.type = ScanSpec::percent;
        s.next = pos + 1;
        return s;
    }
    if (pos < fmt.size() && fmt[pos] == '*') {
        s.suppress = true;
        pos++;
    }
    while (pos < fmt.size() && fmt[pos] >= '0' && fmt[pos] <= '9') {
        if (s.width < 100000000) s.width = s.width * 10 + (fmt[pos] - '0');
        pos++;
    }
    if (pos < fmt.size()) {
        if (fmt[pos] == 'h') {
            s.size = 'h';
            pos++;
        } else if (fmt[pos] == 'l') {
            s.size = 'l';
            pos++;
            if (pos < fmt.size() && fmt[pos] == 'l') {
                s.size = 'L';
                pos++;
            }
        } else if (fmt[pos] == 'L' || fmt[pos] == 'q') {
            s.size = 'L';
            pos++;
        }
    }
    if (pos >= fmt.size()) {
        s.type = ScanSpec::invalid;
        s.next = pos;
        return s;
    }
    s.conv = fmt[pos++];
    s.type = ScanSpec::conversion;
    switch (s.conv) {
    case 'd': case 'i': case 'o': case 'x': case 'X': case 'f': case 's': case 'c': case 'n':
        break;
    case '[': {
        if (pos < fmt.size() && fmt[pos] == '^') {
            s.negate = true;
            pos++;
        }
        s.set_begin = pos;
        // The first member may be ']' itself.
        if (pos < fmt.size()) pos++;
        while (pos < fmt.size() && fmt[pos] != ']') pos++;
        if (pos >= fmt.size() || s.set_begin >= fmt.size()) {
            s.type = ScanSpec::invalid;
            s.next = fmt.size();
            return s;
        }
        s.set_end = pos;
        pos++;
        break;
    }
    default:
        s.type = ScanSpec::invalid;
        break;
    }
    s.next = pos;
    return s;
}

// The destination kind a conversion needs.
constexpr ScanKind scan_spec_kind(const ScanSpec& s) {
    switch (s.conv) {
    case 'd': case 'i': case 'o': case 'x': case 'X': case 'n':
        return s.size == 'h' ? ScanKind::short_ : ScanKind::int_;
    case 'f':
        return s.size == 0 ? ScanKind::float_ : s.size == 'l' ? ScanKind::double_ : ScanKind::long_double;
    case 's': case 'c': case '[':
        return ScanKind::chars;
    default:
        return ScanKind::none;
    }
}

// Destination types the reader accepts: int*, short*, float*, double*, long double*,
// char arrays (by reference), std::span<char>, and char* for a single "%c".
template <class T>
struct ScanArgTraits {
    static constexpr ScanKind kind = ScanKind::none;
    static constexpr size_t capacity = 0;  // 0 = known only at run time
};
template <> struct ScanArgTraits<int*> { static constexpr ScanKind kind = ScanKind::int_; static constexpr size_t capacity = 0; };
template <> struct ScanArgTraits<short*> { static constexpr ScanKind kind = ScanKind::short_; static constexpr size_t capacity = 0; };
template <> struct ScanArgTraits<float*> { static constexpr ScanKind kind = ScanKind::float_; static constexpr size_t capacity = 0; };
template <> struct ScanArgTraits<double*> { static constexpr ScanKind kind = ScanKind::double_; static constexpr size_t capacity = 0; };
template <> struct ScanArgTraits<long double*> { static constexpr ScanKind kind = ScanKind::long_double; static constexpr size_t capacity = 0; };
template <> struct ScanArgTraits<char*> { static constexpr ScanKind kind = ScanKind::chars; static constexpr size_t capacity = 1; };
template <size_t N> struct ScanArgTraits<char[N]> { static constexpr ScanKind kind = ScanKind::chars; static constexpr size_t capacity = N; };
template <> struct ScanArgTraits<std::span<char>> { static constexpr ScanKind kind = ScanKind::chars; static constexpr size_t capacity = 0; };
template <size_t N> struct ScanArgTraits<std::span<char, N>> { static constexpr ScanKind kind = ScanKind::chars; static constexpr size_t capacity = N; };

template <class T>
using ScanArgTraitsOf = ScanArgTraits<std::remove_cv_t<std::remove_reference_t<T>>>;

// Never defined: calling one in a constant evaluation stops the build, and the
// compiler's message names the function, so the name says what is wrong.
void scan_format_error_unknown_conversion();
void scan_format_error_too_few_arguments();
void scan_format_error_too_many_arguments();
void scan_format_error_argument_type_does_not_match_conversion();
void scan_format_error_width_exceeds_destination();

struct ScanArgInfo {
    ScanKind kind;
    size_t capacity;
};

// Checks a format against the destinations' kinds and static capacities.
constexpr void scan_check_format(std::string_view fmt, const ScanArgInfo* args, size_t nargs) {
    size_t pos = 0, used = 0;
    for (;;) {
        ScanSpec s = scan_next_spec(fmt, pos);
        if (s.type == ScanSpec::end) break;
        pos = s.next;
        if (s.type == ScanSpec::invalid) scan_format_error_unknown_conversion();
        if (s.type != ScanSpec::conversion || s.suppress) continue;
        if (used >= nargs) scan_format_error_too_few_arguments();
        const ScanArgInfo& a = args[used++];
        if (a.kind != scan_spec_kind(s)) scan_format_error_argument_type_does_not_match_conversion();
        if (a.kind == ScanKind::chars && a.capacity != 0) {
            size_t need = s.conv == 'c' ? size_t(s.width ? s.width : 1) : size_t(s.width) + 1;
            if (s.conv != 'c' && a.capacity < 2) scan_format_error_width_exceeds_destination();
            if (need > a.capacity) scan_format_error_width_exceeds_destination();
        }
    }
    if (used != nargs) scan_format_error_too_many_arguments();
}

// A format string checked at compile time against the argument types Args.
template <class... Args>
struct ScanFormat {
    const char* text;
    consteval ScanFormat(const char* s) : text(s) {
        constexpr ScanArgInfo infos[sizeof...(Args) + 1] = {
            {ScanArgTraitsOf<Args>::kind, ScanArgTraitsOf<Args>::capacity}..., {ScanKind::none, 0}};
        scan_check_format(std::string_view(s), infos, sizeof...(Args));
    }
};
