// The object tools: timing gates, billboards, statues, the tile map and decals.
#include "editor/editor_tools.h"

#include "editor_fixture.h"
#include "engine/rng.h"
#include "engine/scan.h"
#include "world/terrain_decals.h"
#include "world/timing_gates.h"
#include "world/track_assets.h"
#include "world/track_objects.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace editor_test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

int g_shapes_freed = 0;
struct FakeAssets {
    static uint32_t texture(const char* name) { return uint32_t(std::strlen(name) + 1000); }
    static CollisionShape* shape(const char*) { return static_cast<CollisionShape*>(std::malloc(8)); }
    static void shape_free(CollisionShape* s) {
        g_shapes_freed++;
        std::free(s);
    }
    static float radius(const CollisionShape*) { return 2.0f; }
};

struct Objects : EditorFixture {
    TrackAssets saved_assets = g_track_assets;
    std::vector<Gate> gates;

    void SetUp() override {
        EditorFixture::SetUp();
        g_track_assets.texture_load = FakeAssets::texture;
        g_track_assets.model_load = nullptr;
        g_track_assets.shape_instance = FakeAssets::shape;
        g_track_assets.shape_free = FakeAssets::shape_free;
        g_track_assets.shape_radius = FakeAssets::radius;
        g_shapes_freed = 0;
        track_objects_init();
    }
    void TearDown() override {
        track_objects_free();
        g_race.gates = nullptr;
        g_race.gate_count = 0;
        g_race.first_editable_billboard = g_race.first_editable_statue = 0;
        g_track_assets = saved_assets;
        EditorFixture::TearDown();
    }
    void set_gates(std::vector<Gate> g) {
        gates = std::move(g);
        g_race.gates = gates.data();
        g_race.gate_count = int32_t(gates.size());
    }
    void press(float x, float z) {
        at(x, z);
        key(kSelect, 1);
    }
    void release() { key(kSelect, 0); }
    void drag_to(float x, float z) {
        at(x, z);
        ticks(1);
    }
    void click(float x, float z) {
        press(x, z);
        release();
    }
    Decal* decal(int32_t i) { return static_cast<Decal*>(vorn_array_at(&t->decals, i)); }
};

TEST_F(Objects, GatesArePickedByCentreHandleOrInsideAndDragged) {
    start();
    // The pick radius is 0.5 ft here. Gate 0's handle lies at (48, 40), 0.3 ft
    // from gate 1's centre.
    set_gates({{40, 0, 40, 1, 0, 0, 8, 0}, {48.3f, 0, 40, 0, 0, 1, 5, 0}});
    set_tool(kToolTimingGate);
    struct Case {
        float x, z;
        int32_t gate, drag;
    } cases[] = {
        {48, 40, 0, 2},       // each gate's centre and handle before the next gate
        {40.2f, 40, 0, 1},
        {48.7f, 40, 1, 1},
        {48.3f, 45.1f, 1, 2},
        {44, 41, 0, 0},       // inside, on the side where it counts as passed
        {36, 40, -1, 0},      // inside, on the other side
        {48.3f, 43, 1, 0},
        {48.3f, 37, -1, 0},
    };
    for (const Case& c : cases) {
        g_editor.drag = 7;
        click(c.x, c.z);
        EXPECT_EQ(g_editor.gate, c.gate) << c.x << "," << c.z;
        EXPECT_EQ(g_editor.drag, c.drag) << c.x << "," << c.z;
    }
    t->modified = 0;

    // The handle sets the normal and the radius; at the centre the radius
    // stays at 1 ft and the gate keeps a direction, so a race can still end.
    press(48.3f, 45);
    drag_to(48.3f, 50);
    const Gate& g = gates[1];
    EXPECT_FLOAT_EQ(g.radius, 10);
    EXPECT_FLOAT_EQ(g.nz, 10);
    EXPECT_EQ(t->modified, 1);
    drag_to(48.3f, 40);
    EXPECT_EQ(g.radius, 1);
    EXPECT_GT(g.nz, 0);
    drag_to(48.6f, 40);
    EXPECT_EQ(g.radius, 1);
    EXPECT_NEAR(g.nx, 1, 1e-5);
    EXPECT_NEAR(g.nz, 0, 1e-5);
    release();
    // The centre moves; a read-only track keeps its gates.
    press(40, 40);
    drag_to(30, 35);
    release();
    EXPECT_EQ(gates[0].x, 30);
    EXPECT_EQ(gates[0].z, 35);
    t->read_only = 1;
    press(30, 35);
    drag_to(20, 20);
    release();
    EXPECT_EQ(gates[0].x, 30);
}

