// The data set's models: the primitives they are built from face outward, the
// writer's files read back through the game's reader, every model the bike
// rows name is in the built data with its levels of detail and sits on its
// body, the rider's bones follow his limbs, and the statues stand clear of
// the riders.
#include "bike/bike_table.h"
#include "bike/rider_skeleton.h"
#include "engine/model.h"
#include "engine/model_math.h"
#include "engine/scan.h"
#include "engine/shape.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "tools/mesh.h"
#include "tools/statue_models.h"
#include "tools/tileinfo_rabbithill.h"
#include "tools/zm_writer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

Vec3f at(const float* p) { return {p[0], p[1], p[2]}; }

// Triangles whose winding disagrees with every one of their vertex normals
// (a face turned inside out; at a sharp thin edge one smoothed normal may
// disagree), and the sum of (face centre - centre) . face normal (positive
// when the surface faces out).
struct Facing {
    int inverted = 0, triangles = 0;
    double outward = 0;
};
Facing facing_of(const float* pos, const float* nrm, const int32_t* tris, int32_t count, Vec3f centre) {
    Facing f;
    for (int32_t t = 0; t < count; t++) {
        const int32_t* k = tris + 3 * t;
        Vec3f a = at(pos + 3 * k[0]), b = at(pos + 3 * k[1]), c = at(pos + 3 * k[2]);
        Vec3f n = vec_cross(b - a, c - a);
        if (vec_length2(n) < 1e-12f) continue;
        f.triangles++;
        if (vec_dot(n, at(nrm + 3 * k[0])) <= 0 && vec_dot(n, at(nrm + 3 * k[1])) <= 0 && vec_dot(n, at(nrm + 3 * k[2])) <= 0)
            f.inverted++;
        f.outward += vec_dot((a + b + c) * (1.0f / 3) - centre, n);
    }
    return f;
}
Facing facing_of(const Mesh& m, Vec3f centre) {
    std::vector<float> pos, nrm;
    for (const MeshVertex& v : m.verts) {
        pos.insert(pos.end(), {v.p.x, v.p.y, v.p.z});
        nrm.insert(nrm.end(), {v.n.x, v.n.y, v.n.z});
    }
    return facing_of(pos.data(), nrm.data(), m.tris.data(), int32_t(m.tris.size() / 3), centre);
}

TEST(MeshPrimitives, ClosedShapesFaceOutwardWithMatchingNormals) {
    const Vec3f o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    struct Case {
        const char* name;
        std::function<void(Mesh*)> build;
    } cases[] = {
        {"tube along x", [&](Mesh* m) { mesh_tube(m, {{-1, 0, 0}, {1, 0, 0}}, 0.3f, 8, uv_rect(kUvAll)); }},
        {"bent tube", [&](Mesh* m) { mesh_tube(m, spline({{0, -1, 0}, {0, 0, 0.5f}, {0, 1, 0}}, 4), 0.2f, 8, uv_rect(kUvAll)); }},
        {"flat sweep", [&](Mesh* m) {
             mesh_sweep(m, {{{0, 0, -1}, 0.5f, 0.05f, 3, 0.1f, {}}, {{0, 0, 1}, 0.5f, 0.05f, 3, 0.1f, {}}}, x, 10,
                        uv_rect(kUvAll), true, true);
         }},
        {"lathe", [&](Mesh* m) { mesh_lathe(m, {{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}}, o, y, x, 12, uv_rect(kUvAll)); }},
        {"sharp lathe", [&](Mesh* m) { mesh_lathe_sharp(m, {{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}}, o, x, y, 12, uv_rect(kUvAll)); }},
        {"box", [&](Mesh* m) { mesh_box(m, o, x, y, z, {1, 0.5f, 0.25f}, uv_rect(kUvAll)); }},
        {"ellipsoid", [&](Mesh* m) { mesh_ellipsoid(m, o, x, y, z, {1, 0.5f, 0.7f}, 6, 10, uv_rect(kUvAll)); }},
        {"extruded outline", [&](Mesh* m) {
             mesh_extrude(m, {{-1, -1}, {1, -1}, {1, 1}, {0, 0.2f}, {-1, 1}}, o, z, y, 0.2f, uv_rect(kUvAll));
         }},
        {"ring", [&](Mesh* m) {
             std::vector<std::pair<float, float>> outer, inner;
             for (int i = 0; i < 12; i++) {
                 float a = 6.2831853f * float(i) / 12;
                 outer.push_back({std::cos(a), std::sin(a)});
                 inner.push_back({0.4f * std::cos(a), 0.4f * std::sin(a)});
             }
             mesh_ring_extrude(m, outer, inner, o, y, z, 0.1f, uv_rect(kUvAll));
         }},
    };
    for (const Case& c : cases) {
        Mesh m;
        c.build(&m);
        Facing f = facing_of(m, o);
        EXPECT_GT(f.triangles, 0) << c.name;
        EXPECT_EQ(f.inverted, 0) << c.name;
        EXPECT_GT(f.outward, 0) << c.name;
        for (const MeshVertex& v : m.verts) {
            EXPECT_NEAR(vec_length(v.n), 1.0f, 1e-4f) << c.name;
            EXPECT_TRUE(v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1) << c.name;
        }
    }
    // A mirrored copy stays outward.
    Mesh box;
    mesh_box(&box, {2, 0, 0}, x, y, z, {0.5f, 0.5f, 0.5f}, uv_rect(kUvAll));
    EXPECT_EQ(facing_of(box.mirrored_x(), {-2, 0, 0}).inverted, 0);
    EXPECT_GT(facing_of(box.mirrored_x(), {-2, 0, 0}).outward, 0);
}

