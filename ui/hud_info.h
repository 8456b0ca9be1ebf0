#pragma once
// The information overlay drawn over every view after the scene: so far the
// visible message lines, oldest first, from the top left of a screen area 50
// lines high.
void hud_draw_info();
