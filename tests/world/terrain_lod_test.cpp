// The terrain's level-of-detail mesh: thresholds from the height error, and a
// mesh that covers the ground once, without cracks, for every eye.
#include "engine/render_options.h"
#include "engine/vfs_index.h"
#include "platform/vorn_log.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_lod.h"
#include "world/terrain_query.h"
#include "world/track_assets.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

void collect(void* context, const TerrainRecord*, const TerrainFan& f) {
    static_cast<std::vector<TerrainFan>*>(context)->push_back(f);
}

std::vector<TerrainFan> walk(TerrainRecord* t) {
    std::vector<TerrainFan> fans;
    terrain_lod_walk(t, TerrainFanSink{collect, &fans});
    return fans;
}

void look(TerrainRecord* t, float x, float y, float z, float dx = 0, float dy = 0, float dz = 0) {
    t->camera_pos[0] = x, t->camera_pos[1] = y, t->camera_pos[2] = z;
    t->view_dir[0] = dx, t->view_dir[1] = dy, t->view_dir[2] = dz;
}

// The first fault of a mesh drawn without culling, or "" when the triangles
// cover the terrain exactly once, all wound alike, and every edge inside the
// terrain is shared by two triangles with the same two vertices (no T-junction).
std::string mesh_fault(const TerrainRecord* t, const std::vector<TerrainFan>& fans) {
    int last = t->n - 1;
    std::unordered_map<uint64_t, int> edges;
    auto key = [&](int ax, int az, int bx, int bz) {
        return (uint64_t(uint32_t(az * t->n + ax)) << 32) | uint32_t(bz * t->n + bx);
    };
    int64_t area2 = 0;
    for (const TerrainFan& f : fans) {
        for (int i = 0; i + 1 < f.rim_count; i++) {
            int ax = f.cx, az = f.cz, bx = f.rim_x[i], bz = f.rim_z[i], cx = f.rim_x[i + 1], cz = f.rim_z[i + 1];
            int64_t cross = int64_t(bx - ax) * (cz - az) - int64_t(bz - az) * (cx - ax);
            if (cross >= 0) return "triangle wound the other way or flat at node depth " + std::to_string(f.depth);
            area2 -= cross;
            edges[key(ax, az, bx, bz)]++;
            edges[key(bx, bz, cx, cz)]++;
            edges[key(cx, cz, ax, az)]++;
        }
    }
    if (area2 != 2 * int64_t(last) * last) return "area " + std::to_string(area2) + " of " + std::to_string(2 * int64_t(last) * last);
    for (const auto& [k, count] : edges) {
        int a = int(k >> 32), b = int(k & 0xffffffffu);
        int ax = a % t->n, az = a / t->n, bx = b % t->n, bz = b / t->n;
        if (count != 1) return "edge drawn twice";
        bool border = (ax == bx && (ax == 0 || ax == last)) || (az == bz && (az == 0 || az == last));
        if (!border && !edges.count(key(bx, bz, ax, az)))
            return "T-junction at edge (" + std::to_string(ax) + "," + std::to_string(az) + ")-(" + std::to_string(bx) +
                   "," + std::to_string(bz) + ")";
    }
    return "";
}

// The default track, loaded once for the whole program.
struct DefaultTrack : ::testing::Test {
    static inline TempDir* home = nullptr;
    TerrainRecord* t = &g_terrain;

