#include "editor/editor_view.h"

// No editing tools yet: the editor view shows the empty frame and uses no key.
void edit_init() {}
void edit_free() {}

int edit_key(int code, int down) {
    (void)code;
    (void)down;
    return 0;
}

void edit_update() {}
void edit_draw() {}
