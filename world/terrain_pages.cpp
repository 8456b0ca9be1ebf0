#include "world/terrain_pages.h"

#include "engine/render_options.h"

#include <algorithm>

int terrain_near_origin(const TerrainRecord* t, int lv, int c) {
    int o = ((c - (1 << lv)) >> (lv + 1)) - 1;
    int hi = (1 << (t->k - lv)) - 4;
    return std::max(0, std::min(o, hi));
}

namespace {

inline void stamp(int32_t* s, int32_t counter) {
    if (*s == 0) *s = counter;
}

}  // namespace

void terrain_invalidate_pages(TerrainRecord* t, int x0, int z0, int x1, int z1) {
    if (!t->heights) return;
    if (t->texture_method == 1) {
        int far_side = 1 << (t->k - 6);
        int fx0 = std::clamp(x0 >> 7, 0, far_side - 1), fx1 = std::clamp(x1 >> 7, 0, far_side - 1);
        int fz0 = std::clamp(z0 >> 7, 0, far_side - 1), fz1 = std::clamp(z1 >> 7, 0, far_side - 1);
        if (t->far_page_stamps)
            for (int r = fz0; r <= fz1; r++)
                for (int q = fx0; q <= fx1; q++) stamp(&t->far_page_stamps[r * far_side + q], t->draw_counter);
        for (int lv = std::max(0, g_render.ground_texture_detail_level); lv < kNearLevels; lv++) {
            int ox = terrain_near_origin(t, lv, t->near_cell_x);
            int oz = terrain_near_origin(t, lv, t->near_cell_z);
            for (int r = 0; r < kNearWindow; r++) {
                int pz0 = (oz + r) << (lv + 1), pz1 = (oz + r + 1) << (lv + 1);
                if (pz1 < z0 || pz0 > z1) continue;
                for (int q = 0; q < kNearWindow; q++) {
                    int px0 = (ox + q) << (lv + 1), px1 = (ox + q + 1) << (lv + 1);
                    if (px1 < x0 || px0 > x1) continue;
                    stamp(&t->near_stamps[lv][r][q], t->draw_counter);
                }
            }
        }
        return;
    }
    if (!t->lowdetail_dirty) return;
    int v = t->lowdetail_per_side;
    int bx0 = std::clamp(x0 / 384, 0, v - 1), bx1 = std::clamp(x1 / 384, 0, v - 1);
    int bz0 = std::clamp(z0 / 384, 0, v - 1), bz1 = std::clamp(z1 / 384, 0, v - 1);
    for (int bz = bz0; bz <= bz1; bz++)
        for (int bx = bx0; bx <= bx1; bx++) {
            int bit = bz * v + bx;
            t->lowdetail_dirty[bit >> 5] |= 1u << (bit & 31);
        }
}
