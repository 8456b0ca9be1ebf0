// Drawing models with OpenGL.
#include "engine/model_draw.h"

#include "engine/model.h"

#include <GL/gl.h>

ModelStats g_model_stats;

namespace {
float g_global_ambient[4] = {0.2f, 0.2f, 0.2f, 1};
float g_light_ambient[4] = {0, 0, 0, 1};
}  // namespace

void model_set_ambient(const float global_ambient[3], const float light_ambient[3]) {
    for (int i = 0; i < 3; i++) {
        g_global_ambient[i] = global_ambient[i];
        g_light_ambient[i] = light_ambient[i];
    }
}

void model_release_gl(ModelPart* part) {
    if (part->display_list) glDeleteLists(part->display_list, 1);
    part->display_list = 0;
}
