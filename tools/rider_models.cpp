// The rider's models, in the rider model's coordinates (feet; x to the rider's
// right, y up, z backward), standing in the skeleton's T pose: the limbs run
// through the bones' rest pivots, and each vertex follows the bones around it
// with weights that blend over the joints.
#include "tools/rider_models.h"

#include "bike/rider_skeleton.h"
#include "tools/mesh.h"
#include "tools/model_set.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// The limb lengths of the bike rows (the same for every row), stretched out in the T pose.
float forearm_length() { return g_bike_models[0]->forearm; }
float shin_length() { return g_bike_models[0]->shin; }

Vec3f v3(float x, float y, float z) { return Vec3f{x, y, z}; }
Vec3f pivot(RiderBone b) { return g_rider_rest_pose.pivot[b]; }

// The regions of the riding-gear and helmet pictures.
namespace skin {
// Front and back side by side: the torso's seam runs down its right side.
const UvRect kJersey = {rider_skin::kJerseyFront.u0, rider_skin::kJerseyFront.v0, rider_skin::kJerseyBack.u1,
                        rider_skin::kJerseyBack.v1};
const UvRect kSleeve = uv_of(rider_skin::kSleeve);
const UvRect kGlove = uv_of(rider_skin::kGlove);
const UvRect kPants = uv_of(rider_skin::kPants);
const UvRect kBelt = uv_of(rider_skin::kBelt);
const UvRect kBoot = uv_of(rider_skin::kBoot);
const UvRect kSole = {rider_skin::kBoot.u0, rider_skin::kBoot.v1 - 0.02f, rider_skin::kBoot.u1, rider_skin::kBoot.v1};
const UvRect kSkin = uv_of(rider_skin::kSkin);
const UvRect kShell = uv_of(helmet_skin::kShell);
const UvRect kPeak = uv_of(helmet_skin::kPeak);
const UvRect kChin = uv_of(helmet_skin::kChin);
const UvRect kLens = uv_of(helmet_skin::kLens);
const UvRect kStrap = uv_of(helmet_skin::kStrap);
}  // namespace skin

Influence one(RiderBone b) { return influence_one(b); }
Influence blend(RiderBone a, RiderBone b, float t) { return influence_blend(a, b, t); }

// One limb station along an axis.
struct LimbSec {
    float at;   // position along the limb's axis
    float r;    // radius across
    float r2;   // radius the other way
    Influence w;
};

// A limb along x (arms, sign = side) or down y (legs) through sections.
void limb(Mesh* m, const std::vector<LimbSec>& secs, Vec3f origin, Vec3f dir, Vec3f side, int sides, const UvMap& uv,
          float squareness = 2) {
    std::vector<Station> st;
    for (const LimbSec& s : secs) st.push_back({origin + dir * s.at, s.r, s.r2, squareness, 0, s.w});
    mesh_sweep(m, st, side, sides, uv, true, true);
}

