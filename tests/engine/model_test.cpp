// Model files, the model cache and the arithmetic of model drawing, without GL.
#include "engine/message_log.h"
#include "engine/model.h"
#include "engine/model_draw.h"
#include "engine/model_math.h"
#include "engine/scan.h"
#include "engine/render_options.h"

#include "data_dirs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

ModelPart* parse(const std::string& text, const char* name = "@test.zm") {
    ScanMemory m = scan_memory(text);
    return model_parse_zm(name, scan_source_memory(&m));
}

int parts_of(const ModelPart* m) {
    int n = 0;
    for (; m; m = m->next) n++;
    return n;
}

std::string last_message() { return g_messages.lines[(g_messages.next + kMessageRingLines - 1) % kMessageRingLines]; }

// One triangle part: header "m s r g b 3 1", three vertices, one triangle.
std::string triangle_part(const char* head, const char* extra_per_vertex = "") {
    std::string s = std::string(head) + " 3 1\n";
    const char* v[3] = {"0 0 0  0 1 0  0 0", "1 0 0  0 1 0  1 0", "0 0 -1  0 1 0  0 1"};
    for (const char* line : v) s += std::string(line) + " " + extra_per_vertex + "\n";
    return s + "0 1 2\n";
}

struct ModelFiles : DataDirs {
    void TearDown() override {
        model_reset_for_tests();
        util_clear_messages();
        DataDirs::TearDown();
    }
};

TEST(ModelRead, BothVersionsWithTheirMaterials) {
    std::string zm1 = "ZM1\n" + triangle_part("16 0 0.5 0.25 0.125") + triangle_part("-1 0.5 1 1 1") +
                      triangle_part("-2 0.75 1 0.5 0");
    ModelPart* m = parse(zm1);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(parts_of(m), 3);
    EXPECT_EQ(m->envmap, 1);  // some part of the model is
    EXPECT_FLOAT_EQ(m->material, 16);
    EXPECT_FLOAT_EQ(m->colour[0], 0.5f);
    EXPECT_FLOAT_EQ(m->colour[3], 1.0f);  // lit parts are opaque whatever s says
    EXPECT_EQ(m->list_allowed, 1);
    EXPECT_EQ(m->weights, nullptr);
    EXPECT_STREQ(model_name(m), "@test.zm");
    // v is stored as 1 - v.
    EXPECT_FLOAT_EQ(m->texcoords[1], 1.0f);
    EXPECT_FLOAT_EQ(m->texcoords[5], 0.0f);
    const ModelPart* env = m->next;
    EXPECT_EQ(env->envmap, 1);
    EXPECT_FLOAT_EQ(env->colour[3], 0.5f);
    EXPECT_EQ(env->list_allowed, 0);
    EXPECT_FLOAT_EQ(env->next->colour[3], 0.75f);
    EXPECT_STREQ(env->next->name, "@test.zm");
    model_free_parts(m);

    // Version 2 with no bones reads like version 1; the word is not used.
    ModelPart* v2 = parse("ZM2 0 anything\n" + triangle_part("8 1 1 1 1"));
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->bone_count, 0);
    EXPECT_EQ(v2->envmap, 0);
    model_free_parts(v2);
}

TEST(ModelRead, OldFormWithoutHeader) {
    std::string s = "12 4\n";
    for (int i = 0; i < 12; i++) s += std::to_string(i) + " 0 0 0 0 1 0.5 0.25\n";
    s += "0 1 2 3 4 5 6 7 8 9 10 11\n";
    ModelPart* m = parse(s);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(parts_of(m), 1);
    EXPECT_EQ(m->vertex_count, 12);
    EXPECT_EQ(m->triangle_count, 4);
    EXPECT_FLOAT_EQ(m->material, 32);
    for (float c : m->colour) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(m->texcoords[1], 0.75f);
    EXPECT_EQ(m->list_allowed, 1);
    EXPECT_EQ(m->triangles[11], 11);
    model_free_parts(m);
    // Anything missing rejects an old-form file.
    EXPECT_EQ(parse(s.substr(0, s.size() - 4)), nullptr);
}

