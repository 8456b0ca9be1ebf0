/*
 * Turns model and texture names into the names of the files that dress a bike, and hands the
 * loading to the model, shape and texture services. A skin is picked purely by name: the dashed
 * part of a texture's file name selects a variant model, and suffixes on its stem select the
 * normal and specular maps. Failures come back as 0 or NULL, so the caller decides what to do
 * without the asset.
 */
#include "bike/bike_assets.h"

#include "engine/message_log.h"
#include "engine/model.h"
#include "engine/render_options.h"
#include "engine/shape.h"
#include "engine/texture.h"

#include <cstdio>
#include <cstring>
#include <string>

int bike_skin_variant_name(char* out, size_t out_size, const char* model, const char* texture, const char* ext) {
    if (!model || !texture || !ext || out_size == 0) return 0;
    const char* dot = std::strrchr(model, '.');
    // A dot followed by a slash sits in a folder name, so the model has no extension to replace.
    if (!dot || std::strchr(dot, '/')) return 0;
    const char* slash = std::strrchr(texture, '/');
    const char* file = slash ? slash + 1 : texture;
    // The search starts after the last slash, so dashes in folder names don't count;
    // "red-fast.png" has just one dash and gives no variant.
    const char* first = std::strchr(file, '-');
    if (!first) return 0;
    const char* second = std::strchr(first + 1, '-');
    if (!second) return 0;
    int n = std::snprintf(out, out_size, "%.*s%.*s%s", int(dot - model), model, int(second - first), first, ext);
    // snprintf returns the length it needed, so a result of out_size or more means the name was
    // cut; it is emptied rather than left half written.
    if (n < 0 || size_t(n) >= out_size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int bike_texture_name_ok(const char* name) {
    if (!name || !name[0] || name[0] == '/' || std::strchr(name, '\\')) return 0;
    // No ".." as a whole path component, after an optional leading "@".
    const char* p = name[0] == '@' ? name + 1 : name;
    while (*p) {
        const char* end = std::strchr(p, '/');
        size_t len = end ? size_t(end - p) : std::strlen(p);
        // Only a component of exactly two dots is refused: "a/../b" fails at its second component,
        // while "a/..b" passes.
        if (len == 2 && p[0] == '.' && p[1] == '.') return 0;
        if (!end) break;
        p = end + 1;
    }
    return 1;
}

int bike_plate_colour(const char* tags, const char* key, uint8_t rgb[3]) {
    if (!tags || !key) return 0;
    const char* at = std::strstr(tags, key);
    if (!at) return 0;
    float v[3];
    // All three numbers must parse before rgb is touched, so a failed read leaves the caller's
    // colour as it was.
    if (std::sscanf(at + std::strlen(key), "%f,%f,%f", &v[0], &v[1], &v[2]) != 3) return 0;
    for (int i = 0; i < 3; i++) {
        float c = v[i] > 0 ? (v[i] < 1 ? v[i] : 1) : 0;  // NaN counts as 0
        // The cast truncates: 0.5 gives 127.5 and is stored as 127.
        rgb[i] = uint8_t(c * 255.0f);
    }
    return 1;
}

CollisionShape* bike_shape_instance_new(const char* name) { return name ? shape_instance_new(name) : nullptr; }
void bike_shape_free(CollisionShape* shape) { shape_instance_free(shape); }

namespace {

// The first of name's stem + suffix + ".seq", ".png", ".ppm" that loads, for
// the texture and then the fallback; 0 when none.
uint32_t load_map_variant(const char* texture, const char* fallback, const char* suffix) {
    if (!g_render.shaders_in_use) return 0;  // only the shader programs draw them
    // Every extension is tried for the texture before the fallback gets its turn.
    for (const char* name : {texture, fallback}) {
        if (!name) continue;
        std::string stem = name;
        const size_t dot = stem.rfind('.');
        if (dot != std::string::npos && stem.find('/', dot) == std::string::npos) stem.resize(dot);
        for (const char* ext : {".seq", ".png", ".ppm"})
            if (uint32_t t = tex_load((stem + suffix + ext).c_str())) return t;
    }
    return 0;
}

}  // namespace

uint32_t bike_load_norm_variant(const char* texture, const char* fallback) {
    return load_map_variant(texture, fallback, "_norm");
}
uint32_t bike_load_spec_variant(const char* texture, const char* fallback) {
    return load_map_variant(texture, fallback, "_spec");
}

uint32_t bike_texture_load(const char* name) { return tex_load(name); }
const char* bike_texture_tags(uint32_t texture) { return tex_info_by_tid(texture); }

uint32_t bike_number_texture_make(const char* text, const uint8_t background[3], const uint8_t foreground[3]) {
    // The text maker takes the foreground first, the reverse of this function's own parameter
    // order.
    return tex_make_text_texture(text, kBikeNumberTextureSide, kBikeNumberTextureSide, foreground, background);
}
void bike_texture_delete(uint32_t texture) { tex_delete(texture); }

ModelPart* bike_load_model_variant(const char* model, const char* texture, int warn) {
    if (!model) return nullptr;
    char variant[1024];
    if (!texture || !bike_skin_variant_name(variant, sizeof variant, model, texture, ".zm")) {
        ModelPart* m = model_load(model);
        if (!m && warn) util_printf_message("Warning: Can't load %.900s", model);
        return m;
    }
    // Once a variant name exists, the plain model is no longer a substitute: if neither place has
    // the variant, the result is NULL.
    if (ModelPart* m = model_load(variant)) return m;
    const char* folder_end = std::strrchr(texture, '/');
    if (!folder_end) {
        if (warn) util_printf_message("Warning: Can't load %.900s", variant);
        return nullptr;
    }
    // The variant's file name beside the texture, in the texture's folder.
    const char* file = std::strrchr(variant, '/');
    file = file ? file + 1 : (variant[0] == '@' ? variant + 1 : variant);
    char beside[1024];
    // The +1 keeps the slash: "skins/red-fast-x.png" with variant "@frame-fast.zm" gives
    // "skins/frame-fast.zm".
    int n = std::snprintf(beside, sizeof beside, "%.*s%s", int(folder_end + 1 - texture), texture, file);
    ModelPart* m = n > 0 && size_t(n) < sizeof beside ? model_load(beside) : nullptr;
    if (!m && warn) util_printf_message("Warning: Can't load %.450s or %.450s", variant, beside);
    return m;
}