TEST_F(Objects, BillboardsArePickedInTurnCopiedPaintedAndDeleted) {
    start();
    // Two flaggers' billboards, then the track's own: two on one spot.
    track_billboard_add(20, 0, 20, 5, 0.5f, "@flag.png");
    track_billboard_add(30, 0, 30, 5, 0.5f, "@flag.png");
    g_race.first_editable_billboard = 2;
    track_billboard_add(50, 0.5f, 50, 3, 2, "#ff8000#@tree.png");
    track_billboard_add(50, 0, 50, 4, 1, "@bush.png");
    set_tool(kToolBillboards);

    // Presses on one spot go round the billboards there.
    g_editor.billboard = 0;
    click(50, 50);
    EXPECT_EQ(g_editor.billboard, 2);
    EXPECT_EQ(g_edit_panel.height.value, 0.5);
    click(50, 50);
    EXPECT_EQ(g_editor.billboard, 3);
    click(50, 50);
    EXPECT_EQ(g_editor.billboard, 2);
    EXPECT_EQ(g_editor.last_billboard, -1);

    // A press on open ground adds a copy keeping height, aspect, tint and offset.
    press(70, 50);
    ASSERT_EQ(g_objects.billboards.count, 5);
    EXPECT_EQ(g_editor.last_billboard, 4);
    EXPECT_EQ(g_editor.billboard, 2);
    const Billboard* b = track_billboard(4);
    EXPECT_EQ(b->x, 70);
    EXPECT_EQ(b->height, 3);
    EXPECT_EQ(b->aspect, 2);
    EXPECT_EQ(b->y_offset, 0.5f);
    EXPECT_STREQ(b->name, "@tree.png");
    EXPECT_EQ(b->tint[0], 255);
    EXPECT_EQ(b->tint[1], 128);
    EXPECT_EQ(b->tint[2], 0);
    EXPECT_EQ(g_objects.billboard_scratch.count, g_objects.billboards.count);

    // Painting: the next copy once the pointer is its drawn width (2 x 3 ft)
    // from the last one and no billboard lies closer than that.
    drag_to(75.9f, 50);
    EXPECT_EQ(g_objects.billboards.count, 5);
    drag_to(76, 50);
    ASSERT_EQ(g_objects.billboards.count, 6);
    EXPECT_EQ(g_editor.last_billboard, 5);
    drag_to(70, 44.5f);  // 8 ft from the last, 5.5 from the one before
    EXPECT_EQ(g_objects.billboards.count, 6);
    release();

    // Deleting: the flaggers' billboards stay; the selections follow the
    // billboards that move down.
    at(20, 20);
    type('x');
    EXPECT_EQ(g_objects.billboards.count, 6);
    at(76, 50);
    type('x');
    EXPECT_EQ(g_objects.billboards.count, 5);
    EXPECT_EQ(g_editor.last_billboard, -1);
    at(50, 50);
    type('x');  // the search begins after the selection: the bush goes
    ASSERT_EQ(g_objects.billboards.count, 4);
    EXPECT_EQ(g_editor.billboard, 2);
    EXPECT_STREQ(track_billboard(3)->name, "@tree.png");
    type('x');
    EXPECT_EQ(g_objects.billboards.count, 3);
    EXPECT_EQ(g_editor.billboard, -1);
    EXPECT_EQ(g_objects.billboard_scratch.count, 3);
    // Nothing to copy from any more.
    click(90, 90);
    EXPECT_EQ(g_objects.billboards.count, 3);
}

