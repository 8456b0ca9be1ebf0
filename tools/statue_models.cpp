// Statue models (feet; x across, y up, z toward the object's back) with their
// painted textures and collision shapes.
#include "tools/statue_models.h"

#include "tools/mesh.h"
#include "tools/model_set.h"
#include "tools/paint.h"
#include "tools/shape_writer.h"
#include "tools/skin_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr float kPi = 3.14159265358979f;
Vec3f v3(float x, float y, float z) { return Vec3f{x, y, z}; }

// ---- Starting gate ---------------------------------------------------------

constexpr float kGateHalfWidth = 1.6f;
constexpr float kGateLength = 2.6f;
constexpr float kGateLift = 2.0f * kPi / 180;  // the open plate rests just off flat
constexpr UvRect kGateFace = skin_cells(0, 0, 3, 2), kGateSteel = skin_cells(0, 3, 1, 3), kGateDark = skin_cells(2, 3, 3, 3);

Vec3f gate_along() { return v3(0, std::sin(kGateLift), std::cos(kGateLift)); }
Vec3f gate_point(float x, float d) { return v3(x, 0.04f, 0) + gate_along() * d; }

// ---- Trackside objects -----------------------------------------------------

constexpr UvRect kStraw = skin_cells(0, 0, 3, 2), kTwine = skin_cells(0, 3, 3, 3);
constexpr UvRect kCloth = skin_cells(0, 0, 3, 2), kPole = skin_cells(0, 3, 3, 3);
constexpr UvRect kRoof = skin_cells(0, 0, 3, 1), kValance = skin_cells(0, 2, 3, 2), kLeg = skin_cells(0, 3, 3, 3);

constexpr float kBaleHalfLength = 1.5f, kBaleHalfWidth = 0.75f, kBaleHalfHeight = 0.6f;
constexpr float kBannerHalfWidth = 4.0f, kBannerBottom = 2.0f, kBannerTop = 5.0f, kPoleHeight = 5.6f;
constexpr float kTentHalf = 5.0f, kTentEave = 7.0f, kTentPeak = 9.2f, kValanceDrop = 0.7f;

struct KindInfo {
    const char* model;
    const char* texture;
    const char* shape;
    bool upright;
};
constexpr KindInfo kKinds[kStatueKinds] = {
    {"@hay_bale.zm", "@hay_bale.png", "@hay_bale.shp", false},
    {"@banner.zm", "@banner.png", "@banner.shp", true},
    {"@tent.zm", "@tent.png", "@tent.shp", true},
};

void hay_bale(int lv, ModelBuild& b) {
    if (lv == 2) {
        mesh_box(&b[kMatMatte], v3(0, kBaleHalfHeight, 0), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1),
                 v3(kBaleHalfLength, kBaleHalfHeight, kBaleHalfWidth), uv_rect(kStraw));
        return;
    }
    const int sides = level_segments(20, lv, 8);
    std::vector<Station> st;
    const float xs[] = {-1.0f, -0.97f, -0.85f, 0.0f, 0.85f, 0.97f, 1.0f};
    const float shrink[] = {0.8f, 0.95f, 1.0f, 1.03f, 1.0f, 0.95f, 0.8f};
    for (int i = 0; i < 7; i++)
        st.push_back({v3(xs[i] * kBaleHalfLength, kBaleHalfHeight, 0), kBaleHalfWidth * shrink[i],
                      kBaleHalfHeight * shrink[i], 5, 0, {}});
    mesh_sweep(&b[kMatMatte], st, v3(0, 0, 1), sides, uv_rect(kStraw), true, true);
    for (float x : {-0.8f, 0.8f})
        mesh_sweep(&b[kMatMatte],
                   {{v3(x - 0.03f, kBaleHalfHeight, 0), kBaleHalfWidth * 1.04f, kBaleHalfHeight * 1.045f, 5, 0, {}},
                    {v3(x + 0.03f, kBaleHalfHeight, 0), kBaleHalfWidth * 1.04f, kBaleHalfHeight * 1.045f, 5, 0, {}}},
                   v3(0, 0, 1), sides, uv_rect(kTwine), false, false);
}

