// The undo ring of eight ground snapshots.
#include "editor/editor_undo.h"

#include "editor_fixture.h"

namespace editor_test {
namespace {

// Holds a copy of everything an undo must restore. The defaulted comparison covers all three
// arrays, so one byte of shading or normals is enough to make two grounds differ.
struct Ground {
    std::vector<float> heights;
    std::vector<uint8_t> shading, normals;
    bool operator==(const Ground&) const = default;
};

struct Undo : EditorFixture {
    Ground ground() {
        size_t n = size_t(t->n) * size_t(t->n);
        std::vector<uint8_t> normals;
        // Normals take three bytes a sample; a terrain without a normal image leaves the vector
        // empty, so two such grounds still compare equal.
        if (t->normal_image) normals.assign(t->normal_image, t->normal_image + n * 3);
        return {heights(), shading(), normals};
    }
    // A Raise stroke somewhere new each time.
    void raise_at(int i) {
        point_map(20.0f + 10.0f * float(i), 30.0f + 5.0f * float(i));
        stroke(1);
    }
};

TEST_F(Undo, UndoPutsBackHeightsShadingAndNormalsByteForByte) {
    start([](int x, int z) { return float(x % 7) * 0.3f + float(z % 5); }, 6, 1.0f, true);
    Ground loaded = ground();
    raise_at(0);
    set_tool(kToolSmooth);
    raise_at(1);
    // Proves that the two strokes changed something, without which the comparison after the undos
    // would pass for nothing.
    ASSERT_NE(ground(), loaded);
    EXPECT_NE(ground().normals, loaded.normals);
    int version = t->version;
    key(8);
    EXPECT_EQ(status(), "Undo!");
    key(8);
    EXPECT_EQ(status(), "Undo!");
    EXPECT_TRUE(ground() == loaded);
    // The ground is back to its old bytes, yet the version still has to move forward from the
    // value read before the undos.
    EXPECT_GT(t->version, version);
    key(8);
    EXPECT_EQ(status(), "No more undo levels!");
    // The next stroke works from the restored ground.
    set_tool(kToolRaise);
    g_edit_panel.strength.value = 0;
    point_map(64, 64);
    stroke(1);
    // Samples lie row by row, 129 to a row, so index 64 * 129 + 64 is the one at (64, 64).
    // Strength 0 raises it by 1 ft.
    EXPECT_EQ(height(64, 64), loaded.heights[64 * 129 + 64] + 1.0f);
}

TEST_F(Undo, TheRingKeepsTheLastEightSnapshots) {
    start();
    // The loaded ground is itself a snapshot, so a count of 1 means there is nothing to go back
    // to.
    EXPECT_EQ(g_editor.undo_count, 1);
    key(8);
    EXPECT_EQ(status(), "No more undo levels!");
    Ground before_seventh;
    for (int i = 0; i < 8; i++) {
        if (i == 6) before_seventh = ground();
        raise_at(i);
    }
    // Eight strokes on top of the loaded ground make nine states; the ring holds eight, so the
    // loaded ground has dropped out.
    EXPECT_EQ(g_editor.undo_count, 8);
    key(8);
    key(8);
    EXPECT_TRUE(ground() == before_seventh);
    EXPECT_EQ(g_editor.undo_count, 6);
    // Two undos took the count from 8 to 6 and five more take it to 1, so seven succeed in all and
    // the eighth is refused.
    for (int i = 0; i < 5; i++) key(8);
    EXPECT_EQ(status(), "Undo!");
    EXPECT_EQ(g_editor.undo_count, 1);
    key(8);
    EXPECT_EQ(status(), "No more undo levels!");
}

TEST_F(Undo, APushHappensOnlyAfterAChange) {
    start();
    key('u');
    key('u');
    EXPECT_EQ(g_editor.undo_count, 1);
    raise_at(0);
    EXPECT_EQ(g_editor.undo_count, 2);
    // Choosing the current tool again makes no push, even with a change pending.
    set_tool(kToolSmooth);
    point_map(64, 64);
    // The button goes down and stays down for a tick, which leaves a change that no push has
    // recorded yet.
    key(kSelect, 1);
    ticks(1);
    EXPECT_EQ(type('1'), 1);
    EXPECT_EQ(g_editor.undo_count, 2);
    EXPECT_EQ(type('2'), 1);  // Snap: a change of tool pushes
    EXPECT_EQ(g_editor.tool, kToolSnap);
    EXPECT_EQ(g_editor.undo_count, 3);
}

TEST_F(Undo, AReadOnlyTrackKeepsItsGround) {
    start();
    raise_at(0);
    Ground raised = ground();
    // Set after the stroke, so a snapshot is there to restore and only the flag can stop the undo.
    t->read_only = 1;
    key(8);
    EXPECT_EQ(status(), "Track is read-only!");
    EXPECT_TRUE(ground() == raised);
}

TEST_F(Undo, TheRingsSizeIsStatedWithoutOverflow) {
    // The largest terrain the editor takes: 2049 samples a side.
    EXPECT_EQ(edit_undo_ring_bytes(2049, false), size_t(8) * 2049 * 2049 * 7);
    // The flag adds three bytes a sample, 10 instead of 7: 8 * 2049 * 2049 * 10 = 335872080.
    EXPECT_EQ(edit_undo_ring_bytes(2049, true), size_t(335872080));
    // The square of 2^31 is 2^62, and the factor of 80 pushes it past 64 bits; the answer is then
    // 0, as for a negative side.
    EXPECT_EQ(edit_undo_ring_bytes(int64_t(1) << 31, true), 0u);
    EXPECT_EQ(edit_undo_ring_bytes(-1, true), 0u);
    // A larger terrain gets no editor, and says so.
    ASSERT_EQ(terrain_create(t, kEditorMaxExponent + 1, 1.0f), 1);
    g_race.terrain = t;
    edit_init();
    EXPECT_FALSE(edit_started());
    EXPECT_TRUE(shown("The editor edits terrains of up to 2049 samples a side"));
    EXPECT_EQ(edit_key(int(kSelect), 1), 0);
    edit_update();
}

}  // namespace
}  // namespace editor_test
