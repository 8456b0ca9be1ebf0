#pragma once
// Our predictive image formats: "Z6" (RGB) and "Z7" (RGBA). Each stored byte is
// the value minus a prediction from the pixels before it, modulo 256.
#include <cstdint>
#include <string>

// A whole file from rows of channels (3: Z6, 4: Z7) bytes per pixel, top row first.
std::string z67_encode(const uint8_t* pixels, int w, int h, int channels);
