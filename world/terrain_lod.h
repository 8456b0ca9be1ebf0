#pragma once
// The terrain's level-of-detail quadtree: per-node thresholds from the height
// error, the per-frame choice of subdivided nodes, and the walk that turns the
// choice into crack-free triangle fans. Nothing here touches OpenGL: the walk
// hands every fan to a sink (the GL drawer, or a test that collects triangles).
//
// Nodes: depth d in 0..k holds 2^d x 2^d nodes; node (x, z) of depth d has the
// index (4^d - 1) / 3 + z * 2^d + x, half size h = 2^(k-d) samples and its
// centre at sample ((2x + 1) h, (2z + 1) h). A leaf (depth k) is one tile.
#include "world/terrain.h"

#include <cstdint>

constexpr int32_t kLodUnlimitedBudget = 2147483647;
constexpr int32_t kLodFrameBudget = 8000;
// Page level of the far pages in the walk (near pages are levels 0..5).
constexpr int kFarPageLevel = 6;

inline int64_t terrain_node_index(int d, int x, int z) {
    return ((int64_t(1) << (2 * d)) - 1) / 3 + int64_t(z) * (int64_t(1) << d) + x;
}
inline int64_t terrain_node_count(int k) { return ((int64_t(4) << (2 * k)) - 1) / 3; }

inline bool terrain_node_flagged(const TerrainRecord* t, int64_t index) {
    return (t->node_bits[index >> 5] >> (index & 31)) & 1u;
}
inline void terrain_node_flag(TerrainRecord* t, int64_t index) { t->node_bits[index >> 5] |= 1u << (index & 31); }

// Runs the resumable threshold pass with a cost budget (10 per triangle, L - 2
// per scanned row of L samples). 1 when the thresholds are complete for the
// current version counter, 0 when the budget ran out (the next call resumes).
int terrain_compute_lod_errors(TerrainRecord* t, int32_t budget);

// The sample cell of the camera position (bounded for positions far away).
void terrain_camera_cell(const TerrainRecord* t, int* cx, int* cz);

// Clears the node bits, flags the nodes that must be subdivided whatever the
// distance (every node larger than a far page, and the near page windows
// around the camera cell, widened so that they nest), then refines from the root: a node is flagged
// when the horizontal squared distance from the camera to its centre is below
// its threshold, and a flagged node refines its children.
void terrain_lod_refine(TerrainRecord* t);

// One triangle fan: the centre and up to nine rim vertices (samples), the
// page it is textured from and that page's origin and span in samples.
struct TerrainFan {
    int cx, cz;                // centre sample
    int rim_x[9], rim_z[9];    // rim samples in drawing order
    int rim_count;
    int depth, node_x, node_z; // the node whose fan this is
    int level;                 // 0..5 near page level, 6 far pages
    int page_x0, page_z0;      // page origin in samples
    int page_span;             // samples per page side
};

struct TerrainFanSink {
    void (*fan)(void* context, const TerrainRecord* t, const TerrainFan& fan);
    void* context;
};

// Walks the flagged tree from the root, nearest children first, skipping the
// nodes behind the eye, and hands every fan to the sink. A zero view
// direction culls nothing. Adds every emitted rim vertex to the statistic.
void terrain_lod_walk(TerrainRecord* t, const TerrainFanSink& sink);

// Page level that textures a node of depth d: the finest valid near page at
// least as large as the node whose window holds it (from the ground texture
// detail level on), else the far pages.
int terrain_node_page_level(const TerrainRecord* t, int d, int x, int z);

// Diagnostic: 1 (and "Found a crack!" logged once) when a flagged-tree node
// drawn without subdivision has a subdivided node among the eight nodes one
// level deeper that touch its edges from outside.
int terrain_crack_check(TerrainRecord* t);