TEST(ZmWriter, FilesReadBackThroughTheGamesReader) {
    ZmModel model;
    model.bones = 3;
    ZmPart lit{16, 1, {0.5f, 0.5f, 0.5f}, {}};
    mesh_box(&lit.mesh, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.25f, 0.125f}, uv_rect({0.25f, 0.5f, 0.5f, 0.75f}),
             influence_blend(0, 2, 0.25f));
    model.parts.push_back(lit);
    ZmPart env{-1, 0.4f, {1, 1, 1}, lit.mesh};
    model.parts.push_back(env);
    std::string text = zm_encode(model);
    EXPECT_EQ(text.substr(0, 8), "ZM2 3 ri");
    ScanMemory mem = scan_memory(text);
    ModelPart* m = model_parse_zm("@w.zm", scan_source_memory(&mem));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->next, nullptr);
    EXPECT_EQ(m->next->next, nullptr);
    EXPECT_EQ(m->bone_count, 3);
    EXPECT_EQ(m->vertex_count, 24);
    EXPECT_EQ(m->triangle_count, 12);
    EXPECT_FLOAT_EQ(m->material, 16);
    EXPECT_FLOAT_EQ(m->next->colour[3], 0.4f);
    EXPECT_EQ(m->envmap, 1);
    for (int32_t i = 0; i < m->vertex_count; i++) {
        const MeshVertex& v = lit.mesh.verts[size_t(i)];
        EXPECT_NEAR(m->positions[3 * i + 1], v.p.y, 1e-3f);
        EXPECT_NEAR(m->normals[3 * i], v.n.x, 1e-3f);
        // The texture's v comes back as drawn, counted from the top row.
        EXPECT_NEAR(m->texcoords[2 * i + 1], v.v, 1e-3f);
        EXPECT_NEAR(m->weights[4 * i], 0.75f, 1e-3f);
        EXPECT_EQ(m->bones[4 * i], 0);
        EXPECT_NEAR(m->weights[4 * i + 1], 0.25f, 1e-3f);
        EXPECT_EQ(m->bones[4 * i + 1], 2);
    }
    model_free_parts(m);
}