TEST_F(Objects, StatuesMoveTurnAndCopyButTheStartingGatesStay) {
    start();
    track_statue_add(20, 0, 20, 0, "@gate.zm", "@gate.png", nullptr);  // a starting gate's
    g_race.first_editable_statue = 1;
    track_statue_add(40, 0, 40, 0, "@fence.zm", "@fence.png", "@fence.shp");
    track_statue_add(60, 0.5f, 40, 4.0f, "@sign.zm", nullptr, nullptr);
    track_statue_add(80, 0, 40, -7.0f, "@post.zm", "@post.png", "@post.shp");
    set_tool(kToolStatues);

    // The handle lies 4 ft along the forward direction (0, -1) at angle 0.
    struct Case {
        float x, z;
        int32_t statue, drag;
    } cases[] = {{40, 40.3f, 1, 1}, {40, 36, 1, 2}, {80, 40, 3, 1}, {40, 38, -1, 0}};
    for (const Case& c : cases) {
        click(c.x, c.z);
        EXPECT_EQ(g_editor.statue, c.statue) << c.x << "," << c.z;
        EXPECT_EQ(g_editor.drag, c.drag) << c.x << "," << c.z;
    }
    // Turning: towards the pointer; a statue facing the eye does not turn; an
    // upright one stays at or below -2 pi.
    press(40, 36);
    drag_to(44, 40);
    release();
    EXPECT_FLOAT_EQ(track_statue(1)->angle, -kPi / 2);
    const Statue* sign = track_statue(2);
    press(60 - 4 * std::sin(4.0f), 40 - 4 * std::cos(4.0f));
    EXPECT_EQ(g_editor.drag, 2);
    drag_to(60, 30);
    release();
    EXPECT_EQ(sign->angle, 4.0f);
    press(80 - 4 * std::sin(-7.0f), 40 - 4 * std::cos(-7.0f));
    EXPECT_EQ(g_editor.statue, 3);
    drag_to(84, 40);
    release();
    EXPECT_FLOAT_EQ(track_statue(3)->angle, -kPi / 2 - 4 * kPi);
    EXPECT_LE(track_statue(3)->angle, -2 * kPi);
    // Moving; the starting gate's statue is picked but stays.
    press(40, 40);
    drag_to(45, 47);
    release();
    EXPECT_EQ(track_statue(1)->x, 45);
    EXPECT_EQ(track_statue(1)->z, 47);
    EXPECT_EQ(track_statue(1)->y, 10);
    press(20, 20);
    EXPECT_EQ(g_editor.statue, 0);
    drag_to(25, 25);
    release();
    EXPECT_EQ(track_statue(0)->x, 20);

    // Duplicate at the pointer, unselected; delete spares the starting gate.
    click(45, 47);
    at(90, 90);
    type('d');
    ASSERT_EQ(g_objects.statues.count, 5);
    const Statue* copy = track_statue(4);
    EXPECT_EQ(copy->x, 90);
    EXPECT_EQ(copy->angle, -kPi / 2);
    EXPECT_STREQ(copy->model_name, "@fence.zm");
    EXPECT_STREQ(copy->texture_name, "@fence.png");
    EXPECT_STREQ(copy->shape_name, "@fence.shp");
    EXPECT_NE(copy->shape, nullptr);
    EXPECT_EQ(g_editor.statue, 1);
    at(20, 20);
    type('x');
    EXPECT_EQ(g_objects.statues.count, 5);
    at(45, 47);
    type('x');
    EXPECT_EQ(g_objects.statues.count, 4);
    EXPECT_EQ(g_shapes_freed, 1);
    EXPECT_EQ(g_editor.statue, -1);
    EXPECT_STREQ(track_statue(1)->model_name, "@sign.zm");

    // A read-only track refuses every change; picks still select.
    t->read_only = 1;
    click(90, 90);
    EXPECT_EQ(g_editor.statue, 3);
    type('d');
    type('x');
    press(90, 90);
    drag_to(95, 95);
    release();
    EXPECT_EQ(g_objects.statues.count, 4);
    EXPECT_EQ(track_statue(3)->x, 90);
}

