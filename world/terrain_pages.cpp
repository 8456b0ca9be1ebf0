// Bookkeeping and scheduling of the ground texture pages: which pages are out
// of date, where the near windows stand, and which one page a frame rebuilds,
// so that the frame rate never collapses when the ground changes.
#include "world/terrain_pages.h"

#include "engine/render_options.h"
#include "world/terrain_lod.h"
#include "world/terrain_page_soft.h"
#include "world/terrain_textures.h"

#include <algorithm>
#include <utility>

namespace {

// Keeps the first stamp a page gets, so its age counts from the earliest change not yet drawn and
// later changes cannot push it back in the queue. A far page at -1, still waiting for its first
// build, is left alone too.
inline void stamp(int32_t* s, int32_t counter) {
    // The counter is 0 only before the first draw; a stamp of 0 would mean "up to date".
    if (*s == 0) *s = counter > 0 ? counter : 1;
}

// A negative setting counts as level 0. Near levels finer than the result are neither stamped nor
// built, though their windows still move.
inline int first_used_level() { return std::max(0, g_render.ground_texture_detail_level); }

// The added window is needed because % keeps the sign of a negative i: with a window of 4, -1
// gives 3 and 4 gives 0.
inline int ring(int i) { return ((i % kNearWindow) + kNearWindow) % kNearWindow; }

// Moves the window of one level from old origin to new origin: each page keeps
// its world position; textures are reused in a ring, and places that come into
// the window hold no content.
void shift_level(TerrainRecord* t, int lv, bool had_window, int old_x, int old_z, int new_x, int new_z) {
    int dx = new_x - old_x, dz = new_z - old_z;
    // Without a former window the work goes on even at zero shift, because the content marks must
    // still be cleared.
    if (had_window && dx == 0 && dz == 0) return;
    // Gathered in local copies, since shifting in place would overwrite entries still to be read.
    uint32_t pages[3][kNearWindow][kNearWindow];
    int32_t valid[kNearWindow][kNearWindow], stamps[kNearWindow][kNearWindow];
    uint32_t (*sets[3])[kNearWindow][kNearWindow] = {&t->near_pages[lv], &t->near_normal_pages[lv],
                                                     &t->near_spec_pages[lv]};
    for (int r = 0; r < kNearWindow; r++)
        for (int q = 0; q < kNearWindow; q++) {
            int orow = r + dz, ocol = q + dx;
            // The ring only rotates rows and columns, so no texture is lost or used twice. In a
            // window of 4 with dx = 1, column 3 reads old column 4, which wraps to 0: it takes
            // over the texture of the column that dropped out.
            for (int s = 0; s < 3; s++) pages[s][r][q] = (*sets[s])[ring(orow)][ring(ocol)];
            bool kept = had_window && orow >= 0 && orow < kNearWindow && ocol >= 0 && ocol < kNearWindow;
            valid[r][q] = kept ? t->near_valid[lv][orow][ocol] : 0;
            stamps[r][q] = kept ? t->near_stamps[lv][orow][ocol] : 0;
        }
    // The 16 holds for a 4 x 4 window and must follow kNearWindow, here and in the two copies
    // below.
    for (int s = 0; s < 3; s++) std::copy(&pages[s][0][0], &pages[s][0][0] + 16, &(*sets[s])[0][0]);
    std::copy(&valid[0][0], &valid[0][0] + 16, &t->near_valid[lv][0][0]);
    std::copy(&stamps[0][0], &stamps[0][0] + 16, &t->near_stamps[lv][0][0]);
}

void move_windows(TerrainRecord* t) {
    int cx, cz;
    terrain_camera_cell(t, &cx, &cz);
    bool had = t->near_cell_x != kNearCellRebuild;
    for (int lv = 0; lv < kNearLevels; lv++) {
        int ox = had ? terrain_near_origin(t, lv, t->near_cell_x) : 0;
        int oz = had ? terrain_near_origin(t, lv, t->near_cell_z) : 0;
        shift_level(t, lv, had, ox, oz, terrain_near_origin(t, lv, cx), terrain_near_origin(t, lv, cz));
    }
    // Stored only after all levels have shifted, since the old origins above are worked out from
    // the former cell.
    t->near_cell_x = cx;
    t->near_cell_z = cz;
}

// Far pages along one side, each 64 tiles wide: k = 9 gives 512 tiles and 8 pages. k must be at
// least 6, or the shift count turns negative.
inline int far_side(const TerrainRecord* t) { return 1 << (t->k - 6); }

}  // namespace

