// The GLSL of the seven programs (GLSL 1.10 with the compatibility built-ins,
// so the fixed-function state - lights, materials, fog, matrices - drives them).
// Slots 1 to 5 share one vertex stage and two fragment stages, specialised by
// the defines that follow "#define MAX_BONE 10".
#include "engine/shader.h"

#include <string>

namespace {

// Slots 1-5 and 7. Skinning: four influences, weights in texture coordinate
// set 2, bone indices in set 3; tangents (normal-mapped programs) in set 1.
const char kSharedVertex[] = R"(
uniform int nbones;
uniform vec3 bone_c[MAX_BONE];
uniform vec3 bone_t[MAX_BONE];
uniform mat3 bone_r[MAX_BONE];
varying vec3 normal;
varying vec3 viewer;
#ifdef TANGENT
varying vec3 tangent;
#endif
#ifdef LIT
varying vec3 light;
varying vec4 diffuse;
varying vec4 ambient;
#endif

vec3 skinned_pos;
vec3 skinned_normal;
#ifdef TANGENT
vec3 skinned_tangent;
#endif

void influence(float w, float index) {
    int b = int(clamp(index, 0.0, float(MAX_BONE - 1)));
    mat3 r = bone_r[b];
    skinned_pos += w * (r * (gl_Vertex.xyz - bone_c[b]) + bone_t[b]);
    skinned_normal += w * (r * gl_Normal);
#ifdef TANGENT
    skinned_tangent += w * (r * gl_MultiTexCoord1.xyz);
#endif
}

void main() {
    vec3 n = gl_Normal;
#ifdef TANGENT
    vec3 t = gl_MultiTexCoord1.xyz;
#endif
    if (nbones == 0) {
        vec4 eye = gl_ModelViewMatrix * gl_Vertex;
        viewer = eye.xyz / eye.w;
        gl_Position = ftransform();
    } else {
        skinned_pos = vec3(0.0);
        skinned_normal = vec3(0.0);
#ifdef TANGENT
        skinned_tangent = vec3(0.0);
#endif
        vec4 w = gl_MultiTexCoord2;
        vec4 b = gl_MultiTexCoord3;
        influence(w.x, b.x);
        influence(w.y, b.y);
        influence(w.z, b.z);
        influence(w.w, b.w);
        vec4 pos = vec4(skinned_pos, 1.0);
        viewer = (gl_ModelViewMatrix * pos).xyz;
        gl_Position = gl_ModelViewProjectionMatrix * pos;
        n = skinned_normal;
#ifdef TANGENT
        t = skinned_tangent;
#endif
    }
    normal = normalize(gl_NormalMatrix * n);
#ifdef TANGENT
    tangent = gl_NormalMatrix * t;
#endif
#ifdef LIT
    light = normalize(gl_LightSource[0].position.xyz);
    diffuse = gl_FrontMaterial.diffuse * gl_LightSource[0].diffuse;
    ambient = gl_FrontMaterial.ambient * gl_LightSource[0].ambient;
#ifndef NO_SCENE_AMBIENT
    ambient += gl_LightModel.ambient * gl_FrontMaterial.ambient;
#endif
    ambient.a = min(ambient.a, 1.0);
#else
    gl_FrontColor = gl_Color;
#endif
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
)";

// Shared by the lit fragment stages: their inputs, exponential fog by the
// fragment's depth over its w, and the light terms.
const char kLitCommon[] = R"(
varying vec3 normal;
varying vec3 viewer;
varying vec3 light;
varying vec4 diffuse;
varying vec4 ambient;

vec3 fogged(vec3 rgb) {
    float z = gl_FragCoord.z / gl_FragCoord.w;
    float f = clamp(exp2(-1.4426950408889634 * gl_Fog.density * z), 0.0, 1.0);
    return mix(gl_Fog.color.rgb, rgb, f);
}

float spec_power(float rdl, float e) { return rdl > 0.0 ? pow(rdl, e) : 0.0; }

// Diffuse and specular factors of light 0; both 0 facing away from it.
void light_terms(vec3 n, vec3 viewer, vec3 light, out float ndl, out float rdl) {
    ndl = dot(n, light);
    rdl = max(dot(reflect(normalize(viewer), n), light), 0.0);
    if (ndl < 0.0) {
        ndl = 0.0;
        rdl = 0.0;
    }
}
)";

