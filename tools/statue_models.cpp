// Statue models (feet; x across, y up, z toward the object's back) with their
// painted textures and collision shapes.
#include "tools/statue_models.h"

#include "tools/mesh.h"
#include "tools/model_set.h"
#include "tools/canvas.h"
#include "tools/shape_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Builds the starting gate and three trackside objects, each as a mesh per level of detail, a
// painted picture and a set of collision spheres. The constants below tie these together: the UV
// regions that a mesh samples are turned back into pixel blocks by the picture painters, and the
// dimensions place mesh parts as well as spheres, so changing one moves both sides.
// statue_models_write gathers everything into the data set. statues_file_text separately turns
// placements into text lines that refer to the same members by name, through kKinds.
constexpr float kPi = 3.14159265358979f;
Vec3f v3(float x, float y, float z) { return Vec3f{x, y, z}; }

// The statues' pictures are laid out in a 4 x 4 grid of cells: a region is a
// block of cells (columns c0..c1, rows r0..r1), sampled a little inside it.
constexpr UvRect cells(int c0, int r0, int c1, int r1) {
    // The inset keeps sampling off the neighbouring cells' colours; it is one pixel on a 64-pixel
    // picture and two on a 128-pixel one. It must stay below an eighth of the picture, half a
    // cell, or a one-cell region would turn inside out.
    constexpr float kInset = 1.0f / 64;
    return UvRect{c0 * 0.25f + kInset, r0 * 0.25f + kInset, (c1 + 1) * 0.25f - kInset, (r1 + 1) * 0.25f - kInset};
}

// ---- Starting gate ---------------------------------------------------------

constexpr float kGateHalfWidth = 1.6f;
constexpr float kGateLength = 2.6f;
constexpr float kGateLift = 2.0f * kPi / 180;  // the open plate rests just off flat
// The face takes the upper three rows of cells, while steel and dark share the bottom row, two
// columns each. gate_picture paints through these same constants, so a region moved here moves in
// the picture too.
constexpr UvRect kGateFace = cells(0, 0, 3, 2), kGateSteel = cells(0, 3, 1, 3), kGateDark = cells(2, 3, 3, 3);

// Unit vector up the plate from the hinge, tilted by kGateLift, so distances along the plate stay
// true lengths.
Vec3f gate_along() { return v3(0, std::sin(kGateLift), std::cos(kGateLift)); }
// A point on the plate, x across and d feet from the hinge. The far edge, d = 2.6, comes out at y
// = 0.04 + 2.6 * sin(2 degrees), about 0.13.
Vec3f gate_point(float x, float d) { return v3(x, 0.04f, 0) + gate_along() * d; }

// ---- Trackside objects -----------------------------------------------------

constexpr UvRect kStraw = cells(0, 0, 3, 2), kTwine = cells(0, 3, 3, 3);
constexpr UvRect kCloth = cells(0, 0, 3, 2), kPole = cells(0, 3, 3, 3);
constexpr UvRect kRoof = cells(0, 0, 3, 1), kValance = cells(0, 2, 3, 2), kLeg = cells(0, 3, 3, 3);

constexpr float kBaleHalfLength = 1.5f, kBaleHalfWidth = 0.75f, kBaleHalfHeight = 0.6f;
constexpr float kBannerHalfWidth = 4.0f, kBannerBottom = 2.0f, kBannerTop = 5.0f, kPoleHeight = 5.6f;
constexpr float kTentHalf = 5.0f, kTentEave = 7.0f, kTentPeak = 9.2f, kValanceDrop = 0.7f;

// Member names and slope behaviour of one kind. The names carry a leading "@" as written in the
// statues file; the picture and shape are stored without it. upright decides which angle range
// statues_file_text writes.
struct KindInfo {
    const char* model;
    const char* texture;
    const char* shape;
    bool upright;
};
// Indexed by StatueKind, so the rows must keep the enum's order.
constexpr KindInfo kKinds[kStatueKinds] = {
    {"@hay_bale.zm", "@hay_bale.png", "@hay_bale.shp", false},
    {"@banner.zm", "@banner.png", "@banner.shp", true},
    {"@tent.zm", "@tent.png", "@tent.shp", true},
};

