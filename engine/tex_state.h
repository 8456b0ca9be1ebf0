#pragma once
// The texture manager's records, shared by its files only; callers see
// engine/texture.h.
#include "engine/texture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct VfsFile;

struct TextureRecord {
    uint32_t texture;
    int32_t generation;
    uint64_t bytes;    // what its upload added to the memory counter
    char* tag;         // tag text (PNG only), owned; NULL when none
    std::string name;  // as requested after link resolution, without '!'
};

struct ImageRecord {
    int32_t width, height;  // level 0, powers of two
    uint8_t* pixels;        // RGBA MipImage, owned
    int32_t generation;
    uint64_t bytes;         // width x height x 4
    std::string name;
};

struct TexAnimImage {
    int32_t width, height, channels;
    uint8_t* pixels;  // MipImage, owned
};

struct TextureAnim {
    uint32_t texture;
    int32_t shown;           // image index now in the texture
    int32_t ticks_per_frame; // above 0
    int32_t loop;
    int32_t start_tick;
    int32_t paused;
    std::vector<TexAnimImage> images;
    std::vector<int32_t> frames;  // image index of each frame
};

struct TextureLink {
    const char* name;    // pooled
    const char* target;  // pooled
};

struct TexState {
    std::vector<TextureRecord> textures;  // in the order of loading
    std::vector<ImageRecord> images;
    std::vector<TextureAnim> anims;
    std::vector<TextureLink> links;
    // Textures made without a record (number plates) and the bytes each added.
    std::vector<std::pair<uint32_t, uint64_t>> unrecorded;
    uint64_t memory = 0;     // texture memory counter, bytes
    int32_t generation = 0;  // 0 until the first track load

    TexState() = default;
    TexState(const TexState&) = delete;
    TexState& operator=(const TexState&) = delete;
    // Frees the pixels and tag texts the records own (not the driver's textures).
    ~TexState();
};

extern TexState g_tex;

// Names equal when ASCII letters are compared without case.
bool tex_same_ignoring_case(const std::string& a, const std::string& b);
void tex_warn_case_mismatch(const std::string& name);

// The first record of list named name exactly, else ignoring ASCII case (with
// the case-mismatch warning); NULL when none.
template <class Record>
Record* tex_find_by_name(std::vector<Record>& list, const std::string& name) {
    for (Record& r : list) {
        if (r.name == name) return &r;
        if (tex_same_ignoring_case(r.name, name)) {
            tex_warn_case_mismatch(name);
            return &r;
        }
    }
    return nullptr;
}

// A requested name without its leading '!' and the detail count it asks for
// (0 with '!', else the texture detail level); false for an empty name.
bool tex_parse_name(const char* requested, std::string* name, int* detail);

// Calls f(x, y) for the top and bottom rows and then the left and right
// columns of a w x h level (corners twice).
template <class F>
void tex_each_edge_pixel(int32_t w, int32_t h, F f) {
    for (int32_t x = 0; x < w; x++) {
        f(x, 0);
        f(x, h - 1);
    }
    for (int32_t y = 0; y < h; y++) {
        f(0, y);
        f(w - 1, y);
    }
}
// 1 when name ends with suffix.
bool tex_ends_with(const std::string& name, const char* suffix);
TextureRecord* tex_record_by_texture(uint32_t texture);
// Reuse of a cached record in this generation: a record of an older non-zero
// generation moves to the current one and counts its bytes again.
void tex_touch(int32_t* generation, uint64_t bytes);
// A ".seq" target or link target: '!' (optional) then an "@" name that stays
// inside its folder.
bool tex_name_is_safe_data_name(const char* name);

// The ".seq" body after its first word "ANIM1": frame table and images into
// anim (texture, start and pause left alone). name is for the messages. 1/0
// (on 0 every image read so far is freed and anim holds none).
int tex_seq_read(VfsFile* f, const char* name, TextureAnim* anim);
void tex_anim_free_images(TextureAnim* anim);
// The image index of frame of an animation at tick t (the frame table rule).
int32_t tex_anim_image_at(const TextureAnim& a, int32_t tick);
// Every level of image into the animation's texture.
void tex_anim_show(TextureAnim* a, int32_t image);
