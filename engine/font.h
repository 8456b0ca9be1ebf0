#pragma once
// The bitmap fonts that draw every text on screen.

// Loads the main font sheet and the two digit sheets.
void font_init();
