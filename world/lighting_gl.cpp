/*
 * Copies the track's sun, ambient light and fog into fixed-function OpenGL state. Both functions
 * only read the globals, so they must be called again after another track's lighting is read.
 */
#include "world/lighting_gl.h"

#include "engine/race_state.h"
#include "world/lighting.h"

#include <GL/gl.h>

void lighting_gl_sun() {
    const Lighting& l = g_lighting;
    // The fourth component 0 makes this a direction rather than a place, so the modelview's
    // translation has no effect on it.
    const float position[4] = {l.sun_vector[0], l.sun_vector[1], l.sun_vector[2], 0};
    const float ambient[4] = {l.ambient[0], l.ambient[1], l.ambient[2], 1};
    const float colour[4] = {l.sun_colour[0], l.sun_colour[1], l.sun_colour[2], 1};
    const float global[4] = {l.global_ambient[0], l.global_ambient[1], l.global_ambient[2], 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
}

void lighting_gl_fog() {
    const float colour[4] = {g_race.fog_colour[0], g_race.fog_colour[1], g_race.fog_colour[2], 1};
    // A negative density from the file counts as no fog.
    const bool on = g_race.fog_density > 0;
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, on ? g_race.fog_density : 0.0f);
    glFogfv(GL_FOG_COLOR, colour);
    if (on)
        glEnable(GL_FOG);
    else
        glDisable(GL_FOG);
}
