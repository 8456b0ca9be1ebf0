// The "edinfo" file: what the reader keeps, and writing and reading back.
#include "editor/editor_edinfo.h"

#include "editor_fixture.h"
#include "engine/scan.h"

#include <cmath>
#include <limits>

namespace editor_test {
namespace {

// Each test starts with a field already set up by start(), so read() and edit_init() have a
// terrain and an editor to work on.
struct Edinfo : EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        start();
    }
    // Feeds text straight to the reader without touching a file. The source is made from a pointer
    // to m, so m has to live until the read returns.
    void read(const std::string& text) {
        ScanMemory m = scan_memory(text);
        edit_edinfo_read(scan_source_memory(&m));
    }
    // The gradients as text: "(sx sz ex ez: d h T, ...)" per gradient, the selected one marked.
    std::string gradients() {
        // Points and types are parallel arrays: entry j of types belongs to point j. Any type
        // other than kSegmentCurve prints as L. %g keeps six significant digits, so 12.345678
        // shows as 12.3457 and smaller differences do not appear here.
        std::string s;
        char buf[128];
        for (int32_t i = 0; i < g_editor.gradients.count; i++) {
            const Gradient* g = edit_gradient_at(i);
            std::snprintf(buf, sizeof buf, "%s(%g %g %g %g:", i == g_editor.gradient ? "*" : "", g->sx, g->sz, g->ex,
                          g->ez);
            s += buf;
            for (int32_t j = 0; j < g->points.count; j++) {
                const ProfilePoint& p = vorn_array_items<ProfilePoint>(&g->points)[j];
                std::snprintf(buf, sizeof buf, " %g %g %c", p.d, p.h,
                              vorn_array_items<uint8_t>(&g->types)[j] == kSegmentCurve ? 'C' : 'L');
                s += buf;
            }
            s += ")";
        }
        return s;
    }
};

TEST_F(Edinfo, ReaderKeepsWhatParsesAndSkipsTheRest) {
    // Type 1 reads as a curve, while 0, 2 and -1 all read as lines. In the case with nan and inf,
    // 1e30 is finite yet its gradient is skipped too; of the points, 2 is kept, the second 2 and
    // the 1 are dropped because they do not exceed it, and 3 is kept.
    struct Case {
        const char* text;
        const char* gradients;
    } cases[] = {
        {"add_gradient 10.000000 20.000000 110.000000 20.000000\nadd_point 0 0.000000 0.000000\n"
         "add_point 1 100.000000 5.000000\n",
         "*(10 20 110 20: 0 0 L 100 5 C)"},
        {"add_gradient 1 2 3 4\n", "*(1 2 3 4:)"},
        {"add_gradient 0 0 9 0\nadd_point 2 0 1\nadd_point -1 5 2\n", "*(0 0 9 0: 0 1 L 5 2 L)"},
        // The keyword must stand alone; a short gradient line is skipped and
        // its points go to the gradient above it.
        {"add_gradientX 1 1 1 1\nadd_gradient 0 0 9 0\nadd_gradient 5 5 5\nadd_point 1 3 4\n", "*(0 0 9 0: 3 4 C)"},
        {"add_point 0 1 1\nadd_gradient 0 0 9 0\n", "*(0 0 9 0:)"},
        {"  add_gradient 1 1 2 2\r\n\tadd_point 1 0 0\r\nadd_point 0 1 1\r\n", "*(1 1 2 2: 0 0 C 1 1 L)"},
        {"add_gradient 0 0 1 0\nadd_gradient 5 6 7 8\nadd_point 0 1 2\n", "(0 0 1 0:)*(5 6 7 8: 1 2 L)"},
        // Numbers that would reach the heights as NaN or infinity, and
        // distances that do not grow, are skipped.
        {"add_gradient nan 0 1 0\nadd_gradient 0 inf 1 0\nadd_gradient 0 0 1e30 0\nadd_gradient 0 0 1 0\n"
         "add_point 0 nan 0\nadd_point 0 1 -inf\nadd_point 0 2 3\nadd_point 0 2 4\nadd_point 0 1 5\nadd_point 0 3 6\n",
         "*(0 0 1 0: 2 3 L 3 6 L)"},
        {"garbage\n\nadd_point\nadd_gradient\n", ""},
    };
    for (const Case& c : cases) {
        // Run before every case so that gradients read by one case do not show up in the next.
        edit_init();
        read(c.text);
        EXPECT_EQ(gradients(), c.gradients) << c.text;
        // Skipped lines leave the status as it was, even when nothing in the text parses.
        EXPECT_EQ(status(), "OK");
    }
}

