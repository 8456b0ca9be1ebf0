// The texture manager's caches: lookup by name, generations and the purge.
#include "engine/message_log.h"
#include "engine/path.h"
#include "engine/render_options.h"
#include "engine/tex_driver.h"
#include "engine/tex_state.h"
#include "platform/vorn_log.h"

#include <cstdlib>
#include <cstring>

TexState g_tex;

namespace {

// Generation 0 is exempt. With the current generation at 3, a record of 2 is stale, while records
// of 3 and 0 are not.
bool stale(int32_t generation) { return generation != 0 && generation != g_tex.generation; }

}  // namespace

// Only A to Z are folded, by adding 32; other bytes, UTF-8 ones included, must match exactly,
// whatever the locale.
bool tex_same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool tex_ends_with(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The size test comes first because size() - n is unsigned and would wrap for a name shorter
    // than the suffix.
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

void tex_warn_case_mismatch(const std::string& name) {
    util_printf_message("Warning: case mismatch on '%.900s'", name.c_str());
}

bool tex_parse_name(const char* requested, std::string* name, int* detail) {
    // On false neither output is written, so the caller must not use them.
    if (!requested || !*requested) return false;
    *detail = g_render.texture_detail_level;
    *name = requested;
    if ((*name)[0] == '!') {
        *detail = 0;
        // "!@a.png" becomes "@a.png" with detail 0, so both spellings find the same cache record.
        name->erase(0, 1);
    }
    return true;
}

TextureRecord* tex_record_by_texture(uint32_t texture) {
    // 0 stands for a failed load, so it matches no record. A pointer returned below holds only
    // until g_tex.textures changes.
    if (!texture) return nullptr;
    for (TextureRecord& r : g_tex.textures)
        if (r.texture == texture) return &r;
    return nullptr;
}

void tex_touch(int32_t* generation, uint64_t bytes) {
    // This makes the bytes count once per generation. A record of generation 2 reused in
    // generation 3 adds its bytes and becomes 3, so a second use returns here. Records of
    // generation 0 keep their 0 and are not counted again.
    if (!stale(*generation)) return;
    *generation = g_tex.generation;
    g_tex.memory += bytes;
}

bool tex_name_is_safe_data_name(const char* name) {
    if (!name) return false;
    if (name[0] == '!') name++;
    // name[0] is tested first, so an empty string fails before name + 1 is looked at.
    return name[0] == '@' && path_name_is_safe(name + 1);
}

// The text belongs to the record and goes away with it, in tex_purge or tex_delete.
const char* tex_name_by_tid(uint32_t texture) {
    const TextureRecord* r = tex_record_by_texture(texture);
    return r ? r->name.c_str() : nullptr;
}

const char* tex_info_by_tid(uint32_t texture) {
    const TextureRecord* r = tex_record_by_texture(texture);
    return r ? r->tag : nullptr;
}

const char* img_name_by_data(const uint8_t* pixels) {
    if (!pixels) return nullptr;
    for (const ImageRecord& r : g_tex.images)
        if (r.pixels == pixels) return r.name.c_str();
    return nullptr;
}

void tex_new_generation() {
    // The records stay in their lists, now stale, so the coming load can still find them and keep
    // them through tex_touch.
    g_tex.generation++;
    g_tex.memory = 0;
}

int32_t tex_generation() { return g_tex.generation; }
uint64_t tex_memory_bytes() { return g_tex.memory; }

void tex_purge() {
    const bool debug = g_render.debug_level > 0;
    // Walking from the end lets erase shift only entries already visited, so none is skipped.
    for (size_t i = g_tex.textures.size(); i-- > 0;) {
        TextureRecord& r = g_tex.textures[i];
        if (!stale(r.generation)) continue;
        if (debug) vorn_log("deleting tid %d (%.900s)\n", int(r.texture), r.name.c_str());
        tex_driver()->destroy(r.texture);
        // The record has no destructor for its tag, so the text must be freed before the erase
        // drops the pointer.
        std::free(r.tag);
        g_tex.textures.erase(g_tex.textures.begin() + std::ptrdiff_t(i));
    }
    for (size_t i = g_tex.images.size(); i-- > 0;) {
        ImageRecord& r = g_tex.images[i];
        if (!stale(r.generation)) continue;
        if (debug) vorn_log("deleting image %.900s\n", r.name.c_str());
        std::free(r.pixels);
        g_tex.images.erase(g_tex.images.begin() + std::ptrdiff_t(i));
    }
    // Animations carry no generation: one lives as long as its texture has a record. This loop
    // must therefore follow the one over the textures, which removes those records.
    for (size_t i = g_tex.anims.size(); i-- > 0;) {
        TextureAnim& a = g_tex.anims[i];
        if (tex_record_by_texture(a.texture)) continue;
        if (debug) vorn_log("deleting anim %d for tid %d\n", int(i), int(a.texture));
        tex_anim_free_images(&a);
        g_tex.anims.erase(g_tex.anims.begin() + std::ptrdiff_t(i));
    }
}

TexState::~TexState() {
    for (TextureRecord& r : textures) std::free(r.tag);
    for (ImageRecord& r : images) std::free(r.pixels);
    for (TextureAnim& a : anims) tex_anim_free_images(&a);
}

void tex_reset_for_tests() {
    // The owned buffers go first, since clear() drops the raw pointers without freeing them.
    for (TextureRecord& r : g_tex.textures) std::free(r.tag);
    for (ImageRecord& r : g_tex.images) std::free(r.pixels);
    for (TextureAnim& a : g_tex.anims) tex_anim_free_images(&a);
    g_tex.textures.clear();
    g_tex.images.clear();
    g_tex.anims.clear();
    g_tex.links.clear();
    g_tex.unrecorded.clear();
    g_tex.memory = 0;
    g_tex.generation = 0;
}
