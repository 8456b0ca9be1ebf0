#pragma once
// What the OpenGL driver offers: its strings and version, the five extensions
// the renderers can use, and their entry points. Filled once the window's
// context exists (gl_init_extensions); main thread only, context current.
#include "engine/gl_entry_points.h"

#include <cstdint>

// Slots of the shader programs (engine/shader.h); slot 0 is the fixed-function pipeline.
constexpr int kShaderSlots = 8;

struct GlCaps {
    // The driver's strings (owned copies); "NULL" when the driver returns none.
    char* vendor = nullptr;
    char* renderer = nullptr;
    char* version = nullptr;
    char* extensions = nullptr;
    int major = 0, minor = 0;  // read from the version string with "%d.%d"; 0 when it has none

    int generate_mipmap = 0;     // "GL_SGIS_generate_mipmap"
    int framebuffer_object = 0;  // "GL_EXT_framebuffer_object"
    int multitexture = 0;        // "GL_ARB_multitexture"
    int fragment_shader = 0;     // "GL_ARB_fragment_shader"
    int vertex_shader = 0;       // "GL_ARB_vertex_shader"
    int shader_objects = 0;      // "GL_ARB_shader_objects": gates the program calls
    int texture_units = 0;       // asked only with multitexturing

    // Shader programs per slot (0 when not built) and their uniform locations,
    // looked up at first use (see located; -1 when a program lacks one).
    uint32_t programs[kShaderSlots] = {};
    uint32_t vertex_shaders[kShaderSlots] = {};
    uint32_t fragment_shaders[kShaderSlots] = {};
    int loc_nbones[kShaderSlots] = {}, loc_bone_c[kShaderSlots] = {}, loc_bone_t[kShaderSlots] = {},
        loc_bone_r[kShaderSlots] = {};
    int loc_envmat[kShaderSlots] = {};  // slots 2 and 4
    uint8_t located[kShaderSlots] = {};  // bit 0: bone uniforms looked up, bit 1: envmat

    int current_slot = 0;  // 0..7
    int switches = 0;      // real program switches (statistics)
};

extern GlCaps g_gl_caps;

// Extension entry points, NULL unless the driver has the extension that gates
// them (engine/gl_entry_points.h). Called as g_glf.glActiveTextureARB(...).
struct GlFunctions {
#define GL_FUNCTION_FIELD(gate, type, name) type name;
    GL_ENTRY_POINTS(GL_FUNCTION_FIELD)
#undef GL_FUNCTION_FIELD
};
extern GlFunctions g_glf;

// 1 when name occurs in the blank-separated list as a whole word (preceded by
// the start or a blank, followed by a blank or the end). NULL lists hold nothing.
int gl_extension_present(const char* list, const char* name);

// Fills the strings, the version and the extension flags of caps from the
// driver's strings (NULL stands for a string the driver did not give). Texture
// units, programs and entry points are left alone.
void gl_caps_from_strings(GlCaps* caps, const char* vendor, const char* renderer, const char* version,
                          const char* extensions);

// Reads the driver's strings into g_gl_caps, asks for the texture units (and
// logs "%d texture units\n") with multitexturing, and fetches the entry points
// of the extensions present; every other entry point is NULL.
void gl_init_extensions();
// The entry-point part of the above, by the flags now in g_gl_caps.
void gl_fetch_entry_points();

// Forgets the strings, flags, programs and entry points (tests; no GL calls).
void gl_caps_reset_for_tests();
