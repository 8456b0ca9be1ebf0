#include "engine/gl_setup.h"

GlCaps g_gl_caps;

// The extension set-up and the shader programs arrive with the renderers;
// until then every renderer runs the fixed-function pipeline.
void gl_init_extensions() {}
int shader_init() { return 0; }
