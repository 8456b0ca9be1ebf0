#pragma once
// The texture manager: textures by file name, cached by name, freed by
// generation. Every renderer asks here for a texture and gets a texture name
// (0 on failure). Besides: the CPU image cache of the software ground pages,
// animated textures (".seq"), alias files ("LINK"), number-plate textures and
// the lists of texture variants the menus offer.
//
// Names are stream names (engine/vfs.h), normally "@" names; a leading '!'
// asks for full detail (no finest levels dropped). The cache compares names
// exactly, else ignoring ASCII case with "Warning: case mismatch on '...'".
//
// Generations: generation 0 holds what was loaded before the first track load
// and is never purged. Before each track load tex_new_generation starts the
// next one; after it tex_purge frees every texture, image and animation that
// the load did not use again.
//
// The upload goes through a TexDriver (engine/tex_driver.h): the GL driver in
// the game, a headless one (names only) until the GL set-up installs it.
// Main thread only; with the GL driver the window's context must be current.
#include <cstddef>
#include <cstdint>

struct DynArray;

// Upload flags.
constexpr int kTexRepeatS = 1;     // repeat in s (else clamp to the edge)
constexpr int kTexRepeatT = 2;     // repeat in t
constexpr int kTexCompress = 4;    // let the driver compress it
constexpr int kTexSingleLevel = 8; // level 0 only, no mip levels

// Detail levels stop dropping once a side is 128 pixels or less.
constexpr int32_t kTexDetailMinSide = 128;
// Alias chains deeper than this end at the white texture.
constexpr int kTexMaxLinkDepth = 16;
// Animations: at most this many frames and images.
constexpr int32_t kTexSeqMaxFrames = 4096;
constexpr int32_t kTexSeqMaxImages = 256;

constexpr char kTexWhite[] = "@colors/white.png";

// A texture by name: Z7, Z6, P3/P6, ANIM1 (".seq"), LINK or PNG by the file's
// first word; wrap from "-hrepeat." (s), "-vrepeat." (t), "-repeat." (both) in
// the name; detail from RenderOptions unless the name begins with '!'. 0 on failure.
uint32_t tex_load(const char* name);

// Uploads a MipImage (engine/image.h) of 3 or 4 channels with power-of-two
// sides as it is: all levels down to 1 x 1, or level 0 only with kTexSingleLevel.
uint32_t tex_upload(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int flags);
uint32_t tex_upload_mipmapped(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels);  // flags 0
uint32_t tex_upload_single(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels);     // flags 8
// Any MipImage: sides raised to powers of two if needed, then detail levels
// dropped (while both sides are above 128), then uploaded. The pixels stay the caller's.
uint32_t tex_upload_any(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int detail, int flags);
// The same on the CPU: a MipImage with power-of-two sides and the detail
// levels dropped; w and h are updated. Takes the input (returns it or frees it).
uint8_t* img_reduce_pow2(uint8_t* pixels, int32_t* w, int32_t* h, int32_t channels, int detail);
// Deletes a texture made without a record (number plates); a recorded one loses its record too.
void tex_delete(uint32_t texture);

// The CPU image cache: an RGBA MipImage with power-of-two sides and the detail
// levels dropped, owned by the cache (the caller must not free it). 1/0.
int img_load_cached(const char* name, uint8_t** pixels, int32_t* w, int32_t* h);

// A w x h number-plate texture: the text in the digit faces, dark glyph pixels
// in the foreground colour, the rest transparent in the background colour, a
// transparent frame of one pixel in every level. Not cached: tex_delete it.
uint32_t tex_make_text_texture(const char* text, int32_t w, int32_t h, const uint8_t foreground[3],
                               const uint8_t background[3]);

// The name a texture was loaded under, its tag text, the name of a cached CPU
// image by its pixel buffer; NULL when unknown.
const char* tex_name_by_tid(uint32_t texture);
const char* tex_info_by_tid(uint32_t texture);
const char* img_name_by_data(const uint8_t* pixels);

// Animations, by the race's tick counter: step shows each running animation's
// frame for the tick; start (un-pauses and) restarts one at a tick; pause holds it.
void tex_anim_step(int32_t tick);
void tex_anim_start(uint32_t texture, int32_t tick);
void tex_anim_pause(uint32_t texture);

// Starts the next generation and zeroes the memory counter (before a track load).
void tex_new_generation();
// Frees every texture, CPU image and animation of an older, non-zero generation.
void tex_purge();
int32_t tex_generation();
// Texture memory of the current generation, bytes (compressed sizes where compressed).
uint64_t tex_memory_bytes();

// The variants of one graphics slot: entry 0 is path NULL labelled "default",
// then every "@" name of the file index ending ".png" (not "_norm.png" or
// "_spec.png") whose file part begins with prefix, labelled by that part
// without prefix and ".png". Both arrays hold pooled const char*; they are
// emptied first (made when their data is NULL).
void tex_list_variants(DynArray* paths, DynArray* labels, const char* prefix);

// Forgets every record, link, image and animation and restarts the
// generations, without telling the driver (tests).
void tex_reset_for_tests();