// The built data directory, read as the game reads it.
struct BuiltData : ::testing::Test {
    TempDir home;
    void SetUp() override {
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
    }
    void TearDown() override {
        model_reset_for_tests();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
};

struct Bounds {
    Vec3f lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void add(Vec3f p) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
};
Bounds bounds_of(const ModelPart* m) {
    Bounds b;
    for (; m; m = m->next)
        for (int32_t i = 0; i < m->vertex_count; i++) b.add(at(m->positions + 3 * i));
    return b;
}
int32_t vertices_of(const ModelPart* m) {
    int32_t n = 0;
    for (; m; m = m->next) n += m->vertex_count;
    return n;
}

TEST_F(BuiltData, EveryBikeModelLoadsWithItsLevelsAndFacesOutward) {
    std::set<std::string> names;
    for (int i = 0; g_bike_models[i]; i++)
        for (int a : {kAssetFrameModel, kAssetForkUpperModel, kAssetForkLowerModel, kAssetSwingarmModel, kAssetFrontWheelModel,
                      kAssetRearWheelModel, kAssetHelmetModel, kAssetRiderModel, kAssetRiderFirstPersonModel,
                      kAssetSidePlatesModel, kAssetFrontPlateModel, kAssetRiderPlateModel})
            names.insert(g_bike_models[i]->assets[a]);
    names.insert("@startgate.zm");
    std::set<std::string> checked;  // the stored bytes of models already looked at
    for (const std::string& name : names) {
        // Rows of one make share their models' bytes: each is checked once.
        bool compressed = false;
        const FileIndexEntry* e = vfs_index_find(name.c_str() + 1, &compressed);
        ASSERT_NE(e, nullptr) << name;
        std::string stored(size_t(e->size), '\0');
        std::ifstream in(e->path, std::ios::binary);
        in.seekg(e->offset);
        in.read(stored.data(), e->size);
        if (!checked.insert(stored).second) continue;
        ModelPart* m = model_load(name.c_str());
        ASSERT_NE(m, nullptr) << name;
        ASSERT_NE(m->next_lod, nullptr) << name << " has no lower level of detail";
        int levels = 1;
        for (const ModelPart* l = m->next_lod; l; l = l->next_lod) {
            EXPECT_LE(vertices_of(l), vertices_of(m)) << name;
            levels++;
        }
        EXPECT_EQ(levels, 3) << name;
        // Reflections come after every lit part.
        bool reflected = false;
        for (const ModelPart* p = m; p; p = p->next) {
            if (p->material == kModelEnvMapped) {
                reflected = true;
            } else {
                EXPECT_FALSE(reflected) << name << ": a lit part after a reflection";
            }
        }
        for (const ModelPart* l = m; l; l = l->next_lod) {
            Facing all;
            for (const ModelPart* p = l; p; p = p->next) {
                Facing f = facing_of(p->positions, p->normals, p->triangles, p->triangle_count, {0, 0, 0});
                all.inverted += f.inverted;
                all.triangles += f.triangles;
            }
            EXPECT_LT(all.inverted, all.triangles / 100 + 1) << name << " at distance " << l->lod_distance;
        }
    }
}

// Each rigid model sits around its physics body, the wheels on their axles.
TEST_F(BuiltData, BikePartsSitOnTheirBodies) {
    const BikeInfo& row = *g_bike_models[0];
    for (bool front : {true, false}) {
        const BikeWheelInfo& w = front ? row.front : row.rear;
        ModelPart* m = model_load(row.assets[front ? kAssetFrontWheelModel : kAssetRearWheelModel]);
        ASSERT_NE(m, nullptr);
        float reach = 0;
        for (const ModelPart* p = m; p; p = p->next)
            for (int32_t i = 0; i < p->vertex_count; i++) {
                Vec3f v = at(p->positions + 3 * i);
                reach = std::fmax(reach, std::hypot(v.y, v.z));
                EXPECT_LT(std::fabs(v.x), 0.5f);
            }
        // The tyre reaches the contact torus' outer edge and no further.
        EXPECT_NEAR(reach, w.ring_radius + w.tube_radius, 0.02f);
    }
    // The frame spans the bike between the wheels, from the pegs to the seat.
    Bounds frame = bounds_of(model_load(row.assets[kAssetFrameModel]));
    Vec3f fp = row.frame_position;
    EXPECT_LT(frame.lo.z + fp.z, row.front.position.z + 1.5f);
    EXPECT_GT(frame.hi.z + fp.z, row.rear.position.z);
    EXPECT_LT(frame.lo.y + fp.y, row.pegs[0].y + fp.y);
    EXPECT_GT(frame.hi.y + fp.y, 3.0f);
    EXPECT_NEAR(frame.lo.x, -frame.hi.x, 0.15f);
    // The handlebar's ends reach past the grips.
    Bounds upper = bounds_of(model_load(row.assets[kAssetForkUpperModel]));
    EXPECT_GT(upper.hi.x, row.grips[1].x);
    EXPECT_LT(upper.lo.x, row.grips[0].x);
    EXPECT_GT(upper.hi.y, row.grips[1].y);
    EXPECT_LT(upper.hi.y, row.grips[1].y + 0.15f);
    // The lower fork reaches down to the axle, the swingarm back to it.
    Bounds lower = bounds_of(model_load(row.assets[kAssetForkLowerModel]));
    EXPECT_LT(lower.lo.y + row.fork_lower_position.y, row.front.position.y);
    Bounds arm = bounds_of(model_load(row.assets[kAssetSwingarmModel]));
    EXPECT_GT(arm.hi.z + row.swingarm_position.z, row.rear.position.z);
    EXPECT_LT(arm.lo.z + row.swingarm_position.z, row.swingarm_pivot.z);
}

// Vertices bound wholly to a bone lie along that bone in the T pose.
TEST_F(BuiltData, RiderBonesFollowHisLimbs) {
    ModelPart* m = model_load(g_bike_models[0]->assets[kAssetRiderModel]);
    ASSERT_NE(m, nullptr);
    const Vec3f* p = g_rider_rest_pose.pivot;
    struct Span {
        RiderBone bone;
        Vec3f from, to;  // the bone's segment in the T pose
    } spans[] = {
        {kBoneLeftForearm, p[kBoneLeftForearm], p[kBoneLeftForearm] + Vec3f{-1.4f, 0, 0}},
        {kBoneRightForearm, p[kBoneRightForearm], p[kBoneRightForearm] + Vec3f{1.4f, 0, 0}},
        {kBoneLeftUpperArm, p[kBoneLeftUpperArm], p[kBoneLeftForearm]},
        {kBoneRightUpperArm, p[kBoneRightUpperArm], p[kBoneRightForearm]},
        {kBoneLeftShin, p[kBoneLeftShin], p[kBoneLeftShin] + Vec3f{0, -1.8f, 0}},
        {kBoneRightShin, p[kBoneRightShin], p[kBoneRightShin] + Vec3f{0, -1.8f, 0}},
        {kBoneLeftThigh, p[kBoneLeftThigh], p[kBoneLeftShin]},
        {kBoneRightThigh, p[kBoneRightThigh], p[kBoneRightShin]},
        {kBoneTorso, p[kBoneTorso], p[kBoneTorso] + Vec3f{0, 1.9f, 0}},
    };
    int bound[kRiderBones] = {};
    for (const ModelPart* part = m; part; part = part->next) {
        ASSERT_EQ(part->bone_count, kRiderBones);
        for (int32_t i = 0; i < part->vertex_count; i++) {
            if (part->weights[4 * i] < 0.99f) continue;
            const Span& s = spans[part->bones[4 * i]];
            Vec3f v = at(part->positions + 3 * (part->vertex_count + i));
            Vec3f d = s.to - s.from;
            float t = std::fmin(1, std::fmax(0, vec_dot(v - s.from, d) / vec_length2(d)));
            EXPECT_LT(vec_length(v - (s.from + d * t)), 0.75f) << "bone " << s.bone;
            bound[s.bone]++;
        }
    }
    for (int b = 0; b < kRiderBones; b++) EXPECT_GT(bound[b], 20) << "bone " << b;

    // Posing every bone the same rigid way moves the whole rider rigidly.
    float centres[3 * kRiderBones], moves[3 * kRiderBones], turns[9 * kRiderBones];
    const float quarter[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int b = 0; b < kRiderBones; b++) {
        centres[3 * b] = p[b].x, centres[3 * b + 1] = p[b].y, centres[3 * b + 2] = p[b].z;
        moves[3 * b] = p[b].z + 10, moves[3 * b + 1] = p[b].y, moves[3 * b + 2] = -p[b].x;
        for (int k = 0; k < 9; k++) turns[9 * b + k] = quarter[k];
    }
    for (ModelPart* part = m; part; part = part->next) {
        model_skin_cpu(part, ModelBones{kRiderBones, centres, moves, turns});
        for (int32_t i = 0; i < part->vertex_count; i++) {
            Vec3f rest = at(part->positions + 3 * (part->vertex_count + i));
            Vec3f now = at(part->positions + 3 * i);
            EXPECT_NEAR(now.x, rest.z + 10, 1e-3f);
            EXPECT_NEAR(now.z, -rest.x, 1e-3f);
        }
    }
}

// The closed starting gate holds no bike at its place, the open one lies low
// enough to ride over; the trackside statues stand off the prepared bed.
TEST_F(BuiltData, StatuesStandClearOfTheRiders) {
    CollisionShape* gate = shape_load("@startgate.shp");
    ASSERT_NE(gate, nullptr);
    const BikeInfo& row = *g_bike_models[0];
    // In gate coordinates the gate line is 3 ft behind the hinge (+z), the bike
    // 0.625 ft behind that; its front tyre is a circle in the y-z plane.
    const float tyre_z = 3.625f + row.front.position.z, tyre_y = row.front.position.y;
    const float tyre_r = row.front.ring_radius + row.front.tube_radius;
    const float a = 0.5890486f;  // a closed gate's tilt
    for (int32_t i = 0; i < gate->count; i++) {
        const ShapeSphere& s = gate->spheres[i];
        EXPECT_LT(s.y + s.radius, 0.6f) << "the open gate lies flat";
        float y = std::cos(a) * s.y + std::sin(a) * s.z, z = -std::sin(a) * s.y + std::cos(a) * s.z;
        EXPECT_GT(std::hypot(y - tyre_y, z - tyre_z), tyre_r + s.radius) << "the closed gate clears the bike";
    }

    // Statue lines: "[x y z] angle model texture shape"; each names files that exist.
    std::string statues = read_file(std::string(SKARVO_GAME_DIR) + "/rabbithill/statues");
    std::string tilemap = read_file(std::string(SKARVO_GAME_DIR) + "/rabbithill/tilemap");
    ASSERT_EQ(tilemap.size(), 256u * 256u);
    ScanMemory mem = scan_memory(statues);
    ScanSource src = scan_source_memory(&mem);
    float x, y, z, angle;
    char model[256], texture[256], shape[256];
    std::set<std::string> kinds;
    while (scan_from(src, " [ %f %f %f ] %f %255s %255s %255s", &x, &y, &z, &angle, model, texture, shape) == 7) {
        kinds.insert(model);
        EXPECT_NE(model_load(model), nullptr) << model;
        VfsFile* t = vfs_fopen(texture, "rb");
        EXPECT_NE(t, nullptr) << texture;
        vfs_fclose(t);
        CollisionShape* s = shape_load(shape);
        ASSERT_NE(s, nullptr) << shape;
        // No tile of the track bed (dirt, 4 ft squares) within the shape's reach.
        for (int tz = 0; tz < 256; tz++)
            for (int tx = 0; tx < 256; tx++)
                if (std::hypot(4.0f * float(tx) + 2 - x, 4.0f * float(tz) + 2 - z) < s->radius) {
                    EXPECT_NE(tilemap[size_t(tz) * 256 + size_t(tx)], char(kTileDirt)) << model << " at " << x << " " << z;
                }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"@banner.zm", "@hay_bale.zm", "@tent.zm"}));
    shape_reset_for_tests();
}

}  // namespace