// The origin counts pages of 2^(lv + 1) height samples. Taking off half a page before the shift
// keeps c between 1.5 and 2.5 pages from the window's low edge, unless the terrain's edge limits
// the window. For lv = 2 and c = 100, 96 >> 3 is 12, so the origin is 11 and the window spans
// samples 88 to 120.
int terrain_near_origin(const TerrainRecord* t, int lv, int c) {
    int o = ((c - (1 << lv)) >> (lv + 1)) - 1;
    int hi = (1 << (t->k - lv)) - 4;
    return std::max(0, std::min(o, hi));  // hi < 0 where the window is wider than the terrain
}

void terrain_stamp_pages(TerrainRecord* t, int x0, int z0, int x1, int z1) {
    int side = far_side(t);
    int fx0 = std::clamp(x0 >> 7, 0, side - 1), fx1 = std::clamp(x1 >> 7, 0, side - 1);
    int fz0 = std::clamp(z0 >> 7, 0, side - 1), fz1 = std::clamp(z1 >> 7, 0, side - 1);
    // Clamping pulls a rectangle wholly outside the terrain onto an edge page; this test keeps it
    // from stamping that page.
    bool over = x1 >= 0 && z1 >= 0 && x0 <= t->n - 1 && z0 <= t->n - 1;
    if (t->far_page_stamps && over)
        for (int r = fz0; r <= fz1; r++)
            for (int q = fx0; q <= fx1; q++) stamp(&t->far_page_stamps[r * side + q], t->draw_counter);
    for (int lv = first_used_level(); lv < kNearLevels; lv++) {
        int ox = terrain_near_origin(t, lv, t->near_cell_x);
        int oz = terrain_near_origin(t, lv, t->near_cell_z);
        for (int r = 0; r < kNearWindow; r++) {
            int pz0 = (oz + r) << (lv + 1), pz1 = (oz + r + 1) << (lv + 1);
            // Touching counts as overlap because neighbours share their border sample: at level 1
            // a change at sample 16 stamps both page 12 to 16 and page 16 to 20.
            if (pz1 < z0 || pz0 > z1) continue;
            for (int q = 0; q < kNearWindow; q++) {
                int px0 = (ox + q) << (lv + 1), px1 = (ox + q + 1) << (lv + 1);
                if (px1 < x0 || px0 > x1) continue;
                stamp(&t->near_stamps[lv][r][q], t->draw_counter);
            }
        }
    }
}

// Method 1 shades from memory, so its pages are stamped at once. The others depend on a block
// texture that must be rebuilt first, so only the block is marked here and terrain_propagate_dirty
// stamps the pages later.
void terrain_invalidate_pages(TerrainRecord* t, int x0, int z0, int x1, int z1) {
    if (!t->heights) return;
    if (t->texture_method == 1) {
        terrain_stamp_pages(t, x0, z0, x1, z1);
        return;
    }
    if (!t->lowdetail_dirty) return;
    int v = t->lowdetail_per_side;
    int bx0 = std::clamp(x0 / 384, 0, v - 1), bx1 = std::clamp(x1 / 384, 0, v - 1);
    int bz0 = std::clamp(z0 / 384, 0, v - 1), bz1 = std::clamp(z1 / 384, 0, v - 1);
    for (int bz = bz0; bz <= bz1; bz++)
        for (int bx = bx0; bx <= bx1; bx++) {
            // One bit per block, 32 to a word: v = 7 with bx = bz = 5 gives bit 40, which is bit 8
            // of word 1.
            int bit = bz * v + bx;
            t->lowdetail_dirty[bit >> 5] |= 1u << (bit & 31);
        }
}

// The stored camera cell must be the one the texture slots were last shifted to, or the job pairs
// a texture with the wrong ground.
TerrainPageJob terrain_near_page_job(const TerrainRecord* t, int lv, int row, int column) {
    int ox = terrain_near_origin(t, lv, t->near_cell_x), oz = terrain_near_origin(t, lv, t->near_cell_z);
    return TerrainPageJob{(ox + column) << lv, (oz + row) << lv, 1 << lv, t->near_pages[lv][row][column],
                          t->near_normal_pages[lv][row][column], t->near_spec_pages[lv][row][column]};
}