void hay_bale(int lv, ModelBuild& b) {
    if (lv == 2) {
        // Level 2 is a plain box of the same outer size, with neither bulge nor twine. Its centre
        // is raised by half the height so that the bale rests on y = 0.
        mesh_box(&b[kMatMatte], v3(0, kBaleHalfHeight, 0), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1),
                 v3(kBaleHalfLength, kBaleHalfHeight, kBaleHalfWidth), uv_rect(kStraw));
        return;
    }
    const int sides = level_segments(20, lv, 8);
    std::vector<Station> st;
    // Stations along the bale as fractions of its half length, each paired with the scale of its
    // cross section below: the ends draw in to 0.8 to round the edges, and the middle swells to
    // 1.03.
    const float xs[] = {-1.0f, -0.97f, -0.85f, 0.0f, 0.85f, 0.97f, 1.0f};
    const float shrink[] = {0.8f, 0.95f, 1.0f, 1.03f, 1.0f, 0.95f, 0.8f};
    for (int i = 0; i < 7; i++)
        st.push_back({v3(xs[i] * kBaleHalfLength, kBaleHalfHeight, 0), kBaleHalfWidth * shrink[i],
                      kBaleHalfHeight * shrink[i], 5, 0, {}});
    mesh_sweep(&b[kMatMatte], st, v3(0, 0, 1), sides, uv_rect(kStraw), true, true);
    // Two twine bands 0.06 wide, at x in feet and not in fractions of the length. Their scales of
    // 1.04 and 1.045 exceed the straw's largest, 1.03, so the straw does not swallow them.
    for (float x : {-0.8f, 0.8f})
        mesh_sweep(&b[kMatMatte],
                   {{v3(x - 0.03f, kBaleHalfHeight, 0), kBaleHalfWidth * 1.04f, kBaleHalfHeight * 1.045f, 5, 0, {}},
                    {v3(x + 0.03f, kBaleHalfHeight, 0), kBaleHalfWidth * 1.04f, kBaleHalfHeight * 1.045f, 5, 0, {}}},
                   v3(0, 0, 1), sides, uv_rect(kTwine), false, false);
}

// A two-sided sheet p(s, t) whose front (toward -normal of the grid) reads left to right.
void two_sided(Mesh* m, const std::function<Vec3f(float, float)>& front, const std::function<Vec3f(float, float)>& back,
               int rows, int cols, const UvMap& uv) {
    // The sheets are separate surfaces sharing one UV map, so the callers must run s in opposite
    // directions for the two; otherwise the picture would be mirrored on one side.
    mesh_surface(m, front, rows, cols, false, uv, -1);
    mesh_surface(m, back, rows, cols, false, uv, -1);
}

void banner(int lv, ModelBuild& b) {
    const int cols = level_segments(24, lv, 2), rows = lv == 2 ? 2 : 4;
    const float w = kBannerHalfWidth - 0.05f, h = kBannerTop - kBannerBottom;
    // The bend depends on x and not on s, so both sheets follow the same curve although they run
    // across it in opposite directions. Level 2 is flat, as its few columns could not follow the
    // wave.
    auto wave = [&](float x) { return lv == 2 ? 0.0f : 0.1f * std::sin(x * 1.1f); };
    two_sided(
        &b[kMatCloth],
        [&](float s, float t) {
            // Seen from -z with y up, left is +x, so the front runs from +w to -w. The 0.01
            // offsets here and on the back hold the sheets 0.02 apart, which stops them flickering
            // through each other.
            float x = w - 2 * w * s;
            return v3(x, kBannerTop - h * t, wave(x) - 0.01f);
        },
        [&](float s, float t) {
            float x = -w + 2 * w * s;
            return v3(x, kBannerTop - h * t, wave(x) + 0.01f);
        },
        rows, cols, uv_rect(kCloth));
    for (float sx : {-1.0f, 1.0f})
        mesh_tube(&b[kMatPaint], {v3(sx * kBannerHalfWidth, 0, 0), v3(sx * kBannerHalfWidth, kPoleHeight, 0)}, 0.06f,
                  level_segments(8, lv, 4), uv_rect(kPole));
}