// Slots 1, 3 and 5.
const char kLitFragment[] = R"(
uniform sampler2D tex;
#ifdef NMAP
uniform sampler2D nmap;
varying vec3 tangent;
#endif
#ifdef SMAP
uniform sampler2D smap;
#endif

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec3 n = normalize(normal);
#ifdef NMAP
    vec3 t = normalize(tangent - dot(tangent, n) * n);
    vec3 b = cross(n, t);
    n = normalize(mat3(t, b, n) * (texture2D(nmap, st).xyz * 2.0 - 1.0));
#endif
    float ndl, rdl;
    light_terms(n, viewer, light, ndl, rdl);
    vec4 colour = vec4(ambient.rgb + diffuse.rgb * ndl, diffuse.a) * texture2D(tex, st);
#ifdef SMAP
    vec4 s = texture2D(smap, st);
    float e = s.a * 128.0 + 0.125;
    if (e >= 127.875) e = gl_FrontMaterial.shininess;
    colour.rgb += s.rgb * gl_LightSource[0].specular.rgb * spec_power(rdl, e);
#else
    colour.rgb += gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb *
                  spec_power(rdl, gl_FrontMaterial.shininess);
#endif
    gl_FragColor = vec4(fogged(colour.rgb), colour.a);
}
)";

// Slots 2 and 4: the angular sky map has straight up at its centre and the
// horizon at radius 0.25.
const char kEnvFragment[] = R"(
uniform sampler2D tex;
uniform mat3 envmat;
#ifdef NMAP
uniform sampler2D nmap;
varying vec3 tangent;
#endif
varying vec3 normal;
varying vec3 viewer;

void main() {
    vec3 n = normalize(normal);
#ifdef NMAP
    vec3 t = normalize(tangent - dot(tangent, n) * n);
    vec3 b = cross(n, t);
    n = normalize(mat3(t, b, n) * (texture2D(nmap, gl_TexCoord[0].st).xyz * 2.0 - 1.0));
#endif
    vec3 v = normalize(envmat * reflect(viewer, n));
    float h = length(v.xz);
    // Straight up (or down) has no horizontal direction: the map's centre.
    vec2 t2 = h > 0.0 ? v.xz / h * acos(clamp(v.y, -1.0, 1.0)) * 0.15915494309189535 : vec2(0.0);
    gl_FragColor = texture2D(tex, t2 + 0.5) * gl_Color;
}
)";

// Slot 6: ground normal images for the terrain pages. The tile's normal map
// is turned into the page's frame by the screen-space direction of its s
// coordinate, then tilted onto the ground's own normal from "base".
const char kTerrainNormalsVertex[] = R"(
varying vec2 tc;

void main() {
    vec4 p = gl_TextureMatrix[1] * gl_Vertex;
    tc = p.xy / p.w;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
)";

// A ground normal image keeps x in red and z in blue; y follows (upwards).
const char kGroundNormal[] = R"(
vec3 ground_normal(vec4 s) {
    vec3 n = vec3(s.r * 2.0 - 1.0, 0.0, s.b * 2.0 - 1.0);
    n.y = sqrt(max(0.0, 1.0 - n.x * n.x - n.z * n.z));
    return n;
}
)";