// A two-sided sheet p(s, t) whose front (toward -normal of the grid) reads left to right.
void two_sided(Mesh* m, const std::function<Vec3f(float, float)>& front, const std::function<Vec3f(float, float)>& back,
               int rows, int cols, const UvMap& uv) {
    mesh_surface(m, front, rows, cols, false, uv, -1);
    mesh_surface(m, back, rows, cols, false, uv, -1);
}

void banner(int lv, ModelBuild& b) {
    const int cols = level_segments(24, lv, 2), rows = lv == 2 ? 2 : 4;
    const float w = kBannerHalfWidth - 0.05f, h = kBannerTop - kBannerBottom;
    auto wave = [&](float x) { return lv == 2 ? 0.0f : 0.1f * std::sin(x * 1.1f); };
    two_sided(
        &b[kMatCloth],
        [&](float s, float t) {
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
    const Vec3f corner[4] = {v3(H, kTentEave, -H), v3(-H, kTentEave, -H), v3(-H, kTentEave, H), v3(H, kTentEave, H)};
    const int cols = level_segments(8, lv, 2), rows = level_segments(4, lv, 2);
    for (int side = 0; side < 4; side++) {
        Vec3f a = corner[side], c = corner[(side + 1) % 4];
        // Roof panel, seen from outside and from below.
        mesh_surface(&b[kMatCloth], [&](float s, float t) { return vlerp(vlerp(a, c, s), apex, t * 0.999f); }, rows, cols, false,
                     uv_rect(kRoof), 0);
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

constexpr Rgb8 kWhite{236, 236, 232};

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

void text(Canvas* c, int x, int y, int scale, const char* word, Rgb8 colour) {
    const char* letters = "SKARVO";
    for (int i = 0; word[i]; i++) {
        const char* at = std::strchr(letters, word[i]);
        if (!at) continue;
        const char* g = kGlyphs[at - letters];
        for (int gy = 0; gy < 7; gy++)
            for (int gx = 0; gx < 5; gx++)
                if (g[gy * 5 + gx] == '#') c->rect(x + (i * 6 + gx) * scale, y + gy * scale, x + (i * 6 + gx + 1) * scale, y + (gy + 1) * scale, colour);
    }
}

void cell_rect(const Canvas& c, UvRect r, int* x0, int* y0, int* x1, int* y1) {
    // The whole cell block the region lies in (the inset is for sampling only).
    *x0 = int(std::floor(r.u0 * 4)) * c.w / 4;
    *y0 = int(std::floor(r.v0 * 4)) * c.h / 4;
    *x1 = int(std::ceil(r.u1 * 4)) * c.w / 4;
    *y1 = int(std::ceil(r.v1 * 4)) * c.h / 4;
}

std::string gate_picture() {
    Canvas c(64, 64, {150, 152, 158});
    int x0, y0, x1, y1;
    cell_rect(c, kGateFace, &x0, &y0, &x1, &y1);
    // Galvanised plate, a white panel with a blue band, hazard stripes at the top edge.
    c.grain(x0, y0, x1, y1, 10, 3);
    c.rect(x0 + 8, y0 + 16, x1 - 8, y1 - 6, kWhite);
    c.rect(x0 + 8, y0 + 24, x1 - 8, y0 + 32, {30, 70, 170});
    for (int x = x0; x < x1; x++)
        for (int y = y0; y < y0 + 8; y++) c.set(x, y, ((x + y) / 4) % 2 ? Rgb8{235, 190, 20} : Rgb8{25, 25, 25});
    cell_rect(c, kGateSteel, &x0, &y0, &x1, &y1);
    c.rect(x0, y0, x1, y1, {170, 172, 176});
    c.grain(x0, y0, x1, y1, 8, 4);
    cell_rect(c, kGateDark, &x0, &y0, &x1, &y1);
    c.rect(x0, y0, x1, y1, {60, 62, 66});
    return c.ppm();
}

std::string hay_picture() {
    Canvas c(64, 64, {196, 164, 84});
    int x0, y0, x1, y1;
    cell_rect(c, kStraw, &x0, &y0, &x1, &y1);
    // Straw: streaks along the bale.
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t h = paint_hash(uint32_t(x / 6), uint32_t(y), 7);
            int d = int(h % 60) - 30;
            c.set(x, y, {uint8_t(std::clamp(200 + d, 0, 255)), uint8_t(std::clamp(168 + d, 0, 255)), uint8_t(std::clamp(86 + d / 2, 0, 255))});
        }
    cell_rect(c, kTwine, &x0, &y0, &x1, &y1);
    c.rect(x0, y0, x1, y1, {120, 84, 40});
    c.grain(x0, y0, x1, y1, 12, 8);
    return c.png();
}

std::string banner_picture() {
    Canvas c(128, 128, kWhite);
    int x0, y0, x1, y1;
    cell_rect(c, kCloth, &x0, &y0, &x1, &y1);
    c.rect(x0, y0, x1, y0 + 10, {200, 30, 40});
    c.rect(x0, y1 - 10, x1, y1, {200, 30, 40});
    for (int x = x0; x < x1; x += 8)  // checkered border under the top stripe
        for (int k = 0; k < 2; k++) c.rect(x + (k ? 4 : 0), y0 + 10 + k * 4, x + (k ? 8 : 4), y0 + 14 + k * 4, {20, 20, 20});
    text(&c, x0 + 10, y0 + 36, 3, "SKARVO", {25, 60, 160});
    cell_rect(c, kPole, &x0, &y0, &x1, &y1);
    c.rect(x0, y0, x1, y1, {190, 192, 196});
    return c.png();
}

std::string tent_picture() {
    Canvas c(64, 64, kWhite);
    int x0, y0, x1, y1;
    cell_rect(c, kRoof, &x0, &y0, &x1, &y1);
    // Roof: blue and white panels from the eaves up.
    for (int x = x0; x < x1; x++)
        if ((x / 8) % 2 == 0) c.rect(x, y0, x + 1, y1, {30, 80, 190});
    cell_rect(c, kValance, &x0, &y0, &x1, &y1);
    c.rect(x0, y0, x1, y1, {30, 80, 190});
    c.rect(x0, y0 + 6, x1, y0 + 10, kWhite);
    cell_rect(c, kLeg, &x0, &y0, &x1, &y1);
    c.rect(x0, y0, x1, y1, {150, 152, 158});
    return c.png();
}

// ---- Shapes ----------------------------------------------------------------

std::vector<ShapeSphereSpec> gate_shape() {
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
            for (float x : {-0.9f, 0.0f, 0.9f}) s.push_back({x, kBaleHalfHeight, 0, 0.7f, 0.8f, 4000, 400});
            break;
        case kStatueBanner:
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
    std::vector<std::pair<float, float>> plate = {{-kGateHalfWidth, 0.12f}, {kGateHalfWidth, 0.12f}, {kGateHalfWidth, kGateLength - 0.1f},
                                                  {kGateHalfWidth - 0.1f, kGateLength}, {-kGateHalfWidth + 0.1f, kGateLength},
                                                  {-kGateHalfWidth, kGateLength - 0.1f}};
    // The face toward the riders when the gate stands is the plate's underside.
    mesh_extrude(&b[kMatPaint], plate, gate_point(0, 0), v3(1, 0, 0), gate_along(), 0.06f, uv_rect(kGateFace));
    const int sides = level_segments(10, level, 4);
    mesh_tube(&b[kMatPaint], {v3(-kGateHalfWidth - 0.05f, 0.07f, 0.05f), v3(kGateHalfWidth + 0.05f, 0.07f, 0.05f)}, 0.07f, sides,
              uv_rect(kGateDark));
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
        const KindInfo& k = kKinds[p.kind];
        // An angle of -2 pi or less keeps the object upright on a slope; the yaw
        // stays the same by whole turns.
        float angle = std::remainder(p.yaw, 2 * kPi);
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
    const std::string pictures[kStatueKinds] = {hay_picture(), banner_picture(), tent_picture()};
    for (int k = 0; k < kStatueKinds; k++) {
        const KindInfo& info = kKinds[k];
        model_add_levels(set, info.model, [k](int level) { return trackside_model(StatueKind(k), level); });
        data_add_member(set, info.texture + 1, pictures[k]);
        data_add_member(set, info.shape + 1, shp_encode(kind_shape(StatueKind(k))));
    }
}
