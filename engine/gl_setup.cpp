/*
 * Turns the strings of the current OpenGL context into flags, and the flags into callable
 * extension functions, kept in two globals. gl_init_extensions drives this: the strings are copied
 * and searched first, then the texture units are asked for, and last the entry points are fetched.
 * That order matters because the later steps read the flags set by the first. Running it again for
 * a new context replaces the strings, flags and pointers.
 */
#include "engine/gl_setup.h"

#include "engine/scan.h"
#include "engine/util_alloc.h"
#include "platform/vorn_log.h"
#include "platform/vorn_window.h"

#include <cstdlib>
#include <cstring>

GlCaps g_gl_caps;
GlFunctions g_glf;

namespace {

// The result is a heap copy even for a missing string, so free_strings can free each field without
// asking where it came from.
char* copy_or_null_text(const char* s) { return util_xstrdup(s ? s : "NULL"); }

void free_strings(GlCaps* caps) {
    for (char** s : {&caps->vendor, &caps->renderer, &caps->version, &caps->extensions}) {
        std::free(*s);
        *s = nullptr;
    }
}

// glGetString returns NULL on an error, for example without a current context.
const char* driver_string(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : nullptr;
}

bool gate_open(const GlCaps& caps, GlGate gate) {
    switch (gate) {
        case GlGate::multitexture: return caps.multitexture;
        case GlGate::framebuffer_object: return caps.framebuffer_object;
        case GlGate::shader_objects: return caps.shader_objects;
        case GlGate::vertex_shader: return caps.vertex_shader;
    }
    // A value outside the enumerators counts as a closed gate, which leaves its pointer NULL.
    return false;
}

}  // namespace

int gl_extension_present(const char* list, const char* name) {
    if (!list || !name || !*name) return 0;
    const size_t n = std::strlen(name);
    // A hit inside a longer word is not the end of the search: for "GL_EXT_texture" in
    // "GL_EXT_texture3D GL_EXT_texture" the first hit fails on '3' and the second counts.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p++) {
        // The test for the list's start comes first, so p[-1] is not read in front of it.
        bool starts = p == list || p[-1] == ' ';
        bool ends = p[n] == ' ' || p[n] == '\0';
        if (starts && ends) return 1;
    }
    return 0;
}

void gl_caps_from_strings(GlCaps* caps, const char* vendor, const char* renderer, const char* version,
                          const char* extensions) {
    // The old strings go before the new ones are copied, so the arguments must not point at the
    // strings of caps itself.
    free_strings(caps);
    caps->vendor = copy_or_null_text(vendor);
    caps->renderer = copy_or_null_text(renderer);
    caps->version = copy_or_null_text(version);
    caps->extensions = copy_or_null_text(extensions);
    int major = 0, minor = 0;
    // Both numbers must be read: "2.1 build" gives 2 and 1, while "2" alone resets both to 0.
    if (!version || scan_text(version, "%d.%d", &major, &minor) != 2) major = minor = 0;
    caps->major = major;
    caps->minor = minor;
    // A missing extension string holds no extension (not even one named "NULL").
    caps->generate_mipmap = gl_extension_present(extensions, "GL_SGIS_generate_mipmap");
    caps->framebuffer_object = gl_extension_present(extensions, "GL_EXT_framebuffer_object");
    caps->multitexture = gl_extension_present(extensions, "GL_ARB_multitexture");
    caps->fragment_shader = gl_extension_present(extensions, "GL_ARB_fragment_shader");
    caps->vertex_shader = gl_extension_present(extensions, "GL_ARB_vertex_shader");
    caps->shader_objects = gl_extension_present(extensions, "GL_ARB_shader_objects");
}

void gl_init_extensions() {
    GlCaps& c = g_gl_caps;
    gl_caps_from_strings(&c, driver_string(GL_VENDOR), driver_string(GL_RENDERER), driver_string(GL_VERSION),
                         driver_string(GL_EXTENSIONS));
    // Cleared first, so a count from an earlier context can't outlive its extension.
    c.texture_units = 0;
    if (c.multitexture) {
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        c.texture_units = units;
        vorn_log("%d texture units\n", c.texture_units);
    }
    gl_fetch_entry_points();
}

void gl_fetch_entry_points() {
    const GlCaps& c = g_gl_caps;
    // Every pointer is set afresh, so none survives from an earlier context.
#define GL_FETCH(gate, type, name) \
    g_glf.name = gate_open(c, gate) ? reinterpret_cast<type>(vorn_gl_proc(#name)) : nullptr;
    GL_ENTRY_POINTS(GL_FETCH)
#undef GL_FETCH
}

void gl_caps_reset_for_tests() {
    // The strings must be freed before the assignment below overwrites their only pointers.
    free_strings(&g_gl_caps);
    g_gl_caps = GlCaps{};
    g_glf = GlFunctions{};
}