void tent(int lv, ModelBuild& b) {
    const float H = kTentHalf;
    const Vec3f apex = v3(0, kTentPeak, 0);
    // Eave corners in order around the tent, starting on the front, -z, side. Going from one to
    // the next runs left to right as seen from outside, which the roof and valance rely on for
    // their picture's direction.
    const Vec3f corner[4] = {v3(H, kTentEave, -H), v3(-H, kTentEave, -H), v3(-H, kTentEave, H), v3(H, kTentEave, H)};
    const int cols = level_segments(8, lv, 2), rows = level_segments(4, lv, 2);
    for (int side = 0; side < 4; side++) {
        Vec3f a = corner[side], c = corner[(side + 1) % 4];
        // Roof panel, seen from outside and from below.
        mesh_surface(&b[kMatCloth], [&](float s, float t) { return vlerp(vlerp(a, c, s), apex, t * 0.999f); }, rows, cols, false,
                     uv_rect(kRoof), 0);
        // The underside swaps a and c to face the other way, and hangs 0.02 lower so that the two
        // panels never share a plane.
        mesh_surface(&b[kMatCloth], [&](float s, float t) { return vlerp(vlerp(c, a, s), apex, t * 0.999f) - v3(0, 0.02f, 0); },
                     rows, cols, false, uv_rect(kRoof), 1);
        // Valance hanging from the eave, its text readable from outside.
        Vec3f in = vnorm(v3((a.x + c.x) * 0.5f, 0, (a.z + c.z) * 0.5f)) * 0.02f;
        two_sided(
            &b[kMatCloth], [&](float s, float t) { return vlerp(a, c, s) - v3(0, kValanceDrop * t, 0) + in; },
            [&](float s, float t) { return vlerp(c, a, s) - v3(0, kValanceDrop * t, 0) - in; }, 2, 2, uv_rect(kValance));
        // Leg.
        mesh_tube(&b[kMatPaint], {v3(a.x * 0.99f, 0, a.z * 0.99f), v3(a.x * 0.99f, kTentEave, a.z * 0.99f)}, 0.07f,
                  level_segments(8, lv, 4), uv_rect(kLeg));
    }
}

// ---- Textures --------------------------------------------------------------

constexpr Rgba kWhite{236, 236, 232};

// Block letters, 5 x 7, for the banner's text.
const char* const kGlyphs[] = {
    // S
    " ####"
    "#    "
    "#    "
    " ### "
    "    #"
    "    #"
    "#### ",
    // K
    "#   #"
    "#  # "
    "# #  "
    "##   "
    "# #  "
    "#  # "
    "#   #",
    // A
    " ### "
    "#   #"
    "#   #"
    "#####"
    "#   #"
    "#   #"
    "#   #",
    // R
    "#### "
    "#   #"
    "#   #"
    "#### "
    "# #  "
    "#  # "
    "#   #",
    // V
    "#   #"
    "#   #"
    "#   #"
    "#   #"
    " # # "
    " # # "
    "  #  ",
    // O
    " ### "
    "#   #"
    "#   #"
    "#   #"
    "#   #"
    "#   #"
    " ### ",
};
// The position of a letter here is its index in kGlyphs, so a new letter needs its glyph added at
// the same place in both. Each glyph is one string of 35 characters, row after row.
constexpr char kLetters[] = "SKARVO";

