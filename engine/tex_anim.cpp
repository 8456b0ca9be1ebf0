// Animated textures: the ".seq" reader and the frame clock.
//
// ".seq" after its first word "ANIM1": "F I ticks loop", then F image indices,
// then I images, each "Z7" followed at once by a Z7 image, or "PNG" and a file
// name on the rest of the line. All images share the first one's size and depth.
#include "engine/image.h"
#include "engine/message_log.h"
#include "engine/scan.h"
#include "engine/tex_driver.h"
#include "engine/tex_state.h"
#include "engine/vfs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Strips blanks at both ends and the line end, but keeps blanks inside, so a file name may contain
// spaces.
std::string trimmed_line(const char* s) {
    const char* b = s;
    while (*b == ' ' || *b == '\t') b++;
    const char* e = b + std::strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n')) e--;
    return std::string(b, size_t(e - b));
}

// The error exits of tex_seq_read return through here, so a failed read leaves neither images nor
// frames; with no frames, tex_anim_image_at answers 0.
int fail(TextureAnim* a) {
    tex_anim_free_images(a);
    a->frames.clear();
    return 0;
}

// One image of the file: 1 with the image, 0 after its message.
int read_image(VfsFile* f, int index, TexAnimImage* out) {
    char word[16];
    if (vfs_scanf(f, " %15s", word) != 1) {
        util_print_message("EOF while reading .seq");
        return 0;
    }
    if (!std::strcmp(word, "Z7")) {
        out->channels = 4;
        if (img_read_z67(word, f, &out->pixels, &out->width, &out->height, 4)) return 1;
        util_print_message("EOF while reading .seq");
        return 0;
    }
    if (!std::strcmp(word, "PNG")) {
        char line[1024];
        // The scan stopped right after the word, so this line starts with the blank before the
        // name. A failed read becomes an empty name.
        std::string name = vfs_gets(f, line, sizeof line) ? trimmed_line(line) : std::string();
        // Only a data name may become a path.
        if (!tex_name_is_safe_data_name(name.c_str()) || name[0] == '!' ||
            !img_read_png(name.c_str(), &out->pixels, &out->width, &out->height, &out->channels, nullptr)) {
            util_printf_message("Can't read %.900s", name.c_str());
            return 0;
        }
        return 1;
    }
    util_printf_message("Error reading .seq frame %d", index);
    return 0;
}

}  // namespace

// Emptying the list after freeing the pixels means a second call finds nothing to free twice.
void tex_anim_free_images(TextureAnim* anim) {
    for (TexAnimImage& im : anim->images) std::free(im.pixels);
    anim->images.clear();
}

// Expects the first word already consumed and an anim without images, because new ones are
// appended and the front one sets the size and depth for the rest.
int tex_seq_read(VfsFile* f, const char* name, TextureAnim* anim) {
    int frames = 0, images = 0, ticks = 0, loop = 0;
    if (vfs_scanf(f, "%d %d %d %d", &frames, &images, &ticks, &loop) != 4) {
        util_print_message("EOF while reading .seq");
        return fail(anim);
    }
    if (frames <= 0 || images <= 0 || ticks <= 0) {
        util_printf_message("Warning: Invalid .seq counts in '%.900s'", name);
        return fail(anim);
    }
    // Checked before the frame table is allocated, so a huge count in the file cannot ask for huge
    // memory.
    if (frames > kTexSeqMaxFrames || images > kTexSeqMaxImages) {
        util_printf_message("Warning: Too many .seq frames or images in '%.900s'", name);
        return fail(anim);
    }
    anim->ticks_per_frame = ticks;
    anim->loop = loop != 0;
    anim->frames.assign(size_t(frames), 0);
    for (int32_t& index : anim->frames) {
        if (vfs_scanf(f, "%d", &index) != 1) {
            util_print_message("EOF while reading .seq");
            return fail(anim);
        }
        // Checked against the promised image count, before any image is read; success means that
        // many were read, so a frame's index is then valid in the image list.
        if (index < 0 || index >= images) {
            util_printf_message("Warning: Invalid .seq frame table in '%.900s'", name);
            return fail(anim);
        }
    }
    int64_t pixels = 0;
    for (int i = 0; i < images; i++) {
        TexAnimImage im{};
        if (!read_image(f, i, &im)) return fail(anim);
        // Stored before it is checked: from here the list owns the pixels, and fail() frees them
        // with the others on a mismatch.
        anim->images.push_back(im);
        const TexAnimImage& first = anim->images.front();
        if (im.width != first.width || im.height != first.height) {
            util_print_message("Width/height mismatch reading .seq");
            return fail(anim);
        }
        if (im.channels != first.channels) {
            util_print_message("Depth mismatch reading .seq");
            return fail(anim);
        }
        // All images together stay within what one image may hold.
        pixels += int64_t(im.width) * im.height;
        if (pixels > kImageMaxPixels) {
            util_printf_message("Warning: .seq images too large in '%.900s'", name);
            return fail(anim);
        }
    }
    return 1;
}

// With 4 frames of 3 ticks started at tick 10, tick 25 is 15 ticks in, frame 5: a loop wraps to
// frame 1, a single run stays on frame 3. Ticks before the start count as frame 0, and the 64-bit
// difference cannot overflow.
int32_t tex_anim_image_at(const TextureAnim& a, int32_t tick) {
    const int32_t count = int32_t(a.frames.size());
    if (count == 0 || a.ticks_per_frame <= 0) return 0;
    const int64_t since = std::max<int64_t>(0, int64_t(tick) - a.start_tick);
    int64_t frame = since / a.ticks_per_frame;
    frame = a.loop ? frame % count : std::min<int64_t>(frame, count - 1);
    return a.frames[size_t(frame)];
}

// The pixels must hold the whole mip chain, level after level without gaps. An RGBA image of 8 x 2
// has levels 8 x 2, 4 x 1, 2 x 1 and 1 x 1 at byte offsets 0, 64, 80 and 88. An image out of range
// changes neither the texture nor the shown index.
void tex_anim_show(TextureAnim* a, int32_t image) {
    if (image < 0 || size_t(image) >= a->images.size()) return;
    const TexAnimImage& im = a->images[size_t(image)];
    const uint8_t* level = im.pixels;
    int32_t w = im.width, h = im.height;
    // Every level down to 1 x 1, as the upload made them.
    for (int i = 0;; i++) {
        tex_driver()->replace_level(a->texture, i, level, w, h, im.channels);
        if (w == 1 && h == 1) break;
        level += size_t(w) * size_t(h) * size_t(im.channels);
        w = std::max<int32_t>(1, w / 2);
        h = std::max<int32_t>(1, h / 2);
    }
    a->shown = image;
}

void tex_anim_step(int32_t tick) {
    for (TextureAnim& a : g_tex.anims) {
        if (a.paused) continue;
        const int32_t image = tex_anim_image_at(a, tick);
        // Uploads only on a change; consecutive frames that use the same image cost nothing.
        if (image != a.shown) tex_anim_show(&a, image);
    }
}

// Uploads nothing itself; the next tex_anim_step swaps the image if frame 0 needs another one. The
// loop runs on after a match, so several animations on one texture restart together.
void tex_anim_start(uint32_t texture, int32_t tick) {
    for (TextureAnim& a : g_tex.anims)
        if (a.texture == texture) {
            a.start_tick = tick;
            a.paused = 0;
        }
}

// The texture keeps the image last shown. The position is not saved, so tex_anim_start begins
// again at frame 0.
void tex_anim_pause(uint32_t texture) {
    for (TextureAnim& a : g_tex.anims)
        if (a.texture == texture) a.paused = 1;
}
