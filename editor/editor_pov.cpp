// The track as a POV-Ray scene file.
#include "editor/editor_pov.h"

#include "editor/editor_state.h"
#include "engine/message_log.h"
#include "engine/model.h"
#include "engine/model_draw.h"
#include "engine/race_state.h"
#include "engine/texture.h"
#include "engine/vfs.h"
#include "world/terrain.h"
#include "world/track_file.h"
#include "world/track_objects.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Writes the track's statues, billboards and ground as POV-Ray declarations. The export opens a
// replacement file, has the scene written into it and puts it in place only if each write
// succeeded. Models are declared before the statues that refer to them, and both sides build the
// identifier with the same function so that they match. Names taken from the track are either
// rewritten into identifiers or checked before they go into a quoted file name. Texture numbers
// become names through this pointer, which can be set to another lookup.
PovTextureName g_pov_texture_name = tex_name_by_tid;

namespace {

// Words the scene parser reserves that a model or texture file name could
// plausibly spell; an identifier equal to one would break the file.
constexpr std::string_view kKeywords[] = {
    "abs",        "all",        "alpha",      "ambient",    "angle",      "area_light", "array",      "background",
    "bicubic_patch", "blob",    "box",        "brick",      "bump_map",   "bumps",      "camera",     "case",
    "checker",    "clock",      "color",      "colour",     "cone",       "cos",        "cubic",      "cylinder",
    "debug",      "declare",    "default",    "difference", "diffuse",    "disc",       "else",       "end",
    "error",      "false",      "finish",     "fog",        "for",        "gif",        "global_settings",
    "gradient",   "granite",    "height_field", "if",       "image_map",  "include",    "interior",   "intersection",
    "isosurface", "jpeg",       "lathe",      "light_source", "local",    "macro",      "marble",     "material",
    "matrix",     "max",        "media",      "merge",      "mesh",       "mesh2",      "min",        "no",
    "normal",     "object",     "off",        "on",         "open",       "parametric", "pattern",    "pi",
    "pigment",    "plane",      "png",        "poly",       "polygon",    "pow",        "ppm",        "prism",
    "quadric",    "quartic",    "rand",       "range",      "read",       "red",        "render",     "rgb",
    "ripples",    "rotate",     "scale",      "sin",        "sky",        "sky_sphere", "smooth",     "sor",
    "sphere",     "spline",     "spotlight",  "sqrt",       "statistics", "str",        "string",     "superellipsoid",
    "switch",     "sys",        "t",          "tan",        "texture",    "tga",        "tiff",       "torus",
    "translate",  "triangle",   "true",       "ttf",        "u",          "undef",      "union",      "v",
    "version",    "warning",    "warp",       "while",      "width",      "wood",       "write",      "x",
    "y",          "yes",        "z",
};

// Compares exactly, including case, as scene identifiers are case-sensitive: "box" matches and
// "Box" doesn't.
bool keyword(std::string_view id) {
    return std::find(std::begin(kKeywords), std::end(kKeywords), id) != std::end(kKeywords);
}

// Tests ASCII ranges directly, so the result doesn't depend on the locale and bytes above 127
// never count as letters.
bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Null means there is nothing to name: texture 0, no lookup set, or a lookup that found none.
// Callers must test for it.
const char* texture_name(uint32_t texture) {
    return texture && g_pov_texture_name ? g_pov_texture_name(texture) : nullptr;
}

// Remembers the first failure in ok and then skips all later writes, so callers can write a run of
// lines and check once at the end. A short write counts as a failure. The file is borrowed and
// isn't closed here.
struct Writer {
    VfsFile* f;
    bool ok = true;
    void put(std::string_view s) { ok = ok && vfs_write(f, s.data(), s.size()) == s.size(); }
    template <typename... A>
    void printf(const char* fmt, A... a) {
        ok = ok && vfs_printf(f, fmt, a...) >= 0;
    }
};

// The model's parts as one scene object: one part is its mesh, more are a union of theirs.
void model(Writer& w, const ModelPart* m) {
    // The caller has just written "#declare name = ", which takes a single object, so several
    // parts must be wrapped in a union. m must not be null.
    if (!m->next) {
        w.ok = w.ok && model_export_pov(m, w.f);
        return;
    }
    w.put("union {\n");
    for (const ModelPart* p = m; p && w.ok; p = p->next) w.ok = model_export_pov(p, w.f);
    w.put("}\n");
}

void statue_texture(Writer& w, const Statue& s) {
    const char* name = texture_name(s.texture);
    if (!name) return;
    std::string_view n = name;
    if (!n.empty() && n[0] == '@') n.remove_prefix(1);
    // A rejected name costs the statue only its texture: the message is logged and the object is
    // still written.
    if (!pov_name_safe(n)) {
        util_printf_message("track.pov: texture name '%.100s' left out\n", name);
        return;
    }
    // Needs at least one character before ".ppm"; a name with any other ending is announced as
    // png.
    bool ppm = n.size() >= 5 && n.substr(n.size() - 4) == ".ppm";
    w.printf("\t\ttexture { uv_mapping pigment { image_map { %s \"%.*s\"} } scale <1,-1,1> }\n", ppm ? "ppm" : "png",
             int(n.size()), n.data());
}

}  // namespace

