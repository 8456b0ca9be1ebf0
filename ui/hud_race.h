#pragma once
// The head-up display of the viewed rider, drawn over the riding views after
// the scene: tachometer with the gear, pitboard, lapping warning, lean
// indicator, minimap and the race-start caption.
#include <cstdint>

// The viewed slot's HUD (g_viewed_slot); the minimap and the caption also
// without a bike in the slot.
void hud_draw_race();
// The HUD of a given slot; hud_draw_race calls it for the viewed one.
void hud_draw_race_slot(int slot);
// A ring segment from angle a0 to a1 (radians clockwise from straight up)
// between radii r0 and r1, coloured c0 at r0 and c1 at r1 (RGBA), as a quad
// strip of floor(|a1 - a0| 31 / pi) + 2 vertex pairs.
void hud_arc(float a0, float a1, float r0, float r1, const float c0[4], const float c1[4]);
// The lean the indicator shows: the ground normal under the frame body in the
// body's own axes, atan2 of its sideways and upward parts (radians).
float hud_lean_against_ground(const float normal[3], const float rotation[12]);
