#pragma once
// The model drawing tests' view: an orthographic camera over the GL fixture's
// window, a blue background, and which pixels a drawing covered.
#include "engine/model_draw.h"
#include "engine/render_options.h"
#include "engine/shader.h"

#include "engine/gl_fixture.h"

#include <vector>

struct ModelDraw : GlFixture {
    RenderOptions saved = g_render;
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        g_render.shaders_in_use = 0;
        g_render.vertex_arrays_off = 0;
        g_render.lod_scale = 1;
        g_render.lod_bias = 0;
        g_model_stats = {};
    }
    void TearDown() override {
        g_render = saved;
        shader_use(0);
        GlFixture::TearDown();
    }
    // Orthographic view of x0..x1 by y0..y1, looking down -z.
    void view(float x0, float x1, float y0, float y1) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(x0, x1, y0, y1, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void clear() {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Which pixels differ from the clear colour.
    std::vector<bool> covered() {
        std::vector<unsigned char> px(size_t(kWidth) * kHeight * 3);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        std::vector<bool> on(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < on.size(); i++) on[i] = !(px[3 * i] < 8 && px[3 * i + 1] < 8 && px[3 * i + 2] > 247);
        return on;
    }
};

// Pixels of a that have no pixel of b in their 3 x 3 neighbourhood.
inline int strays(const std::vector<bool>& a, const std::vector<bool>& b, int w, int h) {
    int n = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (!a[size_t(y) * w + x]) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; dy++)
                for (int dx = -1; dx <= 1 && !near; dx++) {
                    int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && yy >= 0 && xx < w && yy < h && b[size_t(yy) * w + xx];
                }
            n += !near;
        }
    return n;
}

inline int count(const std::vector<bool>& a) {
    int n = 0;
    for (bool b : a) n += b;
    return n;
}

