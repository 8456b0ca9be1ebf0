#pragma once
// The bike's models, shapes and textures: the naming rules of skin variants,
// and the loaders behind them: models from the model cache, shapes from the
// shape cache and textures from the texture manager.
#include <cstddef>
#include <cstdint>

struct ModelPart;
struct CollisionShape;

// Skin-variant name: the model name up to its last "." followed by the text
// from the first "-" of the texture's file name up to its second "-", then ext.
// "@crf450v2013_frame.zm" + "red-fast-x.png" + ".zm" -> "@crf450v2013_frame-fast.zm".
// 1 with the name, 0 when there is none (or it does not fit).
int bike_skin_variant_name(char* out, size_t out_size, const char* model, const char* texture, const char* ext);

// The model's skin variant for the texture (also looked for in the texture's
// folder), or the model itself without a texture or variant name; NULL when
// none loaded, with "Warning: Can't load ..." when warn is set.
ModelPart* bike_load_model_variant(const char* model, const char* texture, int warn);
// Normal and specular maps of a texture: "_norm"/"_spec" with ".seq", ".png", ".ppm" after the
// texture's stem, then after the fallback's stem; 0 when none loaded, and none
// without the shader programs (the only ones that draw them).
uint32_t bike_load_norm_variant(const char* texture, const char* fallback);
uint32_t bike_load_spec_variant(const char* texture, const char* fallback);

// Texture names reach the bike from demo files and peers: only a relative
// name without ".." may become a path.
int bike_texture_name_ok(const char* name);

// Reads "[<key>%f,%f,%f" from a texture's tag text into 0..255 colour bytes; 1 when all three were read.
int bike_plate_colour(const char* tags, const char* key, uint8_t rgb[3]);

// Number plates are square textures of this side (pixels).
constexpr int kBikeNumberTextureSide = 128;

// Entry points of the asset services; a shape that cannot be loaded is NULL.
CollisionShape* bike_shape_instance_new(const char* name);
void bike_shape_free(CollisionShape* shape);
uint32_t bike_texture_load(const char* name);
const char* bike_texture_tags(uint32_t texture);
uint32_t bike_number_texture_make(const char* text, const uint8_t background[3], const uint8_t foreground[3]);
// Deletes the number texture (its bytes leave the texture memory counter).
void bike_texture_delete(uint32_t texture);