TEST_F(Objects, InterpolateSpacesStatuesOfOneKindEvenly) {
    start();
    track_statue_add(20, 0, 20, 0, "@gate.zm", nullptr, nullptr);
    g_race.first_editable_statue = 1;
    const float xz[4][2] = {{10, 10}, {50, 90}, {3, 3}, {40, 70}};
    for (const auto& p : xz) track_statue_add(p[0], 1, p[1], 0.5f, "@cone.zm", "@cone.png", nullptr);
    set_tool(kToolStatues);
    // The starting gate's statue moves nothing.
    g_editor.statue = 0;
    type('i');
    EXPECT_EQ(track_statue(2)->x, 50);
    // A statue of another look after the selection: nothing moves.
    g_editor.statue = 1;
    track_statue(3)->texture_name = track_intern("@cone2.png");
    type('i');
    EXPECT_EQ(status(), "Bad match for interpolate!");
    EXPECT_EQ(track_statue(2)->x, 50);
    track_statue(3)->texture_name = track_intern("@cone.png");
    type('i');
    EXPECT_FLOAT_EQ(track_statue(2)->x, 20);
    EXPECT_FLOAT_EQ(track_statue(2)->z, 30);
    EXPECT_FLOAT_EQ(track_statue(3)->x, 30);
    EXPECT_FLOAT_EQ(track_statue(3)->z, 50);
    EXPECT_EQ(track_statue(3)->y_offset, 1);
    EXPECT_EQ(track_statue(3)->y, 11);
    EXPECT_EQ(track_statue(4)->x, 40);
    EXPECT_EQ(t->modified, 1);
    // Too near the end of the list: nothing to space.
    g_editor.statue = 3;
    track_statue(4)->x = 0;
    type('i');
    EXPECT_EQ(track_statue(4)->x, 0);
}

// Grass (0) and dirt (1), then the grass-to-dirt transitions whose dirt
// corners are the mask's.
constexpr int kMasks[8] = {1, 2, 3, 4, 5, 8, 10, 12};
void grass_and_dirt(TerrainRecord* t, int transitions) {
    t->tiles.count = 2 + transitions;
    t->tiles.types[0].descriptor = 0;
    t->tiles.types[1].descriptor = (1u << 16) | (1u << 8);
    for (int i = 0; i < transitions; i++) t->tiles.types[2 + i].descriptor = (1u << 8) | uint32_t(kMasks[i]);
}
int tile(const TerrainRecord* t, int c, int r) { return t->tile_map[r * (1 << t->k) + c]; }

TEST_F(Objects, PaintingATileRefitsTheCornersOfItsNeighbours) {
    start();
    grass_and_dirt(t, 8);
    g_edit_panel.tile.max = 255;
    g_edit_panel.tile.value = 1;
    g_edit_panel.radius.value = 4;  // 0.5 ft: the one tile whose centre is under the pointer
    at(21, 21);                     // the centre of tile (10, 10)
    edit_tile_paint();
    EXPECT_EQ(tile(t, 10, 10), 1);
    EXPECT_EQ(t->modified, 1);
    struct Neighbour {
        int dc, dr, mask;
    } table[] = {{-1, -1, 1}, {0, -1, 3}, {1, -1, 2}, {-1, 0, 5}, {1, 0, 10}, {-1, 1, 4}, {0, 1, 12}, {1, 1, 8}};
    for (const Neighbour& n : table) {
        int type = tile(t, 10 + n.dc, 10 + n.dr);
        EXPECT_EQ(int(t->tiles.types[type].descriptor & 0xf), n.mask) << n.dc << "," << n.dr;
        int corners[4];
        ASSERT_TRUE(edit_tile_corners(t, type, corners));
        // The corner that touches the painted tile shows dirt.
        int touching = (n.dr > 0 ? 2 : 0) + (n.dc > 0 ? 1 : 0);  // bit of a touching corner
        EXPECT_EQ(corners[3 - touching], 1) << n.dc << "," << n.dr;
    }
    EXPECT_EQ(tile(t, 12, 10), 0);
    EXPECT_EQ(tile(t, 10, 8), 0);

    // Where no tile type fits, the neighbour stays as it was.
    std::memset(t->tile_map, 0, size_t(1) << (2 * t->k));
    grass_and_dirt(t, 7);  // no mask 12
    edit_tile_paint();
    EXPECT_EQ(tile(t, 10, 11), 0);
    EXPECT_EQ(int(t->tiles.types[tile(t, 11, 11)].descriptor & 0xf), 8);

    // A corner that already shows the material keeps its tile: a variant
    // stays the variant.
    t->tiles.count = 11;
    t->tiles.types[10].descriptor = t->tiles.types[1].descriptor;
    t->tile_map[5 * 64 + 5] = 10;
    edit_tilemap_set_corner(t, 5, 5, 1, 15);
    EXPECT_EQ(tile(t, 5, 5), 10);
    // Off the map nothing is stored, and the clamped tile is only read.
    edit_tilemap_set_corner(t, -1, 5, 1, 15);
    EXPECT_EQ(tile(t, 0, 5), 0);

    // Which look-alike: the runtime generator's draw mod their number, so a
    // run's first three draws (41, 18467, 6334) paint 10, 10, then 1.
    at(21, 21);
    crt_srand(1);
    for (int expect : {10, 10, 1}) {
        edit_tile_paint();
        EXPECT_EQ(tile(t, 10, 10), expect);
    }

    // Variants: the painted tile is one of the tile's look-alikes.
    std::memset(t->tile_map, 0, size_t(1) << (2 * t->k));
    g_edit_panel.zoom.value = -1;
    g_edit_panel.radius.value = 128;  // 64 ft
    at(64, 64);
    edit_tile_paint();
    int ones = 0, tens = 0;
    for (int i = 0; i < 64 * 64; i++) {
        ones += t->tile_map[i] == 1;
        tens += t->tile_map[i] == 10;
    }
    EXPECT_GT(ones, 300);
    EXPECT_GT(tens, 300);

    // A read-only track keeps its tile map.
    std::vector<uint8_t> before(t->tile_map, t->tile_map + 64 * 64);
    t->read_only = 1;
    g_edit_panel.tile.value = 0;
    edit_tile_paint();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t->tile_map));
}

