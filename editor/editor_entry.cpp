#include "editor/editor_entry.h"

// The editor arrives with its own issue; until then the editor view is empty.
int edit_key(int code, int down) {
    (void)code;
    (void)down;
    return 0;
}
void edit_update() {}
void edit_draw() {}