TEST(ModelRead, SixBonesIntoFourSlotsWithOneWarning) {
    util_clear_messages();
    int32_t before = g_messages.next;
    ModelPart* m = parse("ZM2 6 rig\n" + triangle_part("4 1 1 1 1", "0.5 0 0.3 0.2 0.1 0.4"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bone_count, 6);
    const int32_t bones[4] = {0, 2, 3, 5};
    const float weights[4] = {0.357143f, 0.214286f, 0.142857f, 0.285714f};
    for (int v = 0; v < 3; v++)
        for (int s = 0; s < 4; s++) {
            EXPECT_EQ(m->bones[4 * v + s], bones[s]);
            EXPECT_NEAR(m->weights[4 * v + s], weights[s], 1e-5f);
        }
    EXPECT_EQ(g_messages.next - before, 1);  // three crowded vertices, one warning for the part
    EXPECT_EQ(last_message(), "Warning: vertex with more than 4 bone influences in '@test.zm'");
    // The pose half starts as a copy of the drawn half.
    EXPECT_FLOAT_EQ(m->positions[3 * 3 + 3], 1.0f);
    EXPECT_FLOAT_EQ(m->normals[3 * 3 + 1], 1.0f);
    model_free_parts(m);

    ModelPart* zero = parse("ZM2 3 rig\n" + triangle_part("4 1 1 1 1", "0 0 0"));
    ASSERT_NE(zero, nullptr);
    for (int s = 0; s < 4; s++) EXPECT_FLOAT_EQ(zero->weights[s], 0.25f);
    EXPECT_EQ(zero->list_allowed, 0);  // a weighted part is skinned, unless the shaders do it
    model_free_parts(zero);
}

TEST(ModelRead, BrokenFilesAndParts) {
    std::string two = "ZM1\n" + triangle_part("1 1 1 1 1") + triangle_part("2 1 1 1 1");
    std::string third = triangle_part("3 1 1 1 1");
    ModelPart* cut = parse(two + third.substr(0, third.size() - 4));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(parts_of(cut), 2);
    model_free_parts(cut);

    const std::string bad[] = {
        "ZM3\n" + triangle_part("1 1 1 1 1"),                // unknown version
        "ZMx\n" + triangle_part("1 1 1 1 1"),                // no version
        "ZM1\n",                                             // no part at all
        "ZM2 11 rig\n" + triangle_part("1 1 1 1 1", "1 0 0 0 0 0 0 0 0 0 0"),  // more bones than the shaders hold
        "ZM2 -1 rig\n" + triangle_part("1 1 1 1 1"),
        "ZM1\n1 1 1 1 1 3 1\n0 0 0 0 1 0 0 0\n1 0 0 0 1 0 1 0\n0 0 1 0 1 0 0 1\n0 1 3\n",  // index past V
        "ZM1\n1 1 1 1 1 3 1\n0 0 0 0 1 0 0 0\n1 0 0 0 1 0 1 0\n0 0 1 0 1 0 0 1\n0 -1 2\n",
        "ZM1\n1 1 1 1 1 -3 0\n",                             // negative counts
        "ZM1\n1 1 1 1 1 2000000 0\n0 0 0 0 1 0 0 0\n",       // more vertices than a part may have
        "ZM1\n1 1 1 1 1 3 1\n1e39 0 0 0 1 0 0 0\n1 0 0 0 1 0 1 0\n0 0 1 0 1 0 0 1\n0 1 2\n",  // infinite
        "",
    };
    for (const std::string& text : bad) EXPECT_EQ(parse(text), nullptr) << text;
}

TEST(ModelLod, DistancesFromFileNames) {
    struct Case {
        const char* name;
        float distance;  // 0: not a level
    } cases[] = {
        {"x_lod5.zm", 32},   {"x_lod6.zm.gz", 64}, {"x_lod-1.zm", 0.5f}, {"x_lod0.5.zm", std::sqrt(2.0f)},
        {"x_lod.zm", 0},     {"x_lodinf.zm", 0},   {"x_lodnan.zm", 0},   {"x_lod5.png", 0},
        {"x_lod5", 0},       {"x_lod 5.zm", 0},    {"x_lod5x.zm", 0},    {"x_lod1000.zm", 0},
        {"y_lod5.zm", 0},    {"x_lod5.zm.zm", 0},
    };
    for (const Case& c : cases) {
        float d = -1;
        int ok = model_lod_distance(c.name, "x", ".zm", &d);
        EXPECT_EQ(ok, c.distance > 0) << c.name;
        if (ok) {
            EXPECT_FLOAT_EQ(d, c.distance) << c.name;
        }
    }
}

TEST_F(ModelFiles, CacheIgnoresCaseWithAWarning) {
    write_data("a.zm", "ZM1\n" + triangle_part("1 1 1 1 1"));
    ModelPart* a = model_load("@a.zm");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(model_load("@a.zm"), a);
    util_clear_messages();
    EXPECT_EQ(model_load("@A.zm"), a);
    EXPECT_EQ(last_message(), "Warning: case mismatch on '@A.zm'");
    EXPECT_EQ(model_cache_count(), 1);
    EXPECT_EQ(model_load("@missing.zm"), nullptr);
    EXPECT_EQ(model_cache_count(), 1);
}

TEST_F(ModelFiles, LevelsOfDetailBesideTheModel) {
    write_data("bikes/yz.zm", "ZM1\n" + triangle_part("1 1 1 1 1"));
    write_data("bikes/yz_lod6.zm", "ZM1\n" + triangle_part("6 1 1 1 1"));
    write_data("bikes/yz_lod5.zm.gz", make_gzip("ZM1\n" + triangle_part("5 1 1 1 1")));
    write_data("bikes/yz_lod5.zm", "ZM1\n" + triangle_part("5 1 1 1 1"));  // the same level twice
    write_data("bikes/yz_lod.zm", "ZM1\n" + triangle_part("9 1 1 1 1"));
    write_data("bikes/yz_lodnan.zm", "ZM1\n" + triangle_part("9 1 1 1 1"));
    write_data("bikes/yz_lod7.zm", "not a model");
    ModelPart* m = model_load("@bikes/yz.zm");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->lod_distance, 0);
    ASSERT_NE(m->next_lod, nullptr);
    EXPECT_FLOAT_EQ(m->next_lod->lod_distance, 32);
    EXPECT_FLOAT_EQ(m->next_lod->material, 5);
    EXPECT_STREQ(m->next_lod->name, "@bikes/yz_lod5.zm");
    ASSERT_NE(m->next_lod->next_lod, nullptr);
    EXPECT_FLOAT_EQ(m->next_lod->next_lod->lod_distance, 64);
    EXPECT_EQ(m->next_lod->next_lod->next_lod, nullptr);

    // Level choice: the model closer than 32, the first level from 32, the second from 64.
    const float eye[3] = {0, 0, 0};
    struct Case {
        float d, scale, bias, expect;
    } cases[] = {
        {31.9f, 1, 0, 0}, {32, 1, 0, 32}, {63.9f, 1, 0, 32}, {64, 1, 0, 64}, {1000, 1, 0, 64},
        {16, 2, 0, 32},   {40, 1, 8, 32}, {0, 1, 40, 32},    {0, 1, 64, 64},
    };
    for (const Case& c : cases) {
        const float at[3] = {0, 0, -c.d};
        EXPECT_FLOAT_EQ(model_choose_lod(m, eye, at, c.scale, c.bias)->lod_distance, c.expect)
            << c.d << " " << c.scale << " " << c.bias;
    }
}