// Turns a file name into a scene identifier: a leading '@' and the extension go, and characters
// other than ASCII letters and digits become '_'. So "@oak-1.png" gives "oak_1", and an empty name
// gives "_".
std::string pov_identifier(std::string_view name) {
    if (!name.empty() && name[0] == '@') name.remove_prefix(1);
    size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash);
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    std::string id(name.size(), '_');
    for (size_t i = 0; i < name.size(); i++)
        if (alnum(name[i])) id[i] = name[i];
    // An identifier can't start with a digit, so "2x.png" becomes "_2x". The empty test comes
    // first because name[0] needs a character.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) id.insert(id.begin(), '_');
    // Checked last, on the finished identifier, since only the trimming may produce the reserved
    // word: "box.png" becomes "box" and then "_box".
    if (keyword(id)) id.insert(id.begin(), '_');
    return id;
}

// Accepts relative names made of ASCII letters, digits and . _ / - only, so a quote mark can't end
// the string early in the scene file. "tex/wall-2.png" passes; "a b.png" fails on the space, and
// any ".." fails too.
int pov_name_safe(std::string_view name) {
    if (name.empty() || name[0] == '/' || name.find("..") != std::string_view::npos) return 0;
    for (char c : name)
        if (!alnum(c) && c != '.' && c != '_' && c != '/' && c != '-') return 0;
    return 1;
}

int pov_write_scene(VfsFile* f) {
    Writer w{f};
    const int32_t statues = g_objects.statues.count;
    // Without statues this whole block is skipped, including the "statues" declaration; billboards
    // and ground are written regardless.
    if (statues > 0) {
        // One declaration per distinct model name, at the first statue using it.
        std::vector<bool> declared(size_t(statues), false);
        for (int32_t j = 0; j < statues && w.ok; j++) {
            const Statue* s = track_statue(j);
            if (declared[size_t(j)] || !s->model) continue;
            // Marks later statues with the same model name. If statues 0 and 2 use "oak" and 1
            // uses "elm", 0 declares oak and marks 2, 1 declares elm, and 2 is skipped.
            for (int32_t k = j + 1; k < statues; k++) {
                const Statue* o = track_statue(k);
                if (o->model && std::strcmp(o->model->name, s->model->name) == 0) declared[size_t(k)] = true;
            }
            w.printf("#declare %s = ", pov_identifier(s->model->name).c_str());
            model(w, s->model);
        }
        w.put("#declare statues = union {\n");
        for (int32_t j = 0; j < statues && w.ok; j++) {
            const Statue& s = *track_statue(j);
            // The same test as in the declaring loop, so only declared models are referred to.
            if (!s.model) continue;
            w.printf("\tobject {\n\t\t%s\n", pov_identifier(s.model->name).c_str());
            statue_texture(w, s);
            const float* o = &s.orientation[0][0];
            // Written column by column (0, 3, 6 first) because POV-Ray's matrix lists the image of
            // each axis in turn. The last three numbers are its translation, left at 0 because the
            // position follows separately, after the rotation.
            w.printf("\t\tmatrix <%f,%f,%f,%f,%f,%f,%f,%f,%f,0,0,0>\n", o[0], o[3], o[6], o[1], o[4], o[7], o[2],
                     o[5], o[8]);
            w.printf("\t\ttranslate <%f,%f,%f>\n", s.x, s.y, s.z);
            w.put("\t}\n");
        }
        w.put("}\n");
    }
    w.put("#declare billboards = union {\n");
    for (int32_t j = 0; j < g_objects.billboards.count && w.ok; j++) {
        const Billboard& b = *track_billboard(j);
        const char* name = texture_name(b.texture);
        if (!name) continue;
        // Written as a macro call, so a macro with the identifier's name must be defined before
        // the scene parser gets here.
        w.printf("object {\n\t%s()\n\ttranslate <%f,%f,%f>\n}\n", pov_identifier(name).c_str(), b.x, b.y, b.z);
    }
    w.put("}\n");
    const TerrainRecord* t = g_race.terrain;
    float size = t ? t->world_size : 0.0f, lo = t ? t->min_height : 0.0f, hi = t ? t->max_height : 0.0f;
    // A height field fills the unit cube. The negative scale and the shift by 1 mirror z inside
    // it, so 0.25 becomes 0.75.
    w.put("#declare ground = height_field {\n\tpng \"terrain.png\"\n\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n");
    // Stretches the unit cube to the terrain: with heights from 10 to 35, an image height of 0.2
    // ends up at 0.2 x 25 + 10 = 15.
    w.printf("\tscale <%f,%f,%f>\n\ttranslate <0,%f,0>\n}\n", size, hi - lo, size, lo);
    return w.ok ? 1 : 0;
}

// Returns 1 only when the scene was fully written and the replacement went through. Any other
// outcome, including a track folder that can't be used, logs the same message and returns 0.
int pov_export_track() {
    VfsFile* f = nullptr;
    if (g_editor.folder_ok && g_race.track_folder)
        f = vfs_fopen_replace(track_path(g_race.track_folder, "track.pov").c_str());
    bool ok = false;
    if (f && pov_write_scene(f))
        ok = vfs_fclose_replace(f);
    else
        vfs_fclose(f);  // a half-written scene is discarded, the old file kept
    if (!ok) util_printf_message("Can't open 'track.pov'\n");
    return ok ? 1 : 0;
}
