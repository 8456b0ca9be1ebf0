#pragma once
// The track editor as race control and the track load drive it.

// The editor's state for the freshly loaded track (the race state's terrain
// and folder), and its release at track free.
void edit_init();
void edit_free();
// Offers a key event to the editor; 1 when it used the event.
int edit_key(int code, int down);
// The editor's update in each tick of the editor view.
void edit_update();
// Draws the editor view: the map (edit_draw_map), then the panel.
void edit_draw();
void edit_draw_map();
