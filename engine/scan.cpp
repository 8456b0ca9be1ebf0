// The formatted reader's interpreter.
#include "engine/scan.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The source with a count of the bytes this call took (for %n).
struct Cursor {
    // Held by reference, so the ScanSource must outlive the Cursor. The copies made in scan_run
    // and scan_int live only as long as the call.
    const ScanSource& src;
    int64_t taken = 0;

    int peek() { return src.peekc(src.ctx); }
    int take() {
        int c = src.getc(src.ctx);
        // The end marker -1 is not a byte, so it leaves the count alone and %n reports only what
        // was really consumed.
        if (c >= 0) taken++;
        return c;
    }
    // Skips white space; the next byte, or -1 at the end.
    int skip_space() {
        // Looking before taking leaves the first non-space byte in the source for the conversion
        // that follows.
        int c = peek();
        while (c >= 0 && scan_is_space(c)) {
            take();
            c = peek();
        }
        return c;
    }
};

// Outcome of one conversion.
enum Result { matched, no_match, at_end };

// Letters of either case give 10 to 35, and the caller rejects digits that are too large for its
// base. The end marker -1 falls in none of the ranges, so it ends a number like any other
// non-digit.
int digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// One past the largest 32-bit value. A magnitude held here means "too large", whatever digits
// follow.
constexpr uint64_t kBeyond32 = uint64_t(1) << 32;

// Takes an optional sign (it counts in the width); true for '-'.
bool take_sign(Cursor& in, int* used) {
    int c = in.peek();
    if (c != '+' && c != '-') return false;
    in.take();
    (*used)++;
    return c == '-';
}

// Reads white space, a sign, an optional prefix and digits, taking each byte only after a peek has
// accepted it. White space does not count in the width, but the sign and the prefix do.
Result convert_int(Cursor& in, int* out, int base, int width) {
    if (in.skip_space() < 0) return at_end;
    const int limit = width > 0 ? width : INT_MAX;
    int used = 0;
    const bool negative = take_sign(in, &used);
    int c = in.peek();
    bool any = false;
    if (base == 0) {
        base = 10;
        // Base 0 lets the prefix decide: "0x1F" gives 31, "017" gives 15 and "17" stays decimal.
        // The zero has to be taken before the x can be seen, because the source offers one byte of
        // look-ahead. After "0x" at least one hexadecimal digit is still needed for a match.
        if (c == '0' && used < limit) {
            in.take();
            used++;
            c = in.peek();
            if ((c == 'x' || c == 'X') && used < limit) {
                in.take();
                used++;
                base = 16;
                c = in.peek();
            } else {
                base = 8;
                any = true;  // a lone "0"
            }
        }
    }
    uint64_t magnitude = 0;
    while (used < limit) {
        int d = digit_value(in.peek());
        if (d < 0 || d >= base) break;
        in.take();
        used++;
        any = true;
        // The old magnitude is at most 2^32, so even in base 16 the product stays near 2^36 and
        // cannot wrap 64 bits before the clamp below.
        magnitude = magnitude * uint64_t(base) + uint64_t(d);
        if (magnitude >= kBeyond32) magnitude = kBeyond32;  // saturate, never overflow
    }
    if (!any) return no_match;
    int value;
    if (magnitude >= kBeyond32) {
        value = negative ? INT_MIN : INT_MAX;
    } else if (base == 10) {
        // The negative side reaches one further than the positive: 2147483648 with a minus is
        // exactly INT_MIN. Negating in 64 bits keeps that case from overflowing.
        if (negative) value = magnitude > uint64_t(INT_MAX) + 1 ? INT_MIN : int(-int64_t(magnitude));
        else value = magnitude > uint64_t(INT_MAX) ? INT_MAX : int(magnitude);
    } else {
        // Octal and hexadecimal keep their 32-bit pattern: "ffffffff" is -1.
        uint32_t u = uint32_t(magnitude);
        // Unsigned negation wraps by definition, so "-1" in hexadecimal becomes the pattern
        // ffffffff, which is -1 again as an int.
        if (negative) u = 0u - u;
        value = int(u);
    }
    if (out) *out = value;
    return matched;
}