struct Decals : Objects {
    // Decals of kinds "a" and "bb", three of "a" side by side.
    void start_with_decals(std::function<float(int, int)> field = nullptr) {
        start(field);
        const char text[] =
            "[50 50] 0 2 1 @a.png\n[51 50] 0 2 1 @a.png\n[52 50] 0 2 1 @a.png\n"
            "[50 60] 0 2 1 @bb.png\n[110 110] 0 2 1 @a.png\n";
        ScanMemory m = scan_memory(text);
        terrain_parse_decals(t, scan_source_memory(&m));
        ASSERT_EQ(t->decals.count, 5);
        set_tool(kToolDecals);
        g_editor.decal = 0;
    }
    const Decal& last() { return *decal(t->decals.count - 1); }
};

TEST_F(Decals, AddedDecalsTakeTheirPlaceAndAngleFromTheOrientation) {
    // The ground rises along +x: uphill is the forward direction of -pi/2.
    start_with_decals([](int x, int) { return 0.5f * float(x); });
    // The selected decal: (50, 50), angle 0 (forward (0, -1)), 2 ft long;
    // Spacing 0.75 puts a chained copy 1.5 ft on.
    struct Case {
        int32_t orientation;
        int chained;
        float px, pz;
        float x, z, angle;
    } cases[] = {
        {kOrientCopy, 0, 53, 50, 53, 50, 0},
        {kOrientCopy, 1, 53, 50, 51.5f, 50, 0},
        {kOrientFlow, 0, 53, 50, 53, 50, -kPi / 2},
        {kOrientFlow, 1, 50, 47, 50, 48.5f, 0},
        {kOrientFlow, 1, 50, 50, 50, 48.5f, 0},  // on its own centre: on along its own way
        {kOrientFlow2, 1, 53, 49.25f, 50.75f, 49.25f, -kPi / 2},
        {kOrientFlow2, 0, 53, 49.25f, 52.25f, 49.25f, -kPi / 2},
        {kOrientUphill, 0, 60, 30, 60, 30, -kPi / 2},
    };
    for (const Case& c : cases) {
        g_editor.decal = 0;
        g_edit_panel.orientation.index = c.orientation;
        at(c.px, c.pz);
        edit_decal_add(c.chained);
        EXPECT_EQ(g_editor.decal, t->decals.count - 1);
        const Decal& d = last();
        EXPECT_NEAR(d.x, c.x, 1e-4) << c.orientation << " " << c.chained;
        EXPECT_NEAR(d.z, c.z, 1e-4) << c.orientation << " " << c.chained;
        EXPECT_NEAR(d.angle, c.angle, 1e-5) << c.orientation << " " << c.chained;
        EXPECT_FLOAT_EQ(d.sine, std::sin(d.angle));
        EXPECT_EQ(d.size1, 2);
        EXPECT_STREQ(d.name, "@a.png");
    }
    // Random angles lie in [-pi, pi]: the runtime generator's largest value
    // gives pi, its smallest -pi.
    g_edit_panel.orientation.index = kOrientRandom;
    const uint32_t a = 214013u;
    uint32_t inverse = a;
    for (int i = 0; i < 5; i++) inverse *= 2u - a * inverse;
    for (const auto& [state, angle] : {std::pair{0x7fff0000u, kPi}, std::pair{0x80000000u, -kPi}}) {
        crt_srand((state - 2531011u) * inverse);
        g_editor.decal = 0;
        edit_decal_add(0);
        EXPECT_FLOAT_EQ(last().angle, angle);
    }
    crt_srand(1);  // the generator as a run starts it: 41 first
    g_editor.decal = 0;
    edit_decal_add(0);
    EXPECT_FLOAT_EQ(last().angle, 41.0f / 32767.0f * 2.0f * kPi - kPi);
    for (int i = 0; i < 200; i++) {
        g_editor.decal = 0;
        edit_decal_add(0);
        ASSERT_GE(last().angle, -kPi);
        ASSERT_LE(last().angle, kPi);
    }
}

