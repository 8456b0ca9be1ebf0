/*
 * Builds the GLSL programs of slots 1 to 7 and switches between them, keeping handles, uniform
 * locations and the current slot in g_gl_caps. shader_init compiles and links each slot in turn,
 * then makes each program with extra samplers current to set their units. The set is all or
 * nothing: a failed compile or link deletes every program. Uniforms go to the program in use, so
 * the setters work on the current slot or select one themselves, looking locations up on first
 * use.
 */
#include "engine/shader.h"

#include "engine/render_counters.h"
#include "platform/vorn_log.h"

#include <algorithm>
#include <string>

namespace {

// Bits of located[slot]. They record that a lookup was made, not that it succeeded, so a uniform
// the program lacks is not queried again.
constexpr uint8_t kBonesLocated = 1, kEnvmatLocated = 2;

bool program_calls_present() {
    const GlFunctions& f = g_glf;
    return f.glCreateShaderObjectARB && f.glShaderSourceARB && f.glCompileShaderARB && f.glCreateProgramObjectARB &&
           f.glAttachObjectARB && f.glDetachObjectARB && f.glDeleteObjectARB && f.glLinkProgramARB &&
           f.glUseProgramObjectARB && f.glGetObjectParameterivARB && f.glGetInfoLogARB &&
           f.glGetUniformLocationARB && f.glUniform1iARB && f.glUniform3fvARB && f.glUniformMatrix3fvARB;
}

// Writes an object's information log, when it has one, as "<what> for <name>:\n<log>\n".
void log_info(GLhandleARB object, const char* what, const char* name) {
    // The length counts the terminating NUL, so 1 means an empty log.
    GLint length = 0;
    g_glf.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length <= 1) return;
    std::string text(size_t(length), '\0');
    GLsizei got = 0;
    g_glf.glGetInfoLogARB(object, length, &got, text.data());
    text.resize(size_t(std::clamp<GLsizei>(got, 0, length)));
    if (!text.empty()) vorn_log("%s for %s:\n%s\n", what, name, text.c_str());
}

bool compile(GLhandleARB shader, const char* source, const char* what, const char* name) {
    g_glf.glShaderSourceARB(shader, 1, &source, nullptr);
    g_glf.glCompileShaderARB(shader);
    // Logged before the status is tested, so warnings from a successful compile are written too.
    log_info(shader, what, name);
    GLint ok = 0;
    g_glf.glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
    return ok != 0;
}

// Gives -1 for an empty slot, as GL does for a uniform the linked program does not use; callers
// test for >= 0 before writing.
int location(int slot, const char* uniform) {
    return g_gl_caps.programs[slot] ? g_glf.glGetUniformLocationARB(g_gl_caps.programs[slot], uniform) : -1;
}

void locate_bones(int slot) {
    GlCaps& c = g_gl_caps;
    if (c.located[slot] & kBonesLocated) return;
    c.loc_nbones[slot] = location(slot, "nbones");
    c.loc_bone_c[slot] = location(slot, "bone_c");
    c.loc_bone_t[slot] = location(slot, "bone_t");
    c.loc_bone_r[slot] = location(slot, "bone_r");
    c.located[slot] |= kBonesLocated;
}

// Forgets the handles without deleting the GL objects. Locations become -1 because 0 is a valid
// location.
void clear_slots() {
    GlCaps& c = g_gl_caps;
    for (int i = 0; i < kShaderSlots; i++) {
        c.programs[i] = c.vertex_shaders[i] = c.fragment_shaders[i] = 0;
        c.loc_nbones[i] = c.loc_bone_c[i] = c.loc_bone_t[i] = c.loc_bone_r[i] = c.loc_envmat[i] = -1;
        c.located[i] = 0;
    }
}

// The slot must already be current, since glUniform1iARB writes to the program in use.
void set_sampler(int slot, const char* name, int unit) {
    int loc = location(slot, name);
    if (loc >= 0) g_glf.glUniform1iARB(loc, unit);
}

}  // namespace

int shader_build_program(int slot, const char* vertex_source, const char* fragment_source, const char* name) {
    // A refusal here leaves existing programs alone; only failures further down delete them.
    if (slot < 1 || slot >= kShaderSlots || !vertex_source || !fragment_source || !program_calls_present()) return 0;
    GlCaps& c = g_gl_caps;
    const char* label = name ? name : "";
    GLhandleARB vs = g_glf.glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    GLhandleARB fs = g_glf.glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    // Recorded at once, so a failure below deletes these along with the rest.
    c.vertex_shaders[slot] = vs;
    c.fragment_shaders[slot] = fs;
    // Evaluation stops at the first failure, so a bad vertex stage leaves the fragment stage
    // uncompiled and unlogged.
    bool ok = vs && fs && compile(vs, vertex_source, "vertex shader status", label) &&
              compile(fs, fragment_source, "fragment shader status", label);
    if (ok) {
        GLhandleARB program = g_glf.glCreateProgramObjectARB();
        c.programs[slot] = program;
        ok = program != 0;
        if (ok) {
            g_glf.glAttachObjectARB(program, vs);
            g_glf.glAttachObjectARB(program, fs);
            g_glf.glLinkProgramARB(program);
            log_info(program, "link status", label);
            GLint linked = 0;
            g_glf.glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
            ok = linked != 0;
        }
    }
    if (!ok) shader_delete_all();
    return ok ? 1 : 0;
}

