// The object tools (timing gates, billboards, statues, tile map, decals): their
// presses, drags and keys change nothing yet.
#include "editor/editor_tools.h"

void edit_gate_press() {}
void edit_gate_drag() {}
void edit_billboard_press() {}
void edit_billboard_drag() {}
void edit_billboard_delete() {}
void edit_statue_pick() {}
void edit_statue_drag() {}
void edit_statue_delete() {}
void edit_statue_duplicate() {}
void edit_statue_interpolate() {}
void edit_tile_paint() {}
void edit_decal_pick() {}
void edit_decal_drag() {}
void edit_decal_add(int) {}
void edit_decal_delete(float) {}