TEST_F(Decals, DecalsAreDraggedTurnedAndPainted) {
    start_with_decals();
    g_edit_panel.orientation.index = kOrientCopy;
    press(50, 50.2f);
    EXPECT_EQ(g_editor.decal, 0);
    EXPECT_EQ(g_editor.drag, 1);
    drag_to(40, 30);
    release();
    EXPECT_EQ(decal(0)->x, 40);
    EXPECT_EQ(decal(0)->z, 30);
    // The pages' grid knows it at its new place.
    const DynArray* near = terrain_decal_grid_query(t, 39, 29, 41, 31);
    ASSERT_GE(near->count, 1);
    EXPECT_EQ(vorn_array_items<int32_t>(near)[0], 0);
    // Its handle lies 4 ft forward.
    press(40, 26);
    EXPECT_EQ(g_editor.drag, 2);
    drag_to(44, 30);
    release();
    EXPECT_FLOAT_EQ(decal(0)->angle, -kPi / 2);
    EXPECT_FLOAT_EQ(decal(0)->cosine, std::cos(-kPi / 2));
    // A press on open ground adds there, then painting adds a spacing apart.
    press(80, 80);
    ASSERT_EQ(t->decals.count, 6);
    EXPECT_EQ(g_editor.decal, 5);
    EXPECT_EQ(g_editor.drag, 0);
    drag_to(81.5f, 80);
    EXPECT_EQ(t->decals.count, 6);
    drag_to(81.6f, 80);
    EXPECT_EQ(t->decals.count, 7);
    EXPECT_EQ(g_editor.decal, 6);
    release();
    // A chained copy with d.
    at(90, 80);
    type('d');
    EXPECT_EQ(t->decals.count, 8);
    EXPECT_NEAR(last().x, 83.1f, 1e-4);
}

TEST_F(Decals, DeletesRemoveEveryConsideredDecalAndReselect) {
    start_with_decals();
    // Consecutive decals within the radius all go.
    g_editor.decal = 0;
    at(51, 50);
    type('X');
    ASSERT_EQ(t->decals.count, 1);
    EXPECT_EQ(decal(0)->x, 110);
    EXPECT_EQ(g_editor.decal, 0);
    edit_free();
    terrain_free(t);

    // With "Hide different", only the selected kind; the selection then falls
    // to the last decal of that kind, else the last decal.
    start_with_decals();
    g_edit_panel.hide_different.index = 1;
    g_editor.decal = 3;  // "bb"
    at(51, 50);
    type('X');
    ASSERT_EQ(t->decals.count, 4);
    EXPECT_EQ(g_editor.decal, 3);
    EXPECT_EQ(decal(3)->x, 110);
    g_editor.decal = 1;
    at(51, 50);
    type('x');  // the pick radius: the middle one
    ASSERT_EQ(t->decals.count, 3);
    EXPECT_EQ(g_editor.decal, 2);  // the last "a"
    g_editor.decal = 2;
    at(50, 50);
    type('x');  // a decal below the selection
    EXPECT_EQ(g_editor.decal, 1);
    // No decal selected: nothing is seen, nothing added or removed.
    g_editor.decal = -1;
    click(52, 50);
    type('X');
    EXPECT_EQ(t->decals.count, 2);
    // A track without decal storage: the tool does nothing.
    vorn_array_free(&t->decals);
    g_editor.decal = 0;
    click(52, 50);
    type('X');
    EXPECT_EQ(t->decals.count, 0);
}

}  // namespace
}  // namespace editor_test
