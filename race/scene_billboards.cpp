/*
 * Orders the track's billboards for blending and draws them as upright quads turned to the camera.
 * A frame's visible entries get depth keys, are radix sorted into a list kept between frames, and
 * are then regrouped to save texture binds where that can't change the picture. The drawing pass
 * walks the finished list and opens a new batch when the texture changes. The list and its sort
 * buffer are shared by all calls, so an order pointer goes stale at the next ordering.
 */
#include "race/scene_billboards.h"

#include "engine/render_counters.h"
#include "engine/settings.h"
#include "race/scene.h"
#include "world/track_objects.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The frame's kept billboards and the sort's second buffer, kept between
// frames so that drawing allocates only when the track has more than before.
std::vector<BillboardRef> g_list, g_tmp;

// The sign tells on which side of p the direction q lies as seen from the eye: negative when q is
// to the left.
float cross_xz(const float p[2], const float q[2]) { return p[0] * q[1] - p[1] * q[0]; }

// Left and right ends of a billboard relative to the eye, in x and z.
void ends(const Billboard& b, const float r[3], const float eye[3], float left[2], float right[2]) {
    const float half = b.aspect * b.height / 2;
    left[0] = b.x - r[0] * half - eye[0];
    left[1] = b.z - r[2] * half - eye[2];
    right[0] = b.x + r[0] * half - eye[0];
    right[1] = b.z + r[2] * half - eye[2];
}

}  // namespace

uint32_t scene_depth_key(const float axis[3], const float p[3], float extra) {
    const double d = double(axis[0]) * p[0] + double(axis[1]) * p[1] + double(axis[2]) * p[2] + extra;
    // The axis points backwards, so points farther ahead get smaller keys and an ascending sort
    // gives farthest first. For d = -10 the key is 16777216 - 10240 = 16766976.
    const double k = std::floor(d * 1024.0 + 16777216.0);
    // The limits are checked while the value is still a double, because converting one outside the
    // range of uint32_t is undefined.
    if (std::isnan(k) || k >= 4294967295.0) return 0xffffffffu;
    if (k <= 0) return 0;
    return uint32_t(k);
}

