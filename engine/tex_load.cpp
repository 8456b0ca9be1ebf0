// Loading textures by name: links, the cache, the format by the first word.
#include "engine/image.h"
#include "engine/message_log.h"
#include "engine/render_options.h"
#include "engine/scan.h"
#include "engine/tex_state.h"
#include "engine/util_strings.h"
#include "engine/vfs.h"

#include <cstdlib>
#include <cstring>

namespace {

// Past the deepest link, no further LINK file is followed.
constexpr int kLinksRefused = kTexMaxLinkDepth + 1;

// Each marker ends in a dot, so it counts only right before a dot such as the extension's.
// "wall-hrepeat.png" gives kTexRepeatS alone: "-repeat." does not match inside "-hrepeat.", where
// an 'h' follows the dash.
int wrap_flags(const std::string& name) {
    int flags = 0;
    if (name.find("-hrepeat.") != std::string::npos) flags |= kTexRepeatS;
    if (name.find("-vrepeat.") != std::string::npos) flags |= kTexRepeatT;
    if (name.find("-repeat.") != std::string::npos) flags |= kTexRepeatS | kTexRepeatT;
    return flags;
}

// The comparison is exact, unlike the texture cache, which also accepts a name in another case.
// The pointer leads into g_tex.links and is void once a link is added.
TextureLink* find_link(const std::string& name) {
    for (TextureLink& l : g_tex.links)
        if (name == l.name) return &l;
    return nullptr;
}

// v & (v - 1) clears the lowest set bit, so only a power of two leaves 0: 64 & 63 is 0, but 96 &
// 95 is 64.
bool is_pow2(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

void warn_if_not_pow2(int32_t w, int32_t h, const std::string& name) {
    if (!is_pow2(w) || !is_pow2(h)) util_printf_message("Warning: Non power of 2 texture '%.950s'", name.c_str());
}

// The record gets the current generation, so the next purge keeps it. It takes over tag, which
// must come from malloc or be NULL; bytes is what the upload added to g_tex.memory, kept so that
// tex_touch and tex_delete can add or subtract it later.
uint32_t add_record(uint32_t texture, uint64_t bytes, char* tag, const std::string& name) {
    g_tex.textures.push_back({texture, g_tex.generation, bytes, tag, name});
    return texture;
}

std::string trimmed(const char* s) {
    const char* b = s;
    while (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\n' || *b == '\v' || *b == '\f') b++;
    const char* e = b + std::strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n' || e[-1] == '\v' ||
                     e[-1] == '\f'))
        e--;
    return std::string(b, size_t(e - b));
}

uint32_t load(const char* requested, int depth);

// An alias file after its word "LINK": the rest names the target. A link to
// white goes in first, so a chain that comes back to this name ends there.
uint32_t load_link(VfsFile* f, const std::string& name, int depth) {
    char text[1024];
    // One byte stays free for the terminator written below.
    const size_t n = vfs_read(f, text, sizeof text - 1);
    // load_link closes the file itself, before the recursion, so a long chain does not hold one
    // open file per link.
    vfs_fclose(f);
    text[n] = '\0';
    std::string target = trimmed(text);
    if (!find_link(name)) g_tex.links.push_back({util_str_intern(name.c_str()), util_str_intern(kTexWhite)});
    // An index, not a pointer: the nested load can add links and move the vector's storage.
    const size_t link = size_t(find_link(name) - g_tex.links.data());

    int next_depth = depth + 1;
    if (!tex_name_is_safe_data_name(target.c_str())) {
        util_printf_message("Warning: Bad texture link in '%.900s'", name.c_str());
        target = kTexWhite;
    } else if (depth >= kTexMaxLinkDepth) {
        util_printf_message("Warning: Texture links nested too deep at '%.900s'", name.c_str());
        target = kTexWhite;
        next_depth = kLinksRefused;
    }
    // The target goes through the whole of load, so it may be cached, be another LINK or begin
    // with '!'.
    const uint32_t texture = load(target.c_str(), next_depth);
    // The record carries the name at the end of the chain. With A linking to B and B to C, A's
    // link is set straight to C, and the next request for A needs one lookup. If the load failed
    // there is no record and the link stays at white.
    if (const TextureRecord* r = tex_record_by_texture(texture)) g_tex.links[link].target = util_str_intern(r->name.c_str());
    return texture;
}

// An animation after its word "ANIM1"; frame 0's image goes up as it is.
uint32_t load_seq(VfsFile* f, const std::string& name, int flags) {
    TextureAnim a{};
    // On failure f stays open; load closes it and then tries the name as a PNG.
    if (!tex_seq_read(f, name.c_str(), &a)) return 0;
    // The upload adds to the shared counter, so the difference afterwards is this texture's own
    // share.
    const uint64_t before = g_tex.memory;
    const TexAnimImage& first = a.images[size_t(a.frames[0])];
    const uint32_t texture = tex_upload(first.pixels, first.width, first.height, first.channels, flags);
    if (!texture) {
        tex_anim_free_images(&a);
        return 0;
    }
    a.texture = texture;
    // This must name the image just uploaded, as it tells which image the texture holds now.
    a.shown = a.frames[0];
    a.start_tick = 0;
    a.paused = 0;
    // The move hands the image buffers to g_tex.anims, which frees them from here on; first must
    // not be used after it.
    g_tex.anims.push_back(std::move(a));
    return add_record(texture, g_tex.memory - before, nullptr, name);
}

// Z6, Z7, P3 or P6 after the first word; 0 when the data does not read.
uint32_t load_plain_image(VfsFile* f, const char* word, const std::string& name, int detail, int flags,
                          bool* read) {
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    // strcmp gives 0 on a match, so Z7 has 4 channels and the other three words have 3.
    const int32_t channels = std::strcmp(word, "Z7") ? 3 : 4;
    int ok = 0;
    if (word[0] == 'Z') ok = img_read_z67(word, f, &pixels, &w, &h, channels);
    else ok = img_read_ppm(word, f, &pixels, &w, &h);
    *read = ok != 0;
    // With *read false the caller tries PNG next. A file that decoded but failed to upload leaves
    // *read true, and load returns 0 without another try.
    if (!ok) return 0;
    const uint64_t before = g_tex.memory;
    const uint32_t texture = tex_upload_any(pixels, w, h, channels, detail, flags);
    std::free(pixels);
    if (!texture) return 0;
    // tex_upload_any takes the sides by value, so w and h are still those of the file, not the
    // resampled ones.
    warn_if_not_pow2(w, h, name);
    return add_record(texture, g_tex.memory - before, nullptr, name);
}

uint32_t load_png(const std::string& name, int detail, int flags) {
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0, channels = 0;
    char* tag = nullptr;
    // The PNG reader gets the name, not the open file, so it does not matter how much load has
    // already read.
    if (!img_read_png(name.c_str(), &pixels, &w, &h, &channels, &tag)) return 0;
    if (tag && std::strstr(tag, "[compress]")) flags |= kTexCompress;
    // The setting outranks the tag: 0 removes compression, 2 forces it, and other values leave the
    // tag's choice.
    if (g_render.texture_compression == 0) flags &= ~kTexCompress;
    else if (g_render.texture_compression == 2) flags |= kTexCompress;
    const uint64_t before = g_tex.memory;
    const uint32_t texture = tex_upload_any(pixels, w, h, channels, detail, flags);
    std::free(pixels);
    if (!texture) {
        // Without a record nobody else owns the tag text; on success add_record takes it over.
        std::free(tag);
        return 0;
    }
    warn_if_not_pow2(w, h, name);
    return add_record(texture, g_tex.memory - before, tag, name);
}

uint32_t load(const char* requested, int depth) {
    std::string name;
    int detail = 0;
    if (!tex_parse_name(requested, &name, &detail)) return 0;
    // One lookup is enough, since load_link stores the end of a chain. It comes before the cache
    // search so that an alias and its target share one record.
    if (const TextureLink* l = find_link(name)) name = l->target;
    if (TextureRecord* r = tex_find_by_name(g_tex.textures, name)) {
        // Marks the record as used in this generation; without it the next tex_purge would delete
        // a texture still in use.
        tex_touch(&r->generation, r->bytes);
        return r->texture;
    }

    VfsFile* f = vfs_fopen(name.c_str(), "rb");
    if (!f) {
        if (g_render.debug_level > 0) util_printf_message("Can't open texture \"%.900s\"", name.c_str());
        return 0;
    }
    const int flags = wrap_flags(name);
    char word[16];
    // The width 15 leaves room for the terminator in word. The readers below get f positioned
    // after this word.
    if (vfs_scanf(f, "%15s", word) == 1) {
        if (!std::strcmp(word, "Z7") || !std::strcmp(word, "Z6") || !std::strcmp(word, "P3") ||
            !std::strcmp(word, "P6")) {
            bool read = false;
            const uint32_t texture = load_plain_image(f, word, name, detail, flags, &read);
            vfs_fclose(f);
            if (read) return texture;
            return load_png(name, detail, flags);
        }
        if (!std::strcmp(word, "ANIM1")) {
            const uint32_t texture = load_seq(f, name, flags);
            if (texture) {
                vfs_fclose(f);
                return texture;
            }
        } else if (!std::strcmp(word, "LINK") && depth < kLinksRefused) {
            // load_link has closed f, so this path must not reach the vfs_fclose below.
            return load_link(f, name, depth);
        }
    }
    vfs_fclose(f);
    // Reached by any other first word, by a file without one, by an animation that failed and by a
    // LINK past the depth limit.
    return load_png(name, detail, flags);
}

}  // namespace

uint32_t tex_load(const char* name) { return load(name, 0); }