// Paints each '#' of a glyph as a square of scale pixels. Letters advance by six columns, five for
// the glyph and one for the gap: six letters at scale 3 cover 6 * 6 * 3 - 3 = 105 pixels.
void text(Canvas* c, int x, int y, int scale, const char* word, Rgba colour) {
    for (int i = 0; word[i]; i++) {
        const char* at = std::strchr(kLetters, word[i]);
        // A character without a glyph is skipped but still takes up its width, since i moves on.
        if (!at) continue;
        const char* g = kGlyphs[at - kLetters];
        for (int gy = 0; gy < 7; gy++)
            for (int gx = 0; gx < 5; gx++)
                if (g[gy * 5 + gx] == '#')
                    fill_rect(*c, {x + (i * 6 + gx) * scale, y + gy * scale, x + (i * 6 + gx + 1) * scale, y + (gy + 1) * scale},
                              colour);
    }
}

// The whole cell block a region lies in (the inset is for sampling only).
PixRect block(const Canvas& c, UvRect r) {
    // Rounding outward undoes the inset of cells(): for column 0, u0 * 4 is 1/16 and floors to 0,
    // while u1 * 4 is 15/16 and rounds up to 1. Plain rounding to pixels would leave an unpainted
    // rim.
    return {int(std::floor(r.u0 * 4)) * c.w / 4, int(std::floor(r.v0 * 4)) * c.h / 4, int(std::ceil(r.u1 * 4)) * c.w / 4,
            int(std::ceil(r.v1 * 4)) * c.h / 4};
}

// The starting gate's picture keeps the ".ppm" name the timing gates ask for.
std::string canvas_ppm(const Canvas& c) {
    char head[32];
    // 32 bytes hold the header even with two ten-digit sizes, which need 29 characters and the
    // terminator, so n is the full length written.
    int n = std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", c.w, c.h);
    std::string s(head, size_t(n));
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            // Raw bytes in red, green, blue order, rows from y = 0 down. Zero bytes are valid
            // here, so the result must be handled by its size and not as a C string.
            Rgba p = c.get(x, y);
            s += char(p.r);
            s += char(p.g);
            s += char(p.b);
        }
    return s;
}

std::string gate_picture() {
    Canvas c(64, 64, 3, {150, 152, 158});
    // Galvanised plate, a white panel with a blue band, hazard stripes along the top edge.
    const PixRect face = block(c, kGateFace);
    // Grain goes on before the panel and stripes, which then cover it and stay even. The steel
    // below is filled first and grained afterwards, because the fill would wipe the grain out.
    add_grain(c, face, 10, 3);
    fill_rect(c, {face.x0 + 8, face.y0 + 16, face.x1 - 8, face.y1 - 6}, kWhite);
    fill_rect(c, {face.x0 + 8, face.y0 + 24, face.x1 - 8, face.y0 + 32}, {30, 70, 170});
    // x + y is constant along a diagonal, so dividing by 4 gives slanted bands four pixels wide:
    // (0, 0) is dark and (4, 0) yellow.
    for (int x = face.x0; x < face.x1; x++)
        for (int y = face.y0; y < face.y0 + 8; y++) c.set(x, y, ((x + y) / 4) % 2 ? Rgba{235, 190, 20} : Rgba{25, 25, 25});
    const PixRect steel = block(c, kGateSteel);
    fill_rect(c, steel, {170, 172, 176});
    add_grain(c, steel, 8, 4);
    fill_rect(c, block(c, kGateDark), {60, 62, 66});
    return canvas_ppm(c);
}

std::string hay_picture() {
    Canvas c(64, 64, 3, {196, 164, 84});
    // Straw: streaks along the bale.
    const PixRect straw = block(c, kStraw);
    for (int y = straw.y0; y < straw.y1; y++)
        for (int x = straw.x0; x < straw.x1; x++) {
            // Dividing x by 6 gives six neighbouring pixels the same hash, hence streaks six long
            // and one high. d runs from -30 to 29, so red stays within 170 to 229; blue gets half
            // the swing.
            int d = int(texel_hash(uint32_t(x / 6), uint32_t(y), 7) % 60) - 30;
            c.set(x, y, {uint8_t(std::clamp(200 + d, 0, 255)), uint8_t(std::clamp(168 + d, 0, 255)), uint8_t(std::clamp(86 + d / 2, 0, 255))});
        }
    const PixRect twine = block(c, kTwine);
    fill_rect(c, twine, {120, 84, 40});
    add_grain(c, twine, 12, 8);
    return canvas_png(c);
}

