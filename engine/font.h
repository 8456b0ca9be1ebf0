#pragma once
// The bitmap fonts that draw every text on screen.
#include <cstdint>

// Loads the main font sheet and the two digit sheets.
void font_init();

// Paints text in the digit faces into an RGBA image of w x h (level 0),
// centred, blended with colour r, g, b and strength a (each 0..1); nothing
// happens without the digit sheets.
void font_draw_text_into_image(uint8_t* pixels, int32_t w, int32_t h, float r, float g, float b, float a,
                               const char* text);
