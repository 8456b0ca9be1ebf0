#pragma once
// The track editor as the main loop drives it in the editor view.

// Offers a key event to the editor; 1 when it used the event.
int edit_key(int code, int down);
// The editor's update in each tick of the editor view.
void edit_update();
// Draws the editor view.
void edit_draw();