void torso(ModelBuild& b, int lv, bool first_person) {
    const int sides = level_segments(20, lv, 8);
    const Influence t = one(kBoneTorso);
    struct Sec {
        float y, rx, rz, z;
    };
    // Pants: seat, hips and belt line.
    // Sections from the top down: the pictures' tops are the collar and the belt
    // line, and the rings run from the right side across the front first.
    const Sec pants[] = {{-0.5f, 0.41f, 0.27f, 0.01f}, {-0.7f, 0.44f, 0.29f, 0.02f}, {-0.86f, 0.45f, 0.3f, 0.04f},
                         {-0.96f, 0.36f, 0.25f, 0.03f}, {-1.04f, 0.2f, 0.16f, 0.03f}};
    std::vector<Station> st;
    for (const Sec& s : pants) st.push_back({v3(0, s.y, s.z), s.rx, s.rz, 2.2f, 0, t});
    mesh_sweep(&b[kMatCloth], st, v3(1, 0, 0), sides, uv_rect(skin::kPants), false, true);
    // Belt.
    if (lv < 2)
        mesh_sweep(&b[kMatMatte], {{v3(0, -0.56f, 0.01f), 0.425f, 0.285f, 2.2f, 0, t}, {v3(0, -0.48f, 0.01f), 0.42f, 0.28f, 2.2f, 0, t}},
                   v3(1, 0, 0), sides, uv_rect(skin::kBelt), false, false);
    if (first_person) return;
    // Jersey: over the belt, out over the chest, in to the neck.
    const Sec jersey[] = {{1.0f, 0.17f, 0.15f, 0.02f},  {0.92f, 0.34f, 0.22f, 0.01f}, {0.78f, 0.5f, 0.3f, 0.0f},
                          {0.5f, 0.49f, 0.33f, -0.02f}, {0.1f, 0.43f, 0.31f, -0.02f}, {-0.3f, 0.41f, 0.28f, 0.0f},
                          {-0.6f, 0.44f, 0.29f, 0.01f}};
    st.clear();
    for (const Sec& s : jersey) st.push_back({v3(0, s.y, s.z), s.rx, s.rz, 2.4f, 0, t});
    mesh_sweep(&b[kMatCloth], st, v3(1, 0, 0), sides, uv_rect(skin::kJersey), true, true);
    // Neck, and the brace round the collar.
    mesh_sweep(&b[kMatCloth], {{v3(0, 0.9f, 0.03f), 0.14f, 0.14f, 2, 0, t}, {v3(0, 1.2f, 0.05f), 0.13f, 0.13f, 2, 0, t}},
               v3(1, 0, 0), level_segments(12, lv, 6), uv_rect(skin::kSkin), false, true);
    // Neck brace round the collar.
    mesh_lathe(&b[kMatPlastic],
               {{0.2f, -0.03f}, {0.33f, -0.02f}, {0.35f, 0.04f}, {0.3f, 0.09f}, {0.2f, 0.1f}, {0.18f, 0.04f}, {0.2f, -0.03f}},
               v3(0, 0.86f, 0.02f), v3(0, 1, 0), v3(1, 0, 0), level_segments(20, lv, 8), uv_rect(skin::kBelt), t);
}

void arm(ModelBuild& b, int lv, float sx, bool first_person) {
    const RiderBone upper = sx < 0 ? kBoneLeftUpperArm : kBoneRightUpperArm;
    const RiderBone fore = sx < 0 ? kBoneLeftForearm : kBoneRightForearm;
    const float shoulder = std::fabs(pivot(upper).x), elbow = std::fabs(pivot(fore).x);
    const Vec3f o = v3(0, pivot(upper).y, pivot(upper).z), dir = v3(sx, 0, 0);
    const int sides = level_segments(14, lv, 6);
    std::vector<LimbSec> sleeve = {
        {shoulder - 0.26f, 0.2f, 0.2f, one(kBoneTorso)},
        {shoulder - 0.1f, 0.19f, 0.19f, blend(kBoneTorso, upper, 0.3f)},
        {shoulder + 0.05f, 0.18f, 0.18f, blend(kBoneTorso, upper, 0.8f)},
        {shoulder + 0.25f, 0.17f, 0.165f, one(upper)},
        {elbow - 0.25f, 0.15f, 0.145f, one(upper)},
        {elbow - 0.08f, 0.145f, 0.14f, blend(upper, fore, 0.2f)},
        {elbow, 0.145f, 0.14f, blend(upper, fore, 0.5f)},
        {elbow + 0.08f, 0.14f, 0.135f, blend(upper, fore, 0.8f)},
        {elbow + 0.25f, 0.13f, 0.125f, one(fore)},
        {elbow + 0.65f, 0.115f, 0.11f, one(fore)},
        {elbow + 0.92f, 0.1f, 0.095f, one(fore)},
    };
    if (first_person) sleeve.erase(sleeve.begin(), sleeve.begin() + 2);
    UvMap sleeve_uv = uv_rect(skin::kSleeve);
    sleeve_uv.swap = true;  // the picture runs from the shoulder (left) to the cuff (right)
    limb(&b[kMatCloth], sleeve, o, dir, v3(0, 0, 1), sides, sleeve_uv);
    // Glove: gauntlet and fist round the grip (which runs through the fist along z).
    const float wrist = elbow + forearm_length() - 0.25f;  // the grip runs through the fist
    const Influence f = one(fore);
    limb(&b[kMatCloth],
         {{wrist - 0.06f, 0.125f, 0.12f, f}, {wrist + 0.04f, 0.12f, 0.115f, f}, {wrist + 0.1f, 0.13f, 0.105f, f},
          {wrist + 0.24f, 0.14f, 0.115f, f}, {wrist + 0.34f, 0.12f, 0.1f, f}, {wrist + 0.38f, 0.07f, 0.065f, f}},
         o, dir, v3(0, 0, 1), level_segments(12, lv, 6), uv_rect(skin::kGlove), 3);
    if (lv < 2)
        mesh_ellipsoid(&b[kMatCloth], o + dir * (wrist + 0.16f) + v3(0, 0.02f, -0.13f), v3(1, 0, 0), v3(0, 1, 0),
                       v3(0, 0, 1), v3(0.08f, 0.05f, 0.05f), level_segments(6, lv, 3), level_segments(10, lv, 5),
                       uv_rect(skin::kGlove), f);
    // Elbow guard under the sleeve's cloth.
    if (lv == 0)
        mesh_ellipsoid(&b[kMatPlastic], o + dir * elbow + v3(0, 0, 0.1f), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1),
                       v3(0.14f, 0.12f, 0.07f), 5, 10, uv_rect(skin::kSleeve), blend(upper, fore, 0.5f));
}

