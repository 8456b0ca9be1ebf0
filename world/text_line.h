#pragma once
// Scanning of one text line held in memory (the keyword files of a track).
// Numbers are read without the locale and must be finite.
#include <string_view>

struct TextLine {
    std::string_view rest;

    void skip_blanks();
    // The next word (up to a blank), blanks before it skipped; empty at the end.
    std::string_view word();
    // Takes the character c after optional blanks; false (nothing taken) otherwise.
    bool expect(char c);
    bool number(float* out);
    bool integer(int* out);
    // " [ x y z ] "
    bool vector3(float out[3]);
    bool at_end();
};

inline bool text_is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