void scene_radix_sort(BillboardRef* a, BillboardRef* tmp, int32_t n) {
    if (n < 2) return;
    BillboardRef* from = a;
    BillboardRef* to = tmp;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t start[257] = {};
        // Counts are stored one place up so that the running sum leaves in start[b] the number of
        // entries with a smaller byte, which is the first output place for b. Bytes 5, 2, 5 give
        // start[2] = 0 and start[5] = 1.
        for (int32_t i = 0; i < n; i++) start[((from[i].key >> shift) & 0xff) + 1]++;
        for (int b = 0; b < 256; b++) start[b + 1] += start[b];
        // Walking forwards keeps entries with equal bytes in order. Later passes depend on this to
        // preserve the order made by the lower bytes.
        for (int32_t i = 0; i < n; i++) to[start[(from[i].key >> shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    // Four passes end where they began, in a.
}

bool scene_camera_right(const float m[9], float r[3]) {
    r[0] = m[8];
    r[1] = 0;
    r[2] = -m[2];
    const float len = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    // Written as a negation so that a length that is not a number is refused as well.
    if (!(len > 0)) {
        r[0] = r[2] = 0;
        return false;
    }
    r[0] /= len;
    r[2] /= len;
    return true;
}

bool scene_billboards_overlap(const Billboard& a, const Billboard& b, const float r[3], const float eye[3]) {
    float al[2], ar[2], bl[2], br[2];
    ends(a, r, eye, al, ar);
    ends(b, r, eye, bl, br);
    // Each side's right end must lie to the right of the other's left end. Ten feet ahead, a from
    // -1 to 1 and b from 0 to 2 give -10 and -30, an overlap. Edges that just meet give 0 and
    // don't count. Heights are ignored, so billboards one above the other still count as
    // overlapping.
    return cross_xz(ar, bl) < 0 && cross_xz(br, al) < 0;
}

// With k = 3, textures A B A C become A A B C if the second A doesn't overlap B. The moved entry
// is the next one examined, so a run of one texture can keep growing.
void scene_group_textures(BillboardRef* list, int32_t n, int32_t k, const Billboard* billboards, const float r[3],
                          const float eye[3]) {
    if (k <= 1) return;
    for (int32_t w = 0; w + 2 < n; w++) {
        const uint32_t texture = billboards[list[w].index].texture;
        // The window is held to the list: W + k - 1 may lie past its end.
        const int32_t last = int32_t(std::min<int64_t>(int64_t(w) + k - 1, n - 1));
        int32_t found = -1;
        for (int32_t j = w + 1; j <= last; j++)
            if (billboards[list[j].index].texture == texture) {
                found = j;
                break;
            }
        // Covers both no match (-1) and a match that is already the neighbour.
        if (found < w + 2) continue;
        const Billboard& moving = billboards[list[found].index];
        // Blending depends on order only where quads cover each other, so passing entries that
        // don't overlap leaves the picture unchanged.
        bool clear = true;
        for (int32_t j = w + 1; j < found && clear; j++)
            clear = !scene_billboards_overlap(moving, billboards[list[j].index], r, eye);
        if (!clear) continue;
        const BillboardRef keep = list[found];
        for (int32_t j = found; j > w + 1; j--) list[j] = list[j - 1];
        list[w + 1] = keep;
    }
}

int32_t scene_billboard_order(const float eye[3], const float m[9], const BillboardRef** order) {
    *order = nullptr;
    const int32_t count = g_objects.billboards.count;
    if (count <= 0) return 0;
    const float axis[3] = {m[2], m[5], m[8]};
    const uint32_t eye_key = scene_depth_key(axis, eye, 0);

    g_list.clear();
    for (int32_t i = 0; i < count; i++) {
        Billboard* b = track_billboard(i);
        if (b->texture == 0 || b->tint[3] == 0) continue;
        const float p[3] = {b->x, b->y, b->z};
        // A particle sprite sorts by its far edge, so smoke behind a bike stays behind it.
        b->depth_key = scene_depth_key(axis, p, i < kParticleSprites ? b->aspect * b->height : 0.0f);
        // Keys below the eye's own lie ahead of it; an equal key is left out.
        if (b->depth_key < eye_key) g_list.push_back({b->depth_key, i});
    }
    const int32_t n = int32_t(g_list.size());
    float r[3];
    if (n == 0 || !scene_camera_right(m, r)) return 0;
    g_tmp.resize(g_list.size());
    scene_radix_sort(g_list.data(), g_tmp.data(), n);

    // The window is held to the list (a console or configuration value may be anything).
    const double lookahead = g_settings.billboard_optimize_lookahead;
    // Limits are applied before the conversion to int, and a value that is not a number gives 1.
    // With n = 50, 0.5 gives 1, 7.9 gives 7 and 1e12 gives 50.
    const int32_t k = !(lookahead > 1) ? 1 : lookahead >= double(n) ? n : int32_t(lookahead);
    scene_group_textures(g_list.data(), n, k, track_billboard(0), r, eye);
    *order = g_list.data();
    return n;
}

void scene_draw_billboards(const float eye[3], const float m[9]) {
    const BillboardRef* order = nullptr;
    const int32_t n = scene_billboard_order(eye, m, &order);
    float r[3];
    if (n == 0 || !scene_camera_right(m, r)) return;
    const Billboard* all = track_billboard(0);

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Billboards are still tested against the depth of solid objects, but write none, so their
    // transparent parts can't hide later billboards or the faded bikes.
    glDepthMask(GL_FALSE);
    uint32_t bound = 0;
    bool open = false;
    for (int32_t i = 0; i < n; i++) {
        const Billboard& b = all[order[i].index];
        if (!open || b.texture != bound) {
            // GL doesn't allow a texture bind between glBegin and glEnd, so the running batch is
            // closed first.
            if (open) glEnd();
            glBindTexture(GL_TEXTURE_2D, b.texture);
            bound = b.texture;
            g_scene_stats.billboard_binds++;
            g_render_counters.texture_changes++;
            glBegin(GL_QUADS);
            open = true;
        }
        const float hx = r[0] * b.aspect * b.height / 2, hz = r[2] * b.aspect * b.height / 2;
        // The position is the middle of the bottom edge, so the quad grows upwards from b.y.
        const float top = b.y + b.height;
        glColor4ub(b.tint[0], b.tint[1], b.tint[2], b.tint[3]);
        glTexCoord2f(0, 1);
        glVertex3f(b.x - hx, b.y, b.z - hz);
        glTexCoord2f(1, 1);
        glVertex3f(b.x + hx, b.y, b.z + hz);
        glTexCoord2f(1, 0);
        glVertex3f(b.x + hx, top, b.z + hz);
        glTexCoord2f(0, 0);
        glVertex3f(b.x - hx, top, b.z - hz);
        g_scene_stats.billboards++;
        g_render_counters.billboards++;
    }
    if (open) glEnd();
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}
