#include "engine/font.h"

// The font sheets arrive with the text renderer.
void font_init() {}
