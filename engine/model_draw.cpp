// Drawing models with OpenGL.
#include "engine/model_draw.h"

#include "engine/model.h"

#include <GL/gl.h>

ModelStats g_model_stats;

void model_release_gl(ModelPart* part) {
    if (part->display_list) glDeleteLists(part->display_list, 1);
    part->display_list = 0;
}
