// The track written as a POV-Ray scene: identifiers, names inside quoted
// strings, and the whole file for a small track.
#include "editor/editor_input.h"
#include "editor/editor_pov.h"

#include "editor_fixture.h"
#include "engine/image.h"
#include "engine/model.h"
#include "engine/scan.h"
#include "engine/texture.h"
#include "world/track_objects.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace editor_test {
namespace {

// The expected values show the rules. A leading @ and the last extension go, and characters such
// as a dash, space, dot, quote or brace become one underscore apiece, so @a-b c.v2.zm gives
// a_b_c_v2. A leading digit or a scene keyword gets an underscore in front, and keywords match by
// case: box changes, Box does not.
TEST(PovIdentifier, NamesBecomeIdentifiers) {
    const struct {
        const char* name;
        const char* id;
    } cases[] = {
        {"@fence.zm", "fence"},       {"@models/fence.zm", "_fence"}, {"@3rail.zm", "_3rail"},
        {"@tree.png", "tree"},        {"fence", "fence"},             {"@a-b c.v2.zm", "a_b_c_v2"},
        {"@.zm", "_"},                {"", "_"},                      {"@box.zm", "_box"},
        {"@sphere.png", "_sphere"},   {"@x/union.zm", "_union"},      {"@Box.zm", "Box"},
        {"@a\"}#system.zm", "a___system"},
    };
    for (const auto& c : cases) EXPECT_EQ(pov_identifier(c.name), c.id) << c.name;
}

TEST(PovIdentifier, SafeNamesInQuotes) {
    const struct {
        const char* name;
        // 1 where the name may stand between quotes in the scene. A subfolder passes; a parent
        // step, an absolute path, a space or a character that could end or escape the string does
        // not.
        int safe;
    } cases[] = {
        {"wall.png", 1}, {"tex/wall-2_b.ppm", 1}, {"", 0},          {"a\"b.png", 0}, {"../x.png", 0},
        {"/etc/x.png", 0}, {"a b.png", 0},        {"a}#fclose.png", 0}, {"a\\b.png", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pov_name_safe(c.name), c.safe) << c.name;
}

// The map is a function-local static, so it is built on first use and the fixture and the lookup
// below share one instance.
std::map<uint32_t, std::string>& texture_names() {
    static std::map<uint32_t, std::string> names;
    return names;
}
// An unlisted id gives null, which is how id 0 stands for no texture. The returned pointer belongs
// to the map entry and lasts until SetUp assigns the map again.
const char* fake_texture_name(uint32_t t) {
    auto it = texture_names().find(t);
    return it == texture_names().end() ? nullptr : it->second.c_str();
}

struct Pov : EditorFixture {
    // Owns the parsed models; the statues hold plain pointers to them.
    std::vector<ModelPart*> models;

    void SetUp() override {
        EditorFixture::SetUp();
        track_objects_init();
        texture_names() = {{1, "@fence.png"}, {2, "@wall.ppm"}, {3, "@tree.png"}, {4, "@bad\"}.png"}};
        g_pov_texture_name = fake_texture_name;
        // The 1024 is 2 * 2^6 = 128 cells of 8 ft, the x and z scale in kGround.
        start(nullptr, 6, 8.0f);  // a world of 1024 ft
        // The height range gives the ground's vertical transform: 30 - (-10) = 40 is the scale and
        // -10 the shift.
        t->min_height = -10;
        t->max_height = 30;
    }
    void TearDown() override {
        g_pov_texture_name = tex_name_by_tid;
        // The object lists go before the models that their statues point to.
        track_objects_free();
        for (ModelPart* m : models) model_free_parts(m);
        EditorFixture::TearDown();
    }
    ModelPart* model(const char* name) {
        // A vertex row is position, normal, then u and v. The scene writes 1 - v, so the pairs 0
        // 1, 1 1 and 0 0 come out as <0,0>, <1,0> and <0,1> in kMesh.
        static const std::string text =
            "ZM1\n1 1 1 1 1 3 1\n0 0 0 0 1 0 0 1\n1 0 0 0 1 0 1 1\n0 0 -1 0 1 0 0 0\n0 1 2\n";
        ScanMemory m = scan_memory(text);
        models.push_back(model_parse_zm(name, scan_source_memory(&m)));
        return models.back();
    }
    void statue(ModelPart* m, uint32_t texture, float x, float y, float z) {
        Statue s{};
        s.model = m;
        s.texture = texture;
        s.x = x, s.y = y, s.z = z;
        // The matrix is not symmetric, so a missing transpose would show: the 1 at o[2] and the -1
        // at o[6] change places in the expected matrix line.
        float o[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0.5f};
        std::memcpy(s.orientation, o, sizeof o);
        ASSERT_EQ(vorn_array_append(&g_objects.statues, &s), 1);
    }
    void billboard(uint32_t texture, float x, float y, float z) {
        Billboard b{};
        b.texture = texture;
        b.x = x, b.y = y, b.z = z;
        ASSERT_EQ(vorn_array_append(&g_objects.billboards, &b), 1);
    }
    std::string scene() { return xdg.read("Skarvo/edtrack/track.pov"); }
};

const char kMesh[] =
    "mesh2 {\n"
    "\tvertex_vectors {\n\t\t3\n\t\t<0.000000,0.000000,0.000000>,\n\t\t<1.000000,0.000000,0.000000>,\n"
    "\t\t<0.000000,0.000000,-1.000000>\n\t}\n"
    "\tnormal_vectors {\n\t\t3\n\t\t<0.000000,1.000000,0.000000>,\n\t\t<0.000000,1.000000,0.000000>,\n"
    "\t\t<0.000000,1.000000,0.000000>\n\t}\n"
    "\tuv_vectors {\n\t\t3\n\t\t<0.000000,0.000000>,\n\t\t<1.000000,0.000000>,\n\t\t<0.000000,1.000000>\n\t}\n"
    "\tface_indices {\n\t\t1\n\t\t<0,1,2>\n\t}\n"
    "}\n";
const char kGround[] =
    "#declare ground = height_field {\n\tpng \"terrain.png\"\n\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n"
    "\tscale <1024.000000,40.000000,1024.000000>\n\ttranslate <0,-10.000000,0>\n}\n";

// The two copies are different pointers with one name, so the mesh is declared once and both
// objects refer to _fence.
TEST_F(Pov, SceneOfTwoStatuesSharingAModelAndABillboard) {
    ModelPart* fence = model("@models/fence.zm");
    ModelPart* same = model("@models/fence.zm");  // another copy under the same name
    statue(fence, 1, 10, 2, 20);
    statue(nullptr, 1, 0, 0, 0);  // no model: left out
    statue(same, 2, 30.5f, -1, 40);
    billboard(0, 1, 1, 1);  // no texture: left out
    billboard(3, 5, 6.25f, 7);
    type('p');
    EXPECT_EQ(status(), "Pov!");
    const std::string object_end = "\t\tmatrix <0.000000,0.000000,-1.000000,0.000000,1.000000,0.000000,1.000000,"
                                   "0.000000,0.500000,0,0,0>\n";
    // Comparing the whole text fixes order and format too. The image keyword follows the
    // extension, png for fence.png and ppm for wall.ppm, and the billboard calls a macro tree()
    // that the including scene has to define first.
    EXPECT_EQ(scene(), std::string("#declare _fence = ") + kMesh +
                           "#declare statues = union {\n"
                           "\tobject {\n\t\t_fence\n"
                           "\t\ttexture { uv_mapping pigment { image_map { png \"fence.png\"} } scale <1,-1,1> }\n" +
                           object_end +
                           "\t\ttranslate <10.000000,2.000000,20.000000>\n\t}\n"
                           "\tobject {\n\t\t_fence\n"
                           "\t\ttexture { uv_mapping pigment { image_map { ppm \"wall.ppm\"} } scale <1,-1,1> }\n" +
                           object_end +
                           "\t\ttranslate <30.500000,-1.000000,40.000000>\n\t}\n"
                           "}\n"
                           "#declare billboards = union {\n"
                           "object {\n\ttree()\n\ttranslate <5.000000,6.250000,7.000000>\n}\n"
                           "}\n" +
                           kGround);
}

TEST_F(Pov, NoStatuesAndUnsafeNames) {
    type('p');
    // Without statues their union is not declared at all, while the billboards' union is written
    // empty.
    EXPECT_EQ(scene(), std::string("#declare billboards = union {\n}\n") + kGround);

    // A texture name that could close the quoted string is left out; the
    // model keyword gets an identifier of its own.
    statue(model("@box.zm"), 4, 0, 0, 0);
    type('p');
    std::string s = scene();
    EXPECT_NE(s.find("#declare _box = mesh2"), std::string::npos);
    // The matrix follows the name directly, so the whole texture block is dropped and the object
    // itself stays.
    EXPECT_NE(s.find("\tobject {\n\t\t_box\n\t\tmatrix"), std::string::npos);
    EXPECT_EQ(s.find("bad"), std::string::npos);
    EXPECT_TRUE(shown("left out"));
}

TEST_F(Pov, FailedWriteSaysSoAndKeepsTheOldFile) {
    type('p');
    std::string before = scene();
    // Folders where the temporary file would go make the write fail.
    xdg.write("Skarvo/edtrack/track.pov.tmp/blocker", "x");
    // The name is blocked under both test folders, so neither can take the temporary file.
    data.write("edtrack/track.pov.tmp/blocker", "x");
    // The new billboard makes the second scene differ from the first; without it the last
    // comparison would also pass after a successful write.
    billboard(3, 1, 2, 3);
    type('p');
    EXPECT_EQ(status(), "Pov failed!");
    EXPECT_TRUE(shown("Can't open 'track.pov'"));
    EXPECT_EQ(scene(), before);
}

// The written scene parses and renders in POV-Ray itself, where it is
// installed: a small scene supplies the billboard macro, the light and camera.
TEST_F(Pov, RayTracerAcceptsTheScene) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    statue(model("@fence.zm"), 1, 10, 2, 20);
    // Texture 0 puts an object without a texture block into the rendered scene as well.
    statue(model("@box.zm"), 0, 20, 2, 20);
    billboard(3, 5, 6, 7);
    type('p');
    ASSERT_EQ(status(), "Pov!");
    std::string dir = xdg.path() + "Skarvo/edtrack/";
    uint16_t ground[16];
    // The largest sample is 15 * 4000 = 60000, which fits 16 bits.
    for (int i = 0; i < 16; i++) ground[i] = uint16_t(i * 4000);
    ASSERT_EQ(img_write_png_grey16((dir + "terrain.png").c_str(), ground, 4, 4), 1);
    uint8_t rgb[4 * 4 * 3] = {};
    ASSERT_EQ(img_write_png_rgb((dir + "fence.png").c_str(), rgb, 4, 4), 1);
    // The macro comes before the include because track.pov calls it while being parsed; the unions
    // and the ground can be used after it. As tree() is a sphere here, no tree.png is needed.
    xdg.write("Skarvo/edtrack/scene.pov",
              "#version 3.7;\n#macro tree() sphere { 0, 1 } #end\n#include \"track.pov\"\n"
              "object { statues } object { billboards } object { ground pigment { rgb 1 } }\n"
              "camera { location <500,100,-500> look_at <512,0,512> }\nlight_source { <0,1000,0> rgb 1 }\n");
    // Running inside the folder lets the bare image names resolve. The render is 8 by 8 pixels
    // with no display window, and the log is kept for the failure message.
    std::string cmd = "cd '" + dir + "' && HOME=. povray +Iscene.pov +Oout.png +W8 +H8 -D -V >povray.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << xdg.read("Skarvo/edtrack/povray.log");
}

}  // namespace
}  // namespace editor_test