TEST_F(ModelFiles, GenerationsAndPurge) {
    for (const char* n : {"early.zm", "old.zm", "kept.zm", "reused.zm"})
        write_data(n, "ZM1\n" + triangle_part("1 1 1 1 1"));
    ModelPart* early = model_load("@early.zm");  // before the first track load: generation 0
    model_next_generation();
    model_load("@old.zm");
    model_load("@reused.zm");
    model_next_generation();
    ModelPart* kept = model_load("@kept.zm");
    ModelPart* reused = model_load("@reused.zm");
    EXPECT_EQ(reused->generation, model_generation());
    model_purge();
    ASSERT_EQ(model_cache_count(), 3);
    EXPECT_EQ(model_cache_at(0), early);
    EXPECT_EQ(model_cache_at(1), reused);
    EXPECT_EQ(model_cache_at(2), kept);

    // A generation-0 model that is used again belongs to that generation from then on.
    EXPECT_EQ(model_load("@early.zm")->generation, 2);
    model_next_generation();
    model_load("@kept.zm");
    model_purge();
    ASSERT_EQ(model_cache_count(), 1);
    EXPECT_EQ(model_cache_at(0), kept);
}

// A part of two vertices with the given weights, for skinning.
ModelPart* skinnable(const char* weights_a, const char* weights_b) {
    std::string s = "ZM2 2 rig\n4 1 1 1 1 3 1\n";
    s += std::string("1 2 3  0 1 0  0 0 ") + weights_a + "\n";
    s += std::string("2 2 3  0 1 0  1 0 ") + weights_b + "\n";
    s += std::string("1 2 4  0 1 0  0 1 ") + weights_b + "\n0 1 2\n";
    return parse(s);
}