// 10^e for e >= 0, by binary powering in extended precision.
long double power_of_ten(int64_t e) {
    // Entry i is 10 to the power 2^i, so each set bit of e selects one factor. For e = 300, which
    // is 256 + 32 + 8 + 4, the product is 1e256 * 1e32 * 1e8 * 1e4.
    static const long double kPowers[12] = {1e1L, 1e2L, 1e4L, 1e8L, 1e16L, 1e32L,
                                            1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L};
    long double p = 1.0L;
    // The twelve entries cover exponents up to 4095; larger ones are brought down in steps of
    // 4096. The caller's limit of 100000 keeps this to 24 rounds.
    while (e >= 4096) {
        p *= 1e4096L;
        e -= 4096;
    }
    for (int i = 0; i < 12; i++)
        if (e & (int64_t(1) << i)) p *= kPowers[i];
    return p;
}

// Exponents this far out are already zero or infinite in every stored type.
constexpr int64_t kExponentLimit = 100000;
// Past this the mantissa has more digits than extended precision keeps; further
// digits only move the exponent, so no digit string can overflow it.
constexpr long double kMantissaLimit = 1e30L;

// Collects the digits as one whole number and tracks the decimal point in the exponent. "12.5"
// becomes mantissa 125 with exponent -1, and a following "e3" makes the exponent 2, giving 12500.
Result convert_float(Cursor& in, long double* out, int width) {
    if (in.skip_space() < 0) return at_end;
    const int limit = width > 0 ? width : INT_MAX;
    int used = 0;
    const bool negative = take_sign(in, &used);
    long double mantissa = 0.0L;
    int64_t exponent = 0;
    bool any = false, point = false;
    while (used < limit) {
        const int c = in.peek();
        if (c >= '0' && c <= '9') {
            in.take();
            used++;
            any = true;
            // Once the mantissa is full, a further digit before the point still multiplies the
            // value by ten, so it raises the exponent. A further digit after the point is too
            // small to matter and is only consumed.
            if (mantissa < kMantissaLimit) {
                mantissa = mantissa * 10.0L + (c - '0');
                if (point) exponent--;
            } else if (!point) {
                exponent++;
            }
        } else if (c == '.' && !point) {
            in.take();
            used++;
            point = true;
        } else {
            break;
        }
    }
    if (!any) return no_match;
    if (used < limit && (in.peek() == 'e' || in.peek() == 'E')) {
        in.take();
        used++;
        const bool exp_negative = used < limit && take_sign(in, &used);
        int64_t e = 0;
        while (used < limit) {
            const int c = in.peek();
            if (c < '0' || c > '9') break;
            in.take();
            used++;
            // The test comes before the multiplication, so e can pass the limit by one digit but
            // never beyond 999999. Remaining digits are still taken from the source.
            if (e < kExponentLimit) e = e * 10 + (c - '0');
        }
        exponent += exp_negative ? -e : e;
    }
    // This clamp covers the sum of the written exponent and the shift from the digits, and it
    // bounds the work in power_of_ten.
    if (exponent > kExponentLimit) exponent = kExponentLimit;
    if (exponent < -kExponentLimit) exponent = -kExponentLimit;
    // For negative exponents an infinite power has the reciprocal zero, so very small numbers end
    // as zero.
    long double value = exponent >= 0 ? mantissa * power_of_ten(exponent)
                                      : mantissa * (1.0L / power_of_ten(-exponent));
    if (negative) value = -value;
    if (out) *out = value;
    return matched;
}

// Rounds to a narrower type; values past its range become infinite explicitly.
template <class T>
T narrow_float(long double v, long double max) {
    // C++ leaves the conversion of an out-of-range value undefined, so the range is tested first.
    // For a float, 1e39 exceeds FLT_MAX and is stored as infinity.
    if (v > max) return T(HUGE_VALL);
    if (v < -max) return T(-HUGE_VALL);
    return T(v);
}

// Tests a byte against the members of a scan set as written in the format. The caller must rule
// out the end marker first, since a negated set would otherwise accept -1.
bool in_set(std::string_view fmt, const ScanSpec& s, int c) {
    bool member = false;
    for (size_t i = s.set_begin; i < s.set_end && !member;) {
        unsigned char lo = static_cast<unsigned char>(fmt[i]);
        // A '-' forms a range only with a member on both sides. In "a-c_" the first three bytes
        // are one range and '_' stands alone; in "a-" both bytes are plain members. A reversed
        // range such as "z-a" is swapped and means the same as "a-z".
        if (i + 2 < s.set_end && fmt[i + 1] == '-') {
            unsigned char hi = static_cast<unsigned char>(fmt[i + 2]);
            if (lo > hi) {
                unsigned char t = lo;
                lo = hi;
                hi = t;
            }
            member = c >= lo && c <= hi;
            i += 3;
        } else {
            member = c == lo;
            i += 1;
        }
    }
    return member != s.negate;
}

}  // namespace