std::string banner_picture() {
    Canvas c(128, 128, 3, kWhite);
    const PixRect cloth = block(c, kCloth);
    fill_rect(c, {cloth.x0, cloth.y0, cloth.x1, cloth.y0 + 10}, {200, 30, 40});
    fill_rect(c, {cloth.x0, cloth.y1 - 10, cloth.x1, cloth.y1}, {200, 30, 40});
    for (int x = cloth.x0; x < cloth.x1; x += 8)  // checkered border under the top stripe
        for (int k = 0; k < 2; k++)
            fill_rect(c, {x + (k ? 4 : 0), cloth.y0 + 10 + k * 4, x + (k ? 8 : 4), cloth.y0 + 14 + k * 4}, {20, 20, 20});
    text(&c, cloth.x0 + 10, cloth.y0 + 36, 3, "SKARVO", {25, 60, 160});
    fill_rect(c, block(c, kPole), {190, 192, 196});
    return canvas_png(c);
}

std::string tent_picture() {
    Canvas c(64, 64, 3, kWhite);
    // Roof: blue and white panels from the eaves up.
    const PixRect roof = block(c, kRoof);
    // Columns 0 to 7 turn blue, 8 to 15 stay white, and so on across the roof.
    for (int x = roof.x0; x < roof.x1; x++)
        if ((x / 8) % 2 == 0) fill_rect(c, {x, roof.y0, x + 1, roof.y1}, {30, 80, 190});
    const PixRect valance = block(c, kValance);
    fill_rect(c, valance, {30, 80, 190});
    fill_rect(c, {valance.x0, valance.y0 + 6, valance.x1, valance.y0 + 10}, kWhite);
    fill_rect(c, block(c, kLeg), {150, 152, 158});
    return canvas_png(c);
}

// ---- Shapes ----------------------------------------------------------------

std::vector<ShapeSphereSpec> gate_shape() {
    // Nine spheres in three rows, placed through gate_point so that they follow the plate if its
    // lift changes. After the position come radius, friction, stiffness and damping, as in the
    // stock shapes.
    std::vector<ShapeSphereSpec> s;
    for (float d : {0.8f, 1.6f, 2.3f})
        for (float x : {-1.1f, 0.0f, 1.1f}) {
            Vec3f p = gate_point(x, d);
            s.push_back({p.x, p.y, p.z, 0.35f, 0.5f, 2500, 250});
        }
    return s;
}

std::vector<ShapeSphereSpec> kind_shape(StatueKind k) {
    std::vector<ShapeSphereSpec> s;
    switch (k) {
        case kStatueHayBale:
            // Centres 0.9 apart with radius 0.7 overlap, so there is no gap along the bale; they
            // reach x = 1.6, a little past its end at 1.5.
            for (float x : {-0.9f, 0.0f, 0.9f}) s.push_back({x, kBaleHalfHeight, 0, 0.7f, 0.8f, 4000, 400});
            break;
        case kStatueBanner:
            // The poles alone collide, up to y = 2.8; the cloth has no spheres. The tent does the
            // same with its four legs.
            for (float sx : {-1.0f, 1.0f})
                for (float y : {0.5f, 1.5f, 2.5f}) s.push_back({sx * kBannerHalfWidth, y, 0, 0.3f, 0.5f, 10000, 500});
            break;
        case kStatueTent:
            for (float sx : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f})
                    for (float y : {0.5f, 1.5f, 2.5f}) s.push_back({sx * kTentHalf, y, sz * kTentHalf, 0.3f, 0.5f, 10000, 500});
            break;
        default:
            break;
    }
    return s;
}

}  // namespace

