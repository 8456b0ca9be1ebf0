#pragma once
// printf-style formatting into a std::string, for the menus' and the HUD's texts.
#include <cstdio>
#include <string>

template <typename... T>
std::string ui_format(const char* fmt, T... v) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, fmt, v...);
    return buf;
}
