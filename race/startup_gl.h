#pragma once
// The OpenGL work of start-up, inside the window's first frame.
#include <cstdint>

struct VornWindow;

// Framebuffer objects with at least 4 texture units: what the graphics menu shows.
extern int g_fbo_available;

// The images of the HUD and the title, loaded inside the first frame (0 when missing).
struct StartupTextures {
    uint32_t tach, shifter, pitboard, title;
};
extern StartupTextures g_startup_textures;

// Logs the driver's strings, sets up the extensions and shader programs and
// the GL-dependent run-time parameters, the clear colour, culling and pixel
// alignment, then loads the fonts and the HUD and title images.
void startup_gl_first_frame(VornWindow* w);

// Waits for the window's first frame (162 waits of 1/16 s at most), does the
// set-up above inside it and ends it; false when no frame came, the swap
// failed or a quit signal is pending (it is left pending).
bool startup_first_frame(VornWindow* w);
