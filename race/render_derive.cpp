/*
 * Turns stored settings into render parameters in two stages: most are clamped and rescaled from
 * the settings alone, while the shader flags wait until the driver's abilities are known.
 */
#include "race/render_derive.h"

#include "race/app_hooks.h"
#include "world/track.h"

#include <algorithm>

void render_options_from_settings(RenderOptions* r) {
    r->window_width = int(app_setting("xres"));
    r->window_height = int(app_setting("yres"));
    r->roost_frequency = std::clamp(int(app_setting("roost_density")), 0, 1000);
    r->texture_detail_level = int(std::clamp(10 - app_setting("model_texture_detail"), 0.0, 10.0));
    r->ground_texture_detail_level = int(std::clamp(10 - app_setting("ground_texture_detail"), 0.0, 10.0));
    // Limiting the shift to 0..5 keeps the size a power of two from 32 to 1024.
    r->ground_page_size = 32 << std::clamp(int(app_setting("ground_texture_dim")), 0, 5);
    r->ground_mipmaps = app_setting("ground_mipmaps") != 0;
    r->texture_compression = std::clamp(int(app_setting("texture_compress")), 0, 2);
    r->reflections = int(app_setting("reflections"));
    // A ground detail of 0 would make the error bound infinite.
    r->terrain_detail = float(0.125 / std::max(app_setting("ground_detail"), 1.0));
    double md = app_setting("model_detail");
    r->model_detail = int(std::clamp(md, 0.0, 100.0));
    // The bias falls from 50 at detail 10 to 0 at detail 30.
    r->lod_bias = float(50 - 50 * std::clamp((md - 10) * 0.05, 0.0, 1.0));
    double s = std::clamp(100 - md, 0.0, 100.0) * 0.02;
    // Cubing only above 1 leaves no jump at detail 50, where s is 1; detail 0 gives 2, cubed to 8.
    if (s > 1) s = s * s * s;
    r->lod_scale = float(s);
    g_track_texture_method = render_texture_method(int(app_setting("render_texture")));
}

int render_texture_method(int setting) {
    // Software, Hardware/Copy, Hardware/Direct, Shaders/Copy, Shaders/Direct.
    static const int kMethods[5] = {1, 2, 3, 2, 3};
    return setting >= 0 && setting < 5 ? kMethods[setting] : 1;
}

void render_options_from_gl(RenderOptions* r, int framebuffer_objects, int shaders_built) {
    r->shaders_in_use = app_setting("use_shader") != 0 && framebuffer_objects && shaders_built;
    // The raw setting is needed here because render_texture_method gives 3 and 4 the same results
    // as 1 and 2.
    int method = int(app_setting("render_texture"));  // 3 "Shaders/Copy", 4 "Shaders/Direct"
    r->shader_ground_pages = r->shaders_in_use && (method == 3 || method == 4);
}