const char kTerrainNormalsFragment[] = R"(
uniform sampler2D tex;
uniform sampler2D base;
varying vec2 tc;

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec2 d = vec2(dFdx(st.s), -dFdy(st.s));
    float dl = length(d);
    vec2 row0 = dl > 0.0 ? d / dl : vec2(1.0, 0.0);
    vec2 row1 = vec2(-row0.y, row0.x);
    vec4 tile = texture2D(tex, st);
    vec3 n = tile.xzy * 2.0 - 1.0;
    n.x = -n.x;
    n.xz = vec2(dot(row0, n.xz), dot(row1, n.xz));

    vec4 bs = texture2D(base, tc);
    float baselen = bs.g;
    vec3 r1 = ground_normal(bs);
    vec3 r0 = vec3(1.0, 0.0, 0.0);
    vec3 r2 = normalize(cross(r0, r1));
    r0 = normalize(cross(r1, r2));
    n = normalize(mat3(r0, r1, r2) * n);

    float flat_len = length(n.xz);
    if (flat_len > 126.0 / 128.0) n = vec3(n.x, 0.0, n.z) * (126.0 / 128.0 / flat_len);
    vec3 c = (n + 1.0) * 0.5;
    gl_FragColor = vec4(c.r, baselen, c.b, tile.a);
}
)";

// Slot 7: the ground page's normal image holds x and z (y follows) with the
// light's strength in green.
const char kTerrainFragment[] = R"(
uniform sampler2D tex;
uniform sampler2D nmap;
uniform sampler2D smap;

void main() {
    vec2 st = gl_TexCoord[0].st;
    vec4 ns = texture2D(nmap, st);
    float len = ns.g;
    vec3 n = normalize(gl_NormalMatrix * ground_normal(ns));
    float ndl, rdl;
    light_terms(n, viewer, light, ndl, rdl);
    vec4 colour = vec4(ambient.rgb + diffuse.rgb * ndl * len, diffuse.a) * texture2D(tex, st);
    vec4 s = texture2D(smap, st);
    colour.rgb += s.r * gl_LightSource[0].specular.rgb * spec_power(rdl, s.g * 128.0 + 0.125) * len;
    gl_FragColor = vec4(fogged(colour.rgb), colour.a);
}
)";

struct SlotSource {
    const char* name;
    const char* defines;  // after "#define MAX_BONE 10"
    const char* vertex;
    const char* fragment;
    bool lit;     // the lit fragment stages' shared part goes first
    bool ground;  // and the ground normal decoding
};

const SlotSource kSlots[kShaderSlots] = {
    {nullptr, nullptr, nullptr, nullptr, false, false},
    {"lit", "#define LIT\n", kSharedVertex, kLitFragment, true, false},
    {"env", "", kSharedVertex, kEnvFragment, false, false},
    {"norm_lit", "#define LIT\n#define TANGENT\n#define NMAP\n", kSharedVertex, kLitFragment, true, false},
    {"norm_env", "#define TANGENT\n#define NMAP\n", kSharedVertex, kEnvFragment, false, false},
    {"norm_spec_lit", "#define LIT\n#define TANGENT\n#define NMAP\n#define SMAP\n", kSharedVertex, kLitFragment,
     true, false},
    {"terrain_normals", "", kTerrainNormalsVertex, kTerrainNormalsFragment, false, true},
    {"terrain", "#define LIT\n#define NO_SCENE_AMBIENT\n", kSharedVertex, kTerrainFragment, true, true},
};

struct BuiltSources {
    std::string vertex[kShaderSlots], fragment[kShaderSlots];
    BuiltSources() {
        for (int i = 1; i < kShaderSlots; i++) {
            std::string head = std::string("#define MAX_BONE 10\n") + kSlots[i].defines;
            vertex[i] = head + kSlots[i].vertex;
            fragment[i] = head + (kSlots[i].lit ? kLitCommon : "") + (kSlots[i].ground ? kGroundNormal : "") +
                          kSlots[i].fragment;
        }
    }
};

const BuiltSources& sources() {
    static const BuiltSources s;
    return s;
}

bool slot_ok(int slot) { return slot >= 1 && slot < kShaderSlots; }

}  // namespace

const char* shader_vertex_source(int slot) { return slot_ok(slot) ? sources().vertex[slot].c_str() : nullptr; }
const char* shader_fragment_source(int slot) { return slot_ok(slot) ? sources().fragment[slot].c_str() : nullptr; }
const char* shader_slot_name(int slot) { return slot_ok(slot) ? kSlots[slot].name : nullptr; }