TEST(ModelSkin, OneWeightMovesByTranslationMinusCentre) {
    ModelPart* m = skinnable("1 0", "0.5 0.5");
    ASSERT_NE(m, nullptr);
    // Bone 0: identity, centre c, translation t. Bone 1: a quarter turn about y
    // (x goes to -z), centre 0, translation 0.
    const float centres[6] = {1, 1, 1, 0, 0, 0};
    const float translations[6] = {5, 6, 7, 0, 0, 0};
    const float rotations[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 1, 0, 1, 0, 0};
    ModelBones bones{2, centres, translations, rotations};
    model_skin_cpu(m, bones);
    EXPECT_FLOAT_EQ(m->positions[0], 1 + 4);
    EXPECT_FLOAT_EQ(m->positions[1], 2 + 5);
    EXPECT_FLOAT_EQ(m->positions[2], 3 + 6);
    // Half of (2,2,3) - c + t and half of the turned (3, 2, -2).
    EXPECT_FLOAT_EQ(m->positions[3], 0.5f * (2 + 4) + 0.5f * 3);
    EXPECT_FLOAT_EQ(m->positions[4], 0.5f * (2 + 5) + 0.5f * 2);
    EXPECT_FLOAT_EQ(m->positions[5], 0.5f * (3 + 6) + 0.5f * -2);
    EXPECT_NEAR(m->normals[4], 1.0f, 1e-6f);
    // The pose is kept: skinning twice gives the same result.
    model_skin_cpu(m, bones);
    EXPECT_FLOAT_EQ(m->positions[0], 5);
    EXPECT_FLOAT_EQ(m->positions[6 + 3], 1);  // pose half untouched
    model_free_parts(m);
}