void shader_delete_all() {
    GlCaps& c = g_gl_caps;
    if (program_calls_present()) {
        // GL defers deleting a program that is in use, so it is unbound first.
        if (c.current_slot != 0) g_glf.glUseProgramObjectARB(0);
        for (int i = 0; i < kShaderSlots; i++) {
            for (uint32_t shader : {c.vertex_shaders[i], c.fragment_shaders[i]}) {
                if (!shader) continue;
                // An attached shader would likewise outlive its deletion until detached.
                if (c.programs[i]) g_glf.glDetachObjectARB(c.programs[i], shader);
                g_glf.glDeleteObjectARB(shader);
            }
            if (c.programs[i]) g_glf.glDeleteObjectARB(c.programs[i]);
        }
    }
    clear_slots();
    c.current_slot = 0;
}

int shader_init() {
    GlCaps& c = g_gl_caps;
    clear_slots();
    if (!c.vertex_shader || !c.fragment_shader || !program_calls_present()) return 0;
    for (int slot = 1; slot < kShaderSlots; slot++)
        if (!shader_build_program(slot, shader_vertex_source(slot), shader_fragment_source(slot),
                                  shader_slot_name(slot)))
            return 0;
    // Samplers other than "tex" (unit 0), slot by slot.
    struct Sampler {
        int slot;
        const char* name;
        int unit;
    };
    // Linking sets samplers to unit 0, which is why "tex" needs no row.
    static const Sampler kSamplers[] = {
        {kShaderNormLit, "nmap", 1},     {kShaderNormEnv, "nmap", 1}, {kShaderNormSpecLit, "nmap", 1},
        {kShaderNormSpecLit, "smap", 2}, {kShaderTerrainNormals, "base", 1}, {kShaderTerrain, "nmap", 1},
        {kShaderTerrain, "smap", 2},
    };
    for (const Sampler& s : kSamplers) {
        shader_use(s.slot);
        set_sampler(s.slot, s.name, s.unit);
    }
    shader_use(kShaderFixed);
    return 1;
}

void shader_use(int slot) {
    GlCaps& c = g_gl_caps;
    if (slot < 0 || slot >= kShaderSlots || slot == c.current_slot) return;
    // An unbuilt slot has handle 0, which selects the fixed pipeline although current_slot still
    // records the requested slot.
    if (g_glf.glUseProgramObjectARB) g_glf.glUseProgramObjectARB(c.programs[slot]);
    c.current_slot = slot;
    c.switches++;
    g_render_counters.shader_changes++;
}

uint32_t shader_get_program(int slot) { return slot >= 1 && slot < kShaderSlots ? g_gl_caps.programs[slot] : 0; }

void shader_set_envmat(const float m[9]) {
    GlCaps& c = g_gl_caps;
    if (!program_calls_present()) return;
    for (int slot : {int(kShaderEnv), int(kShaderNormEnv)}) {
        if (!c.programs[slot]) continue;
        shader_use(slot);
        if (!(c.located[slot] & kEnvmatLocated)) {
            c.loc_envmat[slot] = location(slot, "envmat");
            c.located[slot] |= kEnvmatLocated;
        }
        // GL_TRUE makes GL read m by rows: m[1] becomes row 0, column 1 of the shader's matrix.
        if (c.loc_envmat[slot] >= 0) g_glf.glUniformMatrix3fvARB(c.loc_envmat[slot], 1, GL_TRUE, m);
    }
    shader_use(kShaderFixed);
}

void shader_set_bones(int n, const float* centres, const float* translations, const float* rotations) {
    const int slot = g_gl_caps.current_slot;
    if (slot < 1 || slot >= kShaderSlots || !g_gl_caps.programs[slot] || !program_calls_present()) return;
    GlCaps& c = g_gl_caps;
    locate_bones(slot);
    // The programs hold room for kShaderMaxBones; more would write past their arrays.
    n = std::clamp(n, 0, kShaderMaxBones);
    // With no bones the shared vertex stage takes its unskinned path, so missing arrays draw the
    // mesh unskinned.
    if (n > 0 && (!centres || !translations || !rotations)) n = 0;
    // Written even when n is 0: uniforms persist in the program, and a plain mesh drawn after a
    // skinned one would otherwise keep the old bone count.
    if (c.loc_nbones[slot] >= 0) g_glf.glUniform1iARB(c.loc_nbones[slot], n);
    if (n == 0) return;
    if (c.loc_bone_c[slot] >= 0) g_glf.glUniform3fvARB(c.loc_bone_c[slot], n, centres);
    if (c.loc_bone_t[slot] >= 0) g_glf.glUniform3fvARB(c.loc_bone_t[slot], n, translations);
    if (c.loc_bone_r[slot] >= 0) g_glf.glUniformMatrix3fvARB(c.loc_bone_r[slot], n, GL_FALSE, rotations);
}
