#pragma once
// The information overlay drawn over every view after the scene, from the
// top left of a screen area 50 lines high: the results table once the leader
// has finished (with the total race time and the penalties when final), the
// frame rate, race time and render statistics lines when asked for, and the
// visible message lines, oldest first.
#include <string>
#include <vector>

// The overlay of the viewed slot (g_viewed_slot).
void hud_draw_info();
void hud_draw_info_slot(int slot);
// Zeroes the render statistics' running maxima (the console's "renderstats").
void hud_render_stats_reset();

// The lines beside the table: "FPS - %d" (and the longest frame time reset),
// "Time - %d:%02d.%d ", "Ping - %dms (%dms offset)" online, the six render
// statistics; in the order drawn.
std::vector<std::string> hud_info_lines();