void leg(ModelBuild& b, int lv, float sx) {
    const RiderBone thigh = sx < 0 ? kBoneLeftThigh : kBoneRightThigh;
    const RiderBone shin = sx < 0 ? kBoneLeftShin : kBoneRightShin;
    const float hip = pivot(thigh).y, knee = pivot(shin).y;
    const Vec3f o = v3(pivot(thigh).x, 0, pivot(thigh).z), down = v3(0, -1, 0);
    const int sides = level_segments(14, lv, 6);
    limb(&b[kMatCloth],
         {{-(hip + 0.18f), 0.24f, 0.24f, one(kBoneTorso)},
          {-(hip + 0.06f), 0.23f, 0.23f, blend(kBoneTorso, thigh, 0.3f)},
          {-(hip - 0.1f), 0.22f, 0.22f, blend(kBoneTorso, thigh, 0.8f)},
          {-(hip - 0.32f), 0.21f, 0.21f, one(thigh)},
          {-(knee + 0.5f), 0.18f, 0.185f, one(thigh)},
          {-(knee + 0.15f), 0.165f, 0.17f, blend(thigh, shin, 0.15f)},
          {-knee, 0.165f, 0.17f, blend(thigh, shin, 0.5f)},
          {-(knee - 0.15f), 0.16f, 0.165f, blend(thigh, shin, 0.85f)},
          {-(knee - 0.4f), 0.15f, 0.155f, one(shin)},
          {-(knee - 0.85f), 0.14f, 0.145f, one(shin)}},
         o, down, v3(1, 0, 0), sides, uv_rect(skin::kPants));
    // Knee guard.
    mesh_ellipsoid(&b[kMatPlastic], o + v3(0, knee + 0.02f, -0.13f), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1),
                   v3(0.145f, 0.21f, 0.075f), level_segments(8, lv, 4), level_segments(12, lv, 6),
                   uv_rect(skin::kBoot), blend(thigh, shin, 0.6f));
    // Boot: shaft from below the knee, the foot forward (-z), a flat sole.
    const Influence s = one(shin);
    const float foot = knee - shin_length();  // the shin bone's end: the foot on the peg
    limb(&b[kMatPlastic],
         {{-(knee - 0.72f), 0.2f, 0.2f, s}, {-(knee - 0.95f), 0.185f, 0.19f, s}, {-(foot + 0.3f), 0.15f, 0.16f, s},
          {-(foot + 0.16f), 0.14f, 0.15f, s}},
         o + v3(0, 0, 0.02f), down, v3(1, 0, 0), sides, uv_rect(skin::kBoot), 2.4f);
    const float fy = foot + 0.13f;
    std::vector<Station> toe = {{v3(o.x, fy, 0.2f), 0.11f, 0.09f, 3, 0, s},   {v3(o.x, fy + 0.01f, 0.06f), 0.13f, 0.11f, 3, 0, s},
                                {v3(o.x, fy - 0.01f, -0.18f), 0.13f, 0.1f, 3, 0, s}, {v3(o.x, fy - 0.03f, -0.36f), 0.105f, 0.07f, 3, 0, s},
                                {v3(o.x, fy - 0.04f, -0.44f), 0.05f, 0.04f, 3, 0, s}};
    mesh_sweep(&b[kMatPlastic], toe, v3(1, 0, 0), sides, uv_rect(skin::kBoot), true, true);
    mesh_box(&b[kMatMatte], v3(o.x, foot + 0.015f, -0.1f), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1), v3(0.125f, 0.025f, 0.33f),
             uv_rect(skin::kSole), s);
    if (lv == 0)
        for (int k = 0; k < 3; k++)
            mesh_box(&b[kMatChrome], v3(o.x + sx * 0.19f, foot + 0.35f + 0.2f * float(k), 0.0f), v3(1, 0, 0), v3(0, 1, 0),
                     v3(0, 0, 1), v3(0.02f, 0.03f, 0.07f), uv_rect(skin::kBelt), s);
}

}  // namespace