// The input includes a gradient of zero length without points and a first point at a negative
// distance; both have to survive the trip.
TEST_F(Edinfo, WrittenGradientsReadBackTheSame) {
    read("add_gradient 10.5 -20.25 110.125 20\nadd_point 0 0 0\nadd_point 1 12.345678 -3.5\nadd_point 0 100 5\n"
         "add_gradient 0 0 0 0\nadd_gradient 1 2 3 4\nadd_point 1 -7 0.000001\n");
    std::string before = gradients();
    std::string text = edit_edinfo_text();
    ASSERT_EQ(edit_save_edinfo(), 1);
    EXPECT_EQ(xdg.read("Skarvo/edtrack/edinfo"), text);
    edit_init();  // reads the file just written
    EXPECT_EQ(gradients(), before);
    // Writing what was read back must give the same text again, so repeated saves do not drift.
    EXPECT_EQ(edit_edinfo_text(), text);
}

TEST_F(Edinfo, ATrackWithoutTheFileHasNoGradients) {
    EXPECT_EQ(g_editor.gradients.count, 0);
    // -1 means that no gradient is selected.
    EXPECT_EQ(g_editor.gradient, -1);
    // The data folder's copy is read when the home has none.
    data.write("edtrack/edinfo", "add_gradient 1 2 3 4\n");
    edit_init();
    EXPECT_EQ(gradients(), "*(1 2 3 4:)");
}

TEST_F(Edinfo, TheFileCannotMakeTheEditorGrowWithoutBound) {
    std::string text;
    for (int i = 0; i < kEditorMaxGradients + 5; i++) text += "add_gradient 0 0 1 0\n";
    // These distances grow, so the points would be accepted if they were wrongly attached to the
    // last gradient kept.
    for (int i = 0; i < 3; i++) text += "add_point 0 " + std::to_string(i) + " 0\n";
    read(text);
    EXPECT_EQ(g_editor.gradients.count, kEditorMaxGradients);
    EXPECT_EQ(edit_gradient_at(kEditorMaxGradients - 1)->points.count, 0);  // the dropped gradients' points
    EXPECT_TRUE(shown("edinfo warning: more than 1000 gradients"));

    edit_init();
    text = "add_gradient 0 0 1 0\n";
    // The distances grow by one each time, so only the limit can turn points away.
    for (int i = 0; i < kEditorMaxProfilePoints + 5; i++) text += "add_point 0 " + std::to_string(i) + " 0\n";
    read(text);
    EXPECT_EQ(edit_selected_gradient()->points.count, kEditorMaxProfilePoints);
}

TEST_F(Edinfo, AWriteThatCannotOpenSaysSoAndKeepsTheGradients) {
    read("add_gradient 1 2 3 4\n");
    std::string before = xdg.read("Skarvo/edtrack/edinfo");
    // Putting a file below edinfo.tmp makes that name a directory, in the home and in the data
    // folder, so it cannot be opened for writing.
    xdg.write("Skarvo/edtrack/edinfo.tmp/blocker", "x");
    data.write("edtrack/edinfo.tmp/blocker", "x");
    EXPECT_EQ(edit_save_edinfo(), 0);
    EXPECT_TRUE(shown("Can't open 'edinfo'"));
    EXPECT_EQ(g_editor.gradients.count, 1);
    EXPECT_FALSE(xdg.exists("Skarvo/edtrack/edinfo"));
}

}  // namespace
}  // namespace editor_test
