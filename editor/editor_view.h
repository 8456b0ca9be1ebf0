#pragma once
// The track editor as race control and the track load drive it.
#include <cstdint>

// The editor's state for the freshly loaded track (the race state's terrain
// and folder), and its release at track free.
void edit_init();
void edit_free();
// Offers a key event to the editor; 1 when it used the event.
int edit_key(int code, int down);
// The editor's update in each tick of the editor view.
void edit_update();
// Draws the editor view (GL context current): the map, then the panel over it.
void edit_draw();
// The map alone: the whole window cleared, the ground seen from straight
// above (far pages only, except with the Decals tool), the statues and the
// current tool's symbols. Leaves the map's ortho projection and modelview.
void edit_draw_map();
// A band in the ground plane between radius - width/2 and radius + width/2
// around (x, z), feet.
void edit_draw_ring(float x, float z, float radius, float width);
// One gradient's line, start cross and end rings (and the selected one's
// reach); GL state it changes is put back.
void edit_draw_gradient(int32_t index);