// Walks the format one element at a time and stops at the first element that fails. Bytes taken by
// then stay taken, and destinations already filled keep their values.
int scan_run(const ScanSource& src, std::string_view fmt, const ScanArg* args, size_t nargs) {
    Cursor in{src};
    int assigned = 0;
    size_t used = 0;
    size_t pos = 0;
    for (;;) {
        const ScanSpec s = scan_next_spec(fmt, pos);
        pos = s.next;
        switch (s.type) {
        case ScanSpec::end:
        case ScanSpec::invalid:
            return assigned;
        case ScanSpec::space:
            in.skip_space();
            continue;
        case ScanSpec::literal:
            // A mismatch returns -1 even after earlier assignments, and the byte that differed
            // stays in the source. White space is not skipped here unless the format has some
            // before the literal.
            if (in.peek() != static_cast<unsigned char>(s.byte)) return -1;
            in.take();
            continue;
        case ScanSpec::percent:
            if (in.peek() != '%') return -1;
            in.take();
            continue;
        case ScanSpec::conversion:
            break;
        }

        const ScanArg* arg = nullptr;
        if (!s.suppress) {
            // Suppressed conversions use up no argument. The kind must agree before the casts
            // below, since ptr is an untyped pointer.
            if (used >= nargs || args[used].kind != scan_spec_kind(s) || !args[used].ptr) return assigned;
            arg = &args[used++];
        }
        Result r = matched;
        switch (s.conv) {
        case 'd': case 'i': case 'o': case 'x': case 'X': {
            int base = s.conv == 'd' ? 10 : s.conv == 'i' ? 0 : s.conv == 'o' ? 8 : 16;
            int v = 0;
            r = convert_int(in, &v, base, s.width);
            if (r == matched && arg) {
                // The value was clamped to int, not to short, so only its low 16 bits are kept:
                // 70000 is stored as 4464.
                if (arg->kind == ScanKind::short_) *static_cast<short*>(arg->ptr) = static_cast<short>(v);
                else *static_cast<int*>(arg->ptr) = v;
            }
            break;
        }
        case 'f': {
            long double v = 0;
            r = convert_float(in, &v, s.width);
            if (r == matched && arg) {
                if (arg->kind == ScanKind::float_) *static_cast<float*>(arg->ptr) = narrow_float<float>(v, FLT_MAX);
                else if (arg->kind == ScanKind::double_) *static_cast<double*>(arg->ptr) = narrow_float<double>(v, DBL_MAX);
                else *static_cast<long double*>(arg->ptr) = v;
            }
            break;
        }
        case 's': {
            int c = in.skip_space();
            if (c < 0) {
                r = at_end;
                break;
            }
            size_t limit = s.width > 0 ? size_t(s.width) : SIZE_MAX;
            if (arg) {
                // A string needs room for at least one byte and the terminating NUL.
                if (arg->capacity < 2) return assigned;
                // With a capacity of 8 at most 7 bytes are taken. The rest of a longer word stays
                // in the source for the next conversion.
                if (limit > arg->capacity - 1) limit = arg->capacity - 1;
            }
            char* out = arg ? static_cast<char*>(arg->ptr) : nullptr;
            size_t n = 0;
            while (n < limit) {
                c = in.peek();
                if (c < 0 || scan_is_space(c)) break;
                in.take();
                if (out) out[n] = char(c);
                n++;
            }
            if (out) out[n] = 0;
            break;
        }
        case 'c': {
            // Unlike %s, this neither skips white space nor writes a NUL. If the input ends early,
            // the bytes read so far still count as a match and the rest of the destination is left
            // as it was.
            size_t count = s.width > 0 ? size_t(s.width) : 1;
            if (arg && count > arg->capacity) count = arg->capacity;
            if (in.peek() < 0) {
                r = at_end;
                break;
            }
            char* out = arg ? static_cast<char*>(arg->ptr) : nullptr;
            for (size_t n = 0; n < count; n++) {
                int c = in.take();
                if (c < 0) break;
                if (out) out[n] = char(c);
            }
            break;
        }
        case '[': {
            size_t limit = s.width > 0 ? size_t(s.width) : SIZE_MAX;
            if (arg) {
                if (arg->capacity < 2) return assigned;
                if (limit > arg->capacity - 1) limit = arg->capacity - 1;
            }
            char* out = arg ? static_cast<char*>(arg->ptr) : nullptr;
            int c = in.peek();
            if (c < 0) {
                r = at_end;
                break;
            }
            size_t n = 0;
            while (n < limit) {
                c = in.peek();
                if (c < 0 || !in_set(fmt, s, c)) break;
                in.take();
                if (out) out[n] = char(c);
                n++;
            }
            // An empty match fails without touching the destination, so no empty string is ever
            // stored for a set.
            if (n == 0) r = no_match;
            else if (out) out[n] = 0;
            break;
        }
        case 'n': {
            int v = in.taken > INT_MAX ? INT_MAX : int(in.taken);
            if (arg) {
                if (arg->kind == ScanKind::short_) *static_cast<short*>(arg->ptr) = static_cast<short>(v);
                else *static_cast<int*>(arg->ptr) = v;
            }
            // The argument has been used up, but the result does not count it: "%d%n" over "42"
            // returns 1.
            continue;  // not an assignment
        }
        default:
            return assigned;
        }
        // Running out of input is -1 only before the first assignment. "%d %d" over "7" returns 1,
        // and over an empty text -1.
        if (r == at_end) return assigned > 0 ? assigned : -1;
        if (r == no_match) return assigned;
        if (arg) assigned++;
    }
}