ZmModel startgate_model(int level) {
    ModelBuild b;
    // Outline as (across, distance from the hinge) pairs. It starts at 0.12 to leave room for the
    // hinge bar, and its two far corners are cut by 0.1.
    std::vector<std::pair<float, float>> plate = {{-kGateHalfWidth, 0.12f}, {kGateHalfWidth, 0.12f}, {kGateHalfWidth, kGateLength - 0.1f},
                                                  {kGateHalfWidth - 0.1f, kGateLength}, {-kGateHalfWidth + 0.1f, kGateLength},
                                                  {-kGateHalfWidth, kGateLength - 0.1f}};
    // The face toward the riders when the gate stands is the plate's underside.
    mesh_extrude(&b[kMatPaint], plate, gate_point(0, 0), v3(1, 0, 0), gate_along(), 0.06f, uv_rect(kGateFace));
    const int sides = level_segments(10, level, 4);
    mesh_tube(&b[kMatPaint], {v3(-kGateHalfWidth - 0.05f, 0.07f, 0.05f), v3(kGateHalfWidth + 0.05f, 0.07f, 0.05f)}, 0.07f, sides,
              uv_rect(kGateDark));
    // Level 2 drops the steel rim and keeps the plate and hinge bar.
    if (level < 2) {
        for (float sx : {-1.0f, 1.0f})
            mesh_tube(&b[kMatPaint], {gate_point(sx * kGateHalfWidth, 0.1f), gate_point(sx * kGateHalfWidth, kGateLength - 0.05f)},
                      0.045f, sides, uv_rect(kGateSteel));
        mesh_tube(&b[kMatPaint], {gate_point(-kGateHalfWidth, kGateLength), gate_point(kGateHalfWidth, kGateLength)}, 0.05f, sides,
                  uv_rect(kGateSteel));
    }
    return model_from_build(b, v3(0, 0, 0));
}

ZmModel trackside_model(StatueKind kind, int level) {
    ModelBuild b;
    if (kind == kStatueHayBale) hay_bale(level, b);
    if (kind == kStatueBanner) banner(level, b);
    if (kind == kStatueTent) tent(level, b);
    return model_from_build(b, v3(0, 0, 0));
}

std::string statues_file_text(const std::vector<StatuePlace>& places) {
    std::string s;
    for (const StatuePlace& p : places) {
        // p.kind must be one of the real kinds; kStatueKinds itself would read past the table.
        const KindInfo& k = kKinds[p.kind];
        // An angle of -2 pi or less keeps the object upright on a slope; the yaw
        // stays the same by whole turns.
        float angle = std::remainder(p.yaw, 2 * kPi);
        // Two whole turns are needed: the result lies between -5 pi and -3 pi, while a single turn
        // could leave it as high as -pi. A yaw of 1.5 is written as about -11.066.
        if (k.upright) angle -= 4 * kPi;
        char line[512];
        std::snprintf(line, sizeof line, "[%.3f %.3f %.3f] %.6f %s %s %s\n", double(p.x), double(p.y_offset), double(p.z),
                      double(angle), k.model, k.texture, k.shape);
        s += line;
    }
    return s;
}

void statue_models_write(DataSet* set) {
    model_add_levels(set, "@startgate.zm", startgate_model);
    data_add_member(set, "startgate.ppm", gate_picture());
    data_add_member(set, "startgate.shp", shp_encode(gate_shape()));
    // Same order as StatueKind, because the loop uses k for the picture, the names, the model and
    // the shape alike.
    const std::string pictures[kStatueKinds] = {hay_picture(), banner_picture(), tent_picture()};
    for (int k = 0; k < kStatueKinds; k++) {
        const KindInfo& info = kKinds[k];
        model_add_levels(set, info.model, [k](int level) { return trackside_model(StatueKind(k), level); });
        // The + 1 steps over the "@", which the model name above keeps.
        data_add_member(set, info.texture + 1, pictures[k]);
        data_add_member(set, info.shape + 1, shp_encode(kind_shape(StatueKind(k))));
    }
}
