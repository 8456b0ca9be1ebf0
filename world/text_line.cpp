/*
 * Takes fields off the front of one line: each read first drops leading blanks from rest, then
 * removes its token, so calls made in field order walk the line from left to right. A failed
 * expect, number or integer leaves the token in place for another try, while vector3 stays
 * wherever it stopped.
 */
#include "world/text_line.h"

#include <charconv>
#include <cmath>

void TextLine::skip_blanks() {
    size_t i = 0;
    while (i < rest.size() && text_is_blank(rest[i])) i++;
    rest.remove_prefix(i);
}

std::string_view TextLine::word() {
    skip_blanks();
    size_t i = 0;
    while (i < rest.size() && !text_is_blank(rest[i])) i++;
    std::string_view w = rest.substr(0, i);
    rest.remove_prefix(i);
    return w;
}

bool TextLine::expect(char c) {
    skip_blanks();
    if (rest.empty() || rest[0] != c) return false;
    rest.remove_prefix(1);
    return true;
}

bool TextLine::number(float* out) {
    skip_blanks();
    const char* b = rest.data();
    const char* e = b + rest.size();
    // from_chars refuses a leading '+', so it is stepped over here.
    if (b != e && *b == '+') b++;
    // Only the plain decimal forms: no "inf", "nan" or hexadecimal.
    if (b == e || !(*b == '-' || *b == '.' || (*b >= '0' && *b <= '9'))) return false;
    float v;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    // The first-character test lets "-inf" through, so the finite check has to catch it.
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    *out = v;
    rest.remove_prefix(size_t(r.ptr - rest.data()));
    return true;
}

bool TextLine::integer(int* out) {
    skip_blanks();
    const char* b = rest.data();
    const char* e = b + rest.size();
    if (b != e && *b == '+') b++;
    int v;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc()) return false;
    *out = v;
    rest.remove_prefix(size_t(r.ptr - rest.data()));
    return true;
}

bool TextLine::vector3(float out[3]) {
    float v[3];
    // Parsed into v first, so a failure leaves out untouched.
    if (!expect('[') || !number(&v[0]) || !number(&v[1]) || !number(&v[2]) || !expect(']')) return false;
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    return true;
}

bool TextLine::at_end() {
    skip_blanks();
    return rest.empty();
}
