#pragma once
// PNG files for the data set, written into memory through libpng.
#include <cstdint>
#include <string>

// 8-bit RGB (3 channels) or RGBA (4) rows, top row first; the text, when not
// empty, goes into a tEXt chunk before the image (the texture manager's tags).
std::string png_encode(const uint8_t* pixels, int w, int h, int channels, const std::string& text = "");
