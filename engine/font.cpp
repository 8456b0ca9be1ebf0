#include "engine/font.h"

// The font sheets arrive with the text renderer; until then number plates stay blank.
void font_init() {}
void font_draw_text_into_image(uint8_t*, int32_t, int32_t, float, float, float, float, const char*) {}