TEST(ModelTangents, FromTextureCoordinates) {
    ModelPart* m = parse("ZM1\n" + triangle_part("1 1 1 1 1"));  // (0,0) (1,0) (0,1) over (0,0,0) (1,0,0) (0,0,-1)
    ASSERT_NE(m, nullptr);
    // The file's v (0, 0, 1) is drawn as 1 - v: v runs toward +z, the texture
    // is mirrored on this face's winding and the tangent turns round.
    for (int v = 0; v < 3; v++) {
        EXPECT_FLOAT_EQ(m->tangents[3 * v], -1.0f);
        EXPECT_FLOAT_EQ(m->tangents[3 * v + 1], 0.0f);
        EXPECT_FLOAT_EQ(m->tangents[3 * v + 2], 0.0f);
    }
    // The example as given: drawn coordinates (0,0) (1,0) (0,1).
    m->texcoords[1] = m->texcoords[3] = 0;
    m->texcoords[5] = 1;
    model_compute_tangents(m);
    EXPECT_FLOAT_EQ(m->tangents[0], 1.0f);
    EXPECT_FLOAT_EQ(m->tangents[2], 0.0f);
    // All coordinates equal: the longer edge's direction.
    for (int i = 0; i < 6; i++) m->texcoords[i] = 0.5f;
    m->positions[6 + 2] = -2;
    model_compute_tangents(m);
    EXPECT_FLOAT_EQ(m->tangents[2], -1.0f);
    model_free_parts(m);
}

TEST(ModelEnvmap, AngularSkyCoordinates) {
    // A floor facing up, seen from above: the reflection goes straight up.
    ModelPart* m = parse("ZM1\n" + triangle_part("-1 1 1 1 1"));
    ASSERT_NE(m, nullptr);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float above[3] = {0, 10, 0}, origin[3] = {0, 0, 0};
    model_envmap_coords(m, above, origin, identity);
    EXPECT_FLOAT_EQ(m->texcoords[0], 0.5f);
    EXPECT_FLOAT_EQ(m->texcoords[1], 0.5f);
    // A wall facing the eye: straight back along the horizon, radius 0.25.
    for (int v = 0; v < 3; v++) {
        m->normals[3 * v + 1] = 0;
        m->normals[3 * v + 2] = -1;
    }
    const float before[3] = {0, 0, -10};
    const float at[3] = {0, 0, 10};
    model_envmap_coords(m, before, at, identity);
    EXPECT_NEAR(m->texcoords[0], 0.5f, 1e-6f);
    EXPECT_NEAR(m->texcoords[1], 0.25f, 1e-6f);
    // The same wall turned half a turn about y, seen from the other side.
    const float half[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    const float behind[3] = {0, 0, 30};
    model_envmap_coords(m, behind, at, half);
    EXPECT_NEAR(m->texcoords[1], 0.75f, 1e-6f);
    model_free_parts(m);
}

TEST_F(ModelFiles, PovRayTextOfAPart) {
    ModelPart* m = parse("ZM1\n1 1 1 1 1 3 1\n0 0 0 0 1 0 0 1\n1 0 0 0 1 0 1 1\n0 0 -1 0 0.5 0.5 0 0.25\n0 1 2\n");
    ASSERT_NE(m, nullptr);
    std::string path = data.path() + "out.pov";
    VfsFile* f = vfs_fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(model_export_pov(m, f), 1);
    vfs_fclose(f);
    EXPECT_EQ(data.read("out.pov"),
              "mesh2 {\n"
              "\tvertex_vectors {\n\t\t3\n\t\t<0.000000,0.000000,0.000000>,\n\t\t<1.000000,0.000000,0.000000>,\n"
              "\t\t<0.000000,0.000000,-1.000000>\n\t}\n"
              "\tnormal_vectors {\n\t\t3\n\t\t<0.000000,1.000000,0.000000>,\n\t\t<0.000000,1.000000,0.000000>,\n"
              "\t\t<0.000000,0.500000,0.500000>\n\t}\n"
              "\tuv_vectors {\n\t\t3\n\t\t<0.000000,0.000000>,\n\t\t<1.000000,0.000000>,\n\t\t<0.000000,0.750000>\n\t}\n"
              "\tface_indices {\n\t\t1\n\t\t<0,1,2>\n\t}\n"
              "}\n");
    model_free_parts(m);
}

}  // namespace