ZmModel rider_body_model(int level, bool first_person) {
    ModelBuild b;
    torso(b, level, first_person);
    for (float sx : {-1.0f, 1.0f}) {
        arm(b, level, sx, first_person);
        leg(b, level, sx);
    }
    return model_from_build(b, v3(0, 0, 0), kRiderBones, "rider");
}

ZmModel rider_plate_model(int) {
    ModelBuild b;
    // A plate on the jersey's back, bent to follow it; the number faces backward.
    std::vector<std::pair<float, float>> plate = {{-0.26f, -0.02f}, {0.26f, -0.02f}, {0.26f, 0.56f}, {-0.26f, 0.56f}};
    Mesh m;
    mesh_extrude(&m, plate, v3(0, 0, 0.335f), v3(1, 0, 0), v3(0, 1, 0), 0.012f, uv_rect(kPlateFace),
                 influence_one(kBoneTorso), &kPlateEdge);
    for (MeshVertex& v : m.verts) v.p.z -= 0.06f * (v.p.x / 0.26f) * (v.p.x / 0.26f);
    mesh_recompute_normals(&m, 0);
    b[kMatPlastic] = m;
    return model_from_build(b, v3(0, 0, 0), kRiderBones, "rider");
}

ZmModel helmet_model(int level) {
    ModelBuild b;
    const int around = level_segments(28, level, 10), rings = level_segments(12, level, 5);
    const Vec3f c = v3(0, 0.07f, 0.03f);
    const float rx = 0.37f, ry = 0.4f, rz = 0.44f;
    // Shell: from the rim below the ears up to the crown.
    size_t first = b[kMatPlastic].verts.size();
    mesh_surface(
        &b[kMatPlastic],
        [&](float s, float t) {
            float th = 2 * kPi * s, ph = -0.85f + t * (kPi / 2 + 0.85f);
            return c + v3(rx * std::cos(ph) * std::sin(th), ry * std::sin(ph), rz * std::cos(ph) * std::cos(th));
        },
        rings, around, true, uv_rect(skin::kShell), 0);
    mesh_flip_v(&b[kMatPlastic], first, skin::kShell);
    // Lining closing the neck opening.
    mesh_lathe(&b[kMatMatte], {{0, 0}, {0.25f, 0}, {0.29f, 0.01f}}, c + v3(0, -0.3f, 0), v3(0, -1, 0), v3(1, 0, 0), around,
               uv_rect(skin::kStrap));
    // Chin guard round the front below the goggles, out to a point.
    std::vector<Station> chin;
    const int chin_n = level_segments(8, level, 4);
    for (int k = 0; k <= chin_n; k++) {
        float a = -1.35f + 2.7f * float(k) / float(chin_n);  // from the left cheek round to the right
        float reach = 1.0f + 0.35f * std::cos(a) * std::cos(a);
        Vec3f p = c + v3(0.34f * std::sin(a), -0.22f - 0.08f * std::cos(a), -0.38f * std::cos(a) * reach);
        chin.push_back({p, 0.13f, 0.06f, 2.6f, 0, {}});
    }
    mesh_sweep(&b[kMatPlastic], chin, v3(0, 1, 0), level_segments(10, level, 5), uv_rect(skin::kChin), true, true);
    if (level < 2)
        mesh_box(&b[kMatMatte], c + v3(0, -0.3f, -0.58f), v3(1, 0, 0), vnorm(v3(0, 1, -0.3f)),
                 vec_cross(v3(1, 0, 0), vnorm(v3(0, 1, -0.3f))), v3(0.07f, 0.05f, 0.03f), uv_rect(skin::kChin));
    // Peak over the eyes, reaching forward and up.
    std::vector<Station> peak = {{c + v3(0, 0.3f, -0.2f), 0.26f, 0.02f, 2, 0.04f, {}},
                                 {c + v3(0, 0.33f, -0.45f), 0.3f, 0.02f, 2, 0.07f, {}},
                                 {c + v3(0, 0.4f, -0.72f), 0.27f, 0.016f, 2, 0.07f, {}}};
    mesh_sweep(&b[kMatPlastic], peak, v3(1, 0, 0), level_segments(12, level, 6), uv_rect(skin::kPeak), true, true);
    // Goggles: frame, lens and the strap round the back of the shell.
    std::vector<Station> frame, lens, strap;
    const int g_n = level_segments(10, level, 4);
    for (int k = 0; k <= g_n; k++) {
        float a = -1.1f + 2.2f * float(k) / float(g_n);
        Vec3f dir = v3(std::sin(a), 0, -std::cos(a));
        frame.push_back({c + v3(dir.x * 0.37f, -0.03f, dir.z * 0.455f), 0.085f, 0.03f, 3, 0, {}});
        lens.push_back({c + v3(dir.x * 0.385f, -0.03f, dir.z * 0.475f), 0.065f, 0.012f, 3, 0, {}});
    }
    for (int k = 0; k <= g_n * 2; k++) {
        float a = 1.1f + (2 * kPi - 2.2f) * float(k) / float(g_n * 2);
        strap.push_back({c + v3(std::sin(a) * 0.376f, -0.03f, -std::cos(a) * 0.447f), 0.045f, 0.008f, 2, 0, {}});
    }
    mesh_sweep(&b[kMatMatte], frame, v3(0, 1, 0), level_segments(8, level, 4), uv_rect(skin::kStrap), true, true);
    mesh_sweep(&b[kMatChrome], lens, v3(0, 1, 0), level_segments(8, level, 4), uv_rect(skin::kLens), true, true);
    if (level < 2)
        mesh_sweep(&b[kMatCloth], strap, v3(0, 1, 0), 4, uv_rect(skin::kStrap), false, false);
    return model_from_build(b, v3(0, 0, 0));
}

void rider_models_write(DataSet* set) {
    const BikeInfo& row = *g_bike_models[0];
    model_add_levels(set, row.assets[kAssetRiderModel], [](int level) { return rider_body_model(level, false); });
    model_add_levels(set, row.assets[kAssetRiderFirstPersonModel], [](int level) { return rider_body_model(level, true); });
    model_add_levels(set, row.assets[kAssetRiderPlateModel], rider_plate_model);
    model_add_levels(set, row.assets[kAssetHelmetModel], helmet_model);
}
