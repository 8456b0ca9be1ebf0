/*
 * Brings OpenGL up inside the window's first frame. startup_first_frame polls until the window
 * gives a frame, runs startup_gl_first_frame inside it and reports whether ending the frame
 * worked. The set-up installs the GL texture and terrain drivers before it loads fonts and images.
 * A headless window takes the same path with the direct GL calls left out.
 */
#include "race/startup_gl.h"

#include "engine/font.h"
#include "engine/gl_setup.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"
#include "platform/vorn_events.h"
#include "platform/vorn_log.h"
#include "platform/vorn_signals.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/app_hooks.h"
#include "race/render_derive.h"
#include "world/terrain_gpu.h"
#include "world/track.h"

#include <GL/gl.h>

int g_fbo_available = 0;
StartupTextures g_startup_textures;

namespace {

// A headless window is not asked for GL strings, and glGetString may return null on an error; the
// fixed text keeps the %s of the log calls valid.
const char* gl_text(VornWindow* w, GLenum name) {
    if (vorn_window_is_headless(w)) return "NULL";
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "NULL";
}

}  // namespace

void startup_gl_first_frame(VornWindow* w) {
    vorn_log("GL_VENDOR: %s\n", gl_text(w, GL_VENDOR));
    vorn_log("GL_RENDERER: %s\n", gl_text(w, GL_RENDERER));
    vorn_log("GL_VERSION: %s\n", gl_text(w, GL_VERSION));
    vorn_log("GL_EXTENSIONS: %s\n", gl_text(w, GL_EXTENSIONS));
    bool gl = !vorn_window_is_headless(w);
    if (gl) {
        gl_init_extensions();
        tex_set_driver(tex_driver_gl());
        g_terrain_gpu = terrain_gpu_gl();
    }
    g_fbo_available = g_gl_caps.framebuffer_object && g_gl_caps.texture_units >= 4;
    // built stays 0 without a real window, with the setting at 0 or without the capabilities.
    // g_fbo_available does not depend on the setting.
    int built = gl && app_setting("use_shader") != 0 && g_fbo_available ? shader_init() : 0;
    render_options_from_gl(&g_render, g_fbo_available, built);
    if (gl) {
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.196f, 0.6f, 0.8f, 0.0f);
        glEnable(GL_CULL_FACE);
        // Alignment 1 means rows without padding: 5 RGB pixels of 3 bytes take 15 bytes, where
        // GL's default of 4 would expect 16.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (g_render.plain_shading) glShadeModel(GL_FLAT);
        font_init();
    }
    // Loaded before the first track load, so they stay for the whole run.
    g_startup_textures.tach = tex_load("!@tach.png");
    g_startup_textures.shifter = tex_load("!@shifter.png");
    g_startup_textures.pitboard = tex_load("!@pitboard.png");
    g_startup_textures.title = tex_load("!@title.png");
    g_track_title_texture = g_startup_textures.title;
}

bool startup_first_frame(VornWindow* w) {
    constexpr int kWindowWaits = 162;  // about 10 s
    // Pumping lets the system show the window while we wait. A quit signal
    // ends the wait and stays pending for the caller.
    for (int attempt = 1;; attempt++) {
        if (vorn_quit_signal_pending()) return false;
        vorn_pump_messages(w);
        if (vorn_gl_begin_frame(w)) break;
        // The last failed attempt returns without sleeping, so 162 attempts have 161 sleeps of
        // 1/16 s between them.
        if (attempt >= kWindowWaits) return false;
        vorn_sleep_unless_quit(0, 62500);
    }
    startup_gl_first_frame(w);
    return vorn_gl_end_frame(w) != 0;
}