int scan_int(const ScanSource& src, int* dest, int base, int width) {
    Cursor in{src};
    Result r = convert_int(in, dest, base, width);
    return r == matched ? 1 : r == no_match ? 0 : -1;
}

int scan_read_int(const ScanSource& src) {
    int v = 0;
    // INT_MIN in the input gives the same result as a failed read, so a caller cannot tell those
    // two apart.
    return scan_from(src, "%d", &v) == 1 ? v : INT_MIN;
}

void scan_skip_comments(const ScanSource& src) {
    for (;;) {
        // The %n is reached only after a comment has matched, so n stays 0 when the next byte is
        // not '#'. The newline is left behind and skipped by the leading space of the format in
        // the next round.
        int n = 0;
        scan_from(src, " #%*[^\n]%n", &n);
        if (n <= 0) return;
    }
}

char* scan_gets(const ScanSource& src, char* buf, int size) {
    if (size < 1) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = src.getc(src.ctx);
        if (c < 0) break;
        buf[n++] = char(c);
        if (c == '\n') break;
    }
    buf[n] = 0;
    // A buffer of one byte has room for the NUL alone, so no byte was tried and an empty result
    // says nothing about the end of the input.
    if (n == 0 && size > 1) return nullptr;
    return buf;
}

namespace {

// The three callbacks share pos inside the ScanMemory. The data is unsigned, so byte 255 cannot be
// mistaken for the -1 at the end.
int memory_getc(void* ctx) {
    auto* m = static_cast<ScanMemory*>(ctx);
    return m->pos < m->size ? m->data[m->pos++] : -1;
}

int memory_peekc(void* ctx) {
    auto* m = static_cast<ScanMemory*>(ctx);
    return m->pos < m->size ? m->data[m->pos] : -1;
}

size_t memory_read(void* ctx, void* buf, size_t n) {
    auto* m = static_cast<ScanMemory*>(ctx);
    // pos never passes size in these callbacks, so the subtraction does not wrap. An empty view
    // may have a null data pointer, which is why memcpy is skipped for zero bytes.
    size_t left = m->size - m->pos;
    if (n > left) n = left;
    if (n) std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return n;
}

}  // namespace

// Only the view's pointer and size are kept, so the bytes must outlive the ScanMemory, and the
// ScanMemory must outlive a source made from it.
ScanMemory scan_memory(std::string_view bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
}

ScanSource scan_source_memory(ScanMemory* m) {
    return {m, memory_getc, memory_peekc, memory_read};
}