TerrainPageJob terrain_far_page_job(const TerrainRecord* t, int row, int column) {
    int i = row * far_side(t) + column;
    return TerrainPageJob{64 * column, 64 * row, 64, t->far_pages[i], t->far_normal_pages[i], t->far_spec_pages[i]};
}

void terrain_build_page(TerrainRecord* t, const TerrainPageJob& job) {
    if (t->texture_method == 1)
        terrain_page_render_soft(t, job.tile_x, job.tile_z, job.tiles, job.texture);
    else if (g_terrain_gpu.page_draw)
        g_terrain_gpu.page_draw(t, job);
}

void terrain_update_pages(TerrainRecord* t) {
    if (!t->heights) return;
    int side = far_side(t);
    // Far pages at -1 are all built in this one call, outside the limit of one page that holds
    // below.
    for (int r = 0; r < side; r++)
        for (int q = 0; q < side; q++)
            if (t->far_page_stamps[r * side + q] == -1) {
                terrain_build_page(t, terrain_far_page_job(t, r, q));
                t->far_page_stamps[r * side + q] = 0;
            }
    t->page_work = 0;
    move_windows(t);
    int first = first_used_level();
    // Coarse levels fill first because one of their pages covers the most ground. While any near
    // page is empty, stale pages wait.
    for (int lv = kNearLevels - 1; lv >= first; lv--)
        for (int r = 0; r < kNearWindow; r++)
            for (int q = 0; q < kNearWindow; q++)
                if (!t->near_valid[lv][r][q]) {
                    terrain_build_page(t, terrain_near_page_job(t, lv, r, q));
                    t->near_valid[lv][r][q] = 1;
                    t->near_stamps[lv][r][q] = 0;
                    return;
                }
    // The page out of date longest; on equal stamps the finest level first,
    // then the far pages.
    int32_t* oldest = nullptr;
    TerrainPageJob job{};
    for (int lv = first; lv < kNearLevels; lv++)
        for (int r = 0; r < kNearWindow; r++)
            for (int q = 0; q < kNearWindow; q++) {
                int32_t s = t->near_stamps[lv][r][q];
                if (s > 0 && (!oldest || s < *oldest)) oldest = &t->near_stamps[lv][r][q], job = terrain_near_page_job(t, lv, r, q);
            }
    for (int r = 0; r < side; r++)
        for (int q = 0; q < side; q++) {
            int32_t s = t->far_page_stamps[r * side + q];
            if (s > 0 && (!oldest || s < *oldest)) oldest = &t->far_page_stamps[r * side + q], job = terrain_far_page_job(t, r, q);
        }
    if (!oldest) return;
    terrain_build_page(t, job);
    *oldest = 0;
}

// Wraps to 1 rather than 0, since a stamp of 0 means up to date.
void terrain_count_draw(TerrainRecord* t) {
    t->draw_counter = t->draw_counter >= 2147483647 || t->draw_counter < 0 ? 1 : t->draw_counter + 1;
}

// A count of 0 sets no limit beyond one round of the blocks. The position persists between calls,
// so every block gets its turn.
void terrain_propagate_dirty(TerrainRecord* t, int count) {
    if (!t->heights || t->texture_method == 1 || !t->lowdetail_dirty) return;
    int v = t->lowdetail_per_side, blocks = v * v;
    int done = 0;
    for (int examined = 0; examined < blocks && (count == 0 || done < count); examined++) {
        int b = t->dirty_position;
        t->dirty_position = (b + 1) % blocks;
        if (!((t->lowdetail_dirty[b >> 5] >> (b & 31)) & 1u)) continue;
        t->lowdetail_dirty[b >> 5] &= ~(1u << (b & 31));
        int bx = b % v, bz = b / v;
        terrain_stamp_pages(t, 384 * bx, 384 * bz, 384 * bx + 383, 384 * bz + 383);
        terrain_lowdetail_rebuild(t, bx, bz);
        done++;
    }
}

void terrain_update_step(TerrainRecord* t) {
    if (!t->heights) return;
    terrain_compute_lod_errors(t, kLodFrameBudget);
    terrain_propagate_dirty(t, 1);
}

void terrain_update_all(TerrainRecord* t) {
    if (!t->heights) return;
    terrain_compute_lod_errors(t, kLodUnlimitedBudget);
    terrain_propagate_dirty(t, 1);
    // Makes the next move_windows drop all near content, which terrain_update_pages then refills
    // one page per call.
    t->near_cell_x = kNearCellRebuild;
}