    static void SetUpTestSuite() {
        home = new TempDir;
        setenv("XDG_DATA_HOME", home->path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        g_lighting = lighting_defaults();
        g_track_assets = track_assets_default();
        ASSERT_EQ(terrain_load(&g_terrain, "@rabbithill", 1), 1);
    }
    static void TearDownTestSuite() {
        terrain_free(&g_terrain);
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
        delete home;
    }
};

TEST_F(DefaultTrack, EveryEyeGetsACrackFreeMesh) {
    ASSERT_EQ(t->k, 8);
    std::vector<float> coords = {-300.0f, 0.0f, 61.5f, 250.0f, 513.0f, 700.25f, 1023.9f, 1500.0f};
    int eyes = 0;
    for (float z : coords)
        for (float x : coords)
            for (float above : {6.0f, 120.0f}) {
                look(t, x, terrain_height_of(t, x, z) + above, z);
                terrain_lod_refine(t);
                std::vector<TerrainFan> fans = walk(t);
                std::string fault = mesh_fault(t, fans);
                ASSERT_EQ(fault, "") << "eye " << x << " " << z << " +" << above;
                ASSERT_EQ(terrain_crack_check(t), 0) << "eye " << x << " " << z;
                // The subdivided set is closed upwards: a node's parent is subdivided too.
                for (int d = 1; d <= t->k; d++)
                    for (int nz = 0; nz < (1 << d); nz++)
                        for (int nx = 0; nx < (1 << d); nx++) {
                            if (!terrain_node_flagged(t, terrain_node_index(d, nx, nz))) continue;
                            ASSERT_TRUE(terrain_node_flagged(t, terrain_node_index(d - 1, nx >> 1, nz >> 1)));
                        }
                eyes++;
            }
    EXPECT_EQ(eyes, 128);
}

TEST_F(DefaultTrack, TheMeshIsFinestAroundTheEye) {
    // From the start straight the leaves under the eye are drawn, and far
    // away only coarse nodes.
    look(t, 260, terrain_height_of(t, 260, 130) + 6, 130);
    terrain_lod_refine(t);
    int leaves_near = 0, leaves_far = 0, coarse_far = 0;
    for (const TerrainFan& f : walk(t)) {
        float dx = float(f.cx) * t->cell_size - 260, dz = float(f.cz) * t->cell_size - 130;
        float d = std::sqrt(dx * dx + dz * dz);
        if (f.depth == t->k && d < 20) leaves_near++;
        if (f.depth == t->k && d > 500) leaves_far++;
        if (d > 500 && f.depth <= t->k - 4) coarse_far++;
    }
    EXPECT_GE(leaves_near, 16);
    EXPECT_EQ(leaves_far, 0);
    EXPECT_GT(coarse_far, 0);
    // Every node of the page windows around the eye is subdivided.
    int cx, cz;
    terrain_camera_cell(t, &cx, &cz);
    for (int i = t->k - 5; i <= t->k; i++) {
        int lv = t->k - i;
        int ox = std::max(0, std::min(((cx - (1 << lv)) >> (lv + 1)) - 1, (1 << i) - 4));
        int oz = std::max(0, std::min(((cz - (1 << lv)) >> (lv + 1)) - 1, (1 << i) - 4));
        for (int z = oz; z < oz + 4; z++)
            for (int x = ox; x < ox + 4; x++) EXPECT_TRUE(terrain_node_flagged(t, terrain_node_index(i, x, z)));
    }
}

// The triangles of a walk, each as its three samples, in one order.
std::vector<std::array<int, 6>> triangles(const std::vector<TerrainFan>& fans) {
    std::vector<std::array<int, 6>> out;
    for (const TerrainFan& f : fans)
        for (int i = 0; i + 1 < f.rim_count; i++) {
            std::array<std::pair<int, int>, 3> v = {{{f.cx, f.cz}, {f.rim_x[i], f.rim_z[i]}, {f.rim_x[i + 1], f.rim_z[i + 1]}}};
            std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
            out.push_back({v[0].first, v[0].second, v[1].first, v[1].second, v[2].first, v[2].second});
        }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(DefaultTrack, TheEyesSideOfANodeOrdersItsChildrenOnly) {
    look(t, 300, 40, 300);
    terrain_lod_refine(t);
    std::vector<TerrainFan> here = walk(t);
    // The same subdivision walked from the other side of many node centres.
    for (float x : {0.0f, 299.0f, 301.0f, 1024.0f})
        for (float z : {0.0f, 257.0f, 1024.0f}) {
            look(t, x, 40, z);
            std::vector<TerrainFan> there = walk(t);
            EXPECT_EQ(triangles(there), triangles(here)) << x << " " << z;
        }
    // Walked from its own eye, the nearest children come first: the first fan
    // is nearer than the last.
    look(t, 300, 40, 300);
    auto distance = [](const TerrainFan& f) { return std::hypot(f.cx * 2.0f - 300, f.cz * 2.0f - 300); };
    EXPECT_LT(distance(here.back()), distance(here.front()));
}

TEST_F(DefaultTrack, TheCrackCheckFindsATwoLevelStep) {
    look(t, 300, 40, 300);
    terrain_lod_refine(t);
    EXPECT_EQ(terrain_crack_check(t), 0);
    // A subdivided node one level deeper beside a node drawn whole: the first
    // such whole node (its parent subdivided) gets a subdivided outside neighbour.
    for (int d = 1; d < t->k; d++)
        for (int z = 0; z < (1 << d); z++)
            for (int x = 1; x < (1 << d); x++) {
                bool whole = !terrain_node_flagged(t, terrain_node_index(d, x, z)) &&
                             terrain_node_flagged(t, terrain_node_index(d - 1, x >> 1, z >> 1));
                if (!whole) continue;
                terrain_node_flag(t, terrain_node_index(d + 1, 2 * x - 1, 2 * z));  // left of it
                EXPECT_EQ(terrain_crack_check(t), 1);
                return;
            }
    FAIL() << "no node drawn whole";
}

TEST_F(DefaultTrack, NodesBehindTheEyeAreSkipped) {
    struct Case {
        float x, z, dx, dz;
        bool any, all;  // some nodes drawn, all of them drawn
    };
    const Case cases[] = {{512, 512, 1, 0, true, false},   {-100, 512, -1, 0, false, false},
                          {-100, 512, 1, 0, true, true},   {1200, -50, 0, -1, false, false},
                          {300, 200, 0.6f, -0.8f, true, false}};
    for (const Case& c : cases) {
        look(t, c.x, 50, c.z);
        terrain_lod_refine(t);
        std::vector<TerrainFan> all = walk(t);
        look(t, c.x, 50, c.z, c.dx, 0, c.dz);
        std::vector<TerrainFan> seen = walk(t);
        EXPECT_EQ(!seen.empty(), c.any) << c.x << " " << c.z;
        // What is left out lies wholly behind the eye.
        auto same = [](const TerrainFan& a, const TerrainFan& b) {
            return a.depth == b.depth && a.node_x == b.node_x && a.node_z == b.node_z && a.rim_x[0] == b.rim_x[0] &&
                   a.rim_z[0] == b.rim_z[0];
        };
        for (const TerrainFan& f : all) {
            bool drawn = false;
            for (const TerrainFan& g : seen) drawn = drawn || same(f, g);
            if (drawn) continue;
            int span = 2 << (t->k - f.depth);
            float fx = float((c.dx >= 0 ? f.node_x + 1 : f.node_x) * span) * t->cell_size;
            float fz = float((c.dz >= 0 ? f.node_z + 1 : f.node_z) * span) * t->cell_size;
            EXPECT_LT((fx - c.x) * c.dx + (fz - c.z) * c.dz, 1e-3f) << "node of depth " << f.depth;
        }
        EXPECT_EQ(seen.size() == all.size(), c.all) << c.x << " " << c.z;
    }
}

TEST_F(DefaultTrack, ThresholdsKeepNeighboursWithinOneLevel) {
    const float* th = t->node_thresholds;
    for (int d = 0; d < t->k; d++) {
        double half = double(t->world_size) / double(2 << d);  // a child's side
        for (int z = 0; z < (1 << d); z++)
            for (int x = 0; x < (1 << d); x++) {
                float own2 = th[terrain_node_index(d, x, z)];
                double own = std::sqrt(double(own2));
                for (int i = 0; i < 4; i++)
                    ASSERT_GE(own2, th[terrain_node_index(d + 1, 2 * x + (i & 1), 2 * z + (i >> 1))]);
                // Closer to a subdivided outside neighbour one level deeper than
                // its threshold means closer to this node's centre than its own.
                const int outside[8][2] = {{0, -1}, {1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
                for (const auto& o : outside) {
                    int nx = 2 * x + o[0], nz = 2 * z + o[1];
                    if (nx < 0 || nz < 0 || nx >= (2 << d) || nz >= (2 << d)) continue;
                    double other = std::sqrt(double(th[terrain_node_index(d + 1, nx, nz)]));
                    ASSERT_GE(own, other + half * std::sqrt(2.5)) << d << " " << x << " " << z;
                }
            }
    }
}

TEST_F(DefaultTrack, SlicedPassesEqualOneWholePass) {
    std::vector<float> whole(t->node_thresholds, t->node_thresholds + terrain_node_count(t->k));
    // A new version, worked off in per-frame slices, with a change in between
    // that only the pass after it takes in.
    t->version++;
    int32_t first = t->version;
    int calls = 1;
    while (!terrain_compute_lod_errors(t, kLodFrameBudget) && t->error_pass.finished_version != first) {
        if (calls++ == 20) t->version++;
        ASSERT_LT(calls, 100000);
    }
    EXPECT_GT(calls, 50);
    EXPECT_EQ(t->error_pass.finished_version, first);
    EXPECT_EQ(std::memcmp(whole.data(), t->node_thresholds, whole.size() * sizeof(float)), 0);
    while (!terrain_compute_lod_errors(t, kLodFrameBudget)) {
    }
    EXPECT_EQ(t->error_pass.finished_version, t->version);
    EXPECT_EQ(terrain_compute_lod_errors(t, 0), 1);  // finished and current
    EXPECT_EQ(std::memcmp(whole.data(), t->node_thresholds, whole.size() * sizeof(float)), 0);
}

TEST(TerrainThresholds, ASpikeRaisesTheNodesOverIt) {
    static TerrainRecord t;
    ASSERT_EQ(terrain_create(&t, 6, 2.0f), 1);
    t.detail_factor = 0.02f;
    t.heights[33 * t.n + 65] = 5.0f;  // the centre of tile (32, 16)
    t.max_height = 5.0f;
    ASSERT_EQ(terrain_compute_lod_errors(&t, kLodUnlimitedBudget), 1);
    float leaf_side = t.world_size / 64;
    auto leaf = [&](int x, int z) { return t.node_thresholds[terrain_node_index(6, x, z)]; };
    float flat = leaf_side * leaf_side * 0.5f;
    float spiked = 5.0f / 0.02f + leaf_side * std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(leaf(32, 16), spiked * spiked);
    EXPECT_FLOAT_EQ(leaf(31, 16), flat);
    EXPECT_FLOAT_EQ(leaf(0, 0), flat);
    for (int d = 0; d < 6; d++) {
        float side = t.world_size / float(1 << d);
        float root = 5.0f / 0.02f + side * std::sqrt(0.5f);
        EXPECT_GE(t.node_thresholds[terrain_node_index(d, 32 >> (6 - d), 16 >> (6 - d))], root * root) << d;
        // Flat ground far from the spike still refines by the node's size.
        EXPECT_GE(t.node_thresholds[terrain_node_index(d, 0, (1 << d) - 1)], side * side * 0.5f) << d;
    }
    // A terrain detail of 0 would make every bound infinite: the built-in one stands in.
    t.detail_factor = 0.0f;
    t.version++;
    ASSERT_EQ(terrain_compute_lod_errors(&t, kLodUnlimitedBudget), 1);
    EXPECT_FLOAT_EQ(leaf(32, 16), spiked * spiked);
    terrain_free(&t);
}

}  // namespace
