// The message lines on screen.
#include "engine/font.h"
#include "engine/message_log.h"

#include <GL/gl.h>

int util_draw_messages() {
    const int n = g_messages.visible;
    for (int k = 0; k < n; k++) {
        glPushMatrix();
        // Measured from the caller's origin each time, as the matrix is restored after every line.
        glTranslatef(0, -float(k), 0);
        font_draw_text_shadow_grey(util_visible_message(k));
        glPopMatrix();
    }
    return n;
}
