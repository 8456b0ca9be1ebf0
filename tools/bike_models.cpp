// The bikes' models. Everything is laid out in the bike's rest coordinates
// (feet; x to the right, y up, z backward, the bike facing -z) from the row's
// anchors: the wheel axles, the steering head and its axis, the swingarm
// pivot, the grips and the foot pegs; then each model is moved into its body.
#include "tools/bike_models.h"

#include "tools/mesh.h"
#include "tools/model_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
using Outline = std::vector<std::pair<float, float>>;

// The regions of the bike and wheel pictures each surface takes.
namespace skin {
const UvRect kPlastic = uv_of(bike_skin::kFender);  // fenders, tank, fork guards: the bike's colour
const UvRect kShroud = uv_of(bike_skin::kShroud);
const UvRect kSeat = uv_of(bike_skin::kSeat);
const UvRect kFrame = uv_of(bike_skin::kFrame);
const UvRect kSwingarm = uv_of(bike_skin::kSwingarm);
const UvRect kFins = left_half(bike_skin::kEngine);        // painted with the cylinder's fins
const UvRect kForkLeg = left_half(bike_skin::kFork);       // the fork's colour: legs, clamps, shock
const UvRect kForkChrome = right_half(bike_skin::kFork);
const UvRect kHeadPipe = left_half(bike_skin::kExhaust);
const UvRect kSilencer = right_half(bike_skin::kExhaust);
const UvRect kBlack = uv_of(bike_skin::kBlackPlastic);     // grips, bar, chain, air box, radiators
const UvRect kTread = uv_of(wheel_skin::kTread);
const UvRect kSidewall = uv_of(wheel_skin::kSidewall);
const UvRect kRim = uv_of(wheel_skin::kRim);
const UvRect kHub = uv_of(wheel_skin::kHub);
const UvRect kSpokes = uv_of(wheel_skin::kSpokes);
const UvRect kDisc = uv_of(wheel_skin::kDisc);
// The engine picture's round cover, in the middle of its right half: a square
// around it, which a cover's face takes from the side; and the plain casting
// between the fins and the cover, for the rest of the engine.
UvRect cover_square() {
    const SkinRect e = bike_skin::kEngine;
    const float cu = e.u0 + (e.u1 - e.u0) * 0.75f, cv = (e.v0 + e.v1) / 2, half = (e.v1 - e.v0) / 2;
    return {cu - half, cv - half, cu + half, cv + half};
}
UvRect casting() {
    const SkinRect e = bike_skin::kEngine;
    const float m = (e.v1 - e.v0) * 0.05f;
    return {(e.u0 + e.u1) / 2 + m, e.v0 + m, cover_square().u0 - m, e.v1 - m};
}
const UvRect kEngine = casting();
}  // namespace skin

enum Brand { kHonda, kKawasaki, kSuzuki, kYamaha, kKtm };

// The row's anchors and the directions derived from them.
struct Geo {
    Vec3f front, rear;          // axles
    float front_outer, rear_outer;
    Vec3f frame, head, fork_lower, pivot, arm;
    Vec3f axis;                 // up the steering axis
    Vec3f fwd;                  // perpendicular to it, forward and up
    float leg_x;                // half the fork leg spacing
    float head_s;               // the steering head's place along the fork legs
    Vec3f grip[2], peg[2];      // left, right
    bool two_stroke;
    Brand brand;

    // A point on a fork leg (side -1 left, +1 right, 0 between) at s feet above the axle.
    Vec3f leg(float s, float side = 0) const { return front + axis * s + Vec3f{side * leg_x, 0, 0}; }
};

Brand brand_of(const char* base) {
    if (std::strstr(base, "kx")) return kKawasaki;
    if (std::strstr(base, "rm")) return kSuzuki;
    if (std::strstr(base, "yz")) return kYamaha;
    if (std::strstr(base, "sx")) return kKtm;
    return kHonda;
}

Geo geo_of(const BikeInfo& row) {
    Geo g;
    g.front = row.front.position;
    g.rear = row.rear.position;
    g.front_outer = row.front.ring_radius + row.front.tube_radius;
    g.rear_outer = row.rear.ring_radius + row.rear.tube_radius;
    g.frame = row.frame_position;
    g.head = row.fork_upper_position;
    g.fork_lower = row.fork_lower_position;
    g.pivot = row.swingarm_pivot;
    g.arm = row.swingarm_position;
    g.axis = vnorm(g.head - g.fork_lower);
    g.fwd = vnorm(Vec3f{0, g.axis.z, -g.axis.y});
    g.leg_x = row.fork_leg_spacing / 2;
    g.head_s = vec_dot(g.head - g.front, g.axis);
    for (int i = 0; i < 2; i++) {
        g.grip[i] = g.head + row.grips[i];
        g.peg[i] = g.frame + row.pegs[i];
    }
    const char* c = row.bike_class;
    g.two_stroke = std::strcmp(c, "250") == 0 || std::strcmp(c, "125") == 0 || std::strcmp(c, "50") == 0;
    g.brand = brand_of(row.assets[kAssetFrameModel]);
    return g;
}

Vec3f v3(float x, float y, float z) { return Vec3f{x, y, z}; }

// A sweep of round or shaped sections through points, one radius pair each.
struct Sec {
    Vec3f c;
    float rx, ry;
};
void sweep(Mesh* m, const std::vector<Sec>& secs, Vec3f side, int sides, const UvMap& uv, float square = 2,
           float arch = 0, bool caps = true) {
    std::vector<Station> st;
    for (const Sec& s : secs) st.push_back({s.c, s.rx, s.ry, square, arch, {}});
    mesh_sweep(m, st, side, sides, uv, caps, caps);
}

// The same through a smoothed curve: radii are interpolated between the given sections.
void smooth_sweep(Mesh* m, const std::vector<Sec>& secs, int per_span, Vec3f side, int sides, const UvMap& uv,
                  float square = 2, float arch = 0, bool caps = true) {
    std::vector<Vec3f> ctrl;
    for (const Sec& s : secs) ctrl.push_back(s.c);
    std::vector<Vec3f> pts = spline(ctrl, per_span);
    std::vector<Sec> out;
    for (size_t i = 0; i < pts.size(); i++) {
        float f = float(i) / float(per_span);
        size_t k = std::min(size_t(f), secs.size() - 1);
        size_t k1 = std::min(k + 1, secs.size() - 1);
        float t = f - float(k);
        out.push_back({pts[i], secs[k].rx + (secs[k1].rx - secs[k].rx) * t, secs[k].ry + (secs[k1].ry - secs[k].ry) * t});
    }
    sweep(m, out, side, sides, uv, square, arch, caps);
}

void tube(Mesh* m, const std::vector<Vec3f>& ctrl, float r, int per_span, int sides, const UvMap& uv,
          bool caps = true) {
    mesh_tube(m, per_span > 1 ? spline(ctrl, per_span) : ctrl, r, sides, uv, caps);
}

// A short solid of revolution along axis from a to b (radius r), with flat ends.
void cylinder(Mesh* m, Vec3f a, Vec3f b, float r, int sides, const UvMap& uv) {
    Vec3f ax = b - a;
    float len = vec_length(ax);
    ax = vnorm(ax);
    Vec3f ref = std::fabs(ax.y) < 0.9f ? v3(0, 1, 0) : v3(1, 0, 0);
    mesh_lathe_sharp(m, {{0, 0}, {r, 0}, {r, len}, {0, len}}, a, ax, ref, sides, uv);
}

// The box-shaped parts of a build: centre, axes and half sizes.
void box(Mesh* m, Vec3f c, Vec3f half, const UvRect& r, Vec3f ax = {1, 0, 0}, Vec3f ay = {0, 1, 0}) {
    ax = vnorm(ax);
    ay = vnorm(ay - ax * vec_dot(ay, ax));
    mesh_box(m, c, ax, ay, vec_cross(ax, ay), half, uv_rect(r));
}

// ---------------------------------------------------------------------------
// Frame: chassis, engine, tank, seat, plastics, exhaust, pegs, shock.

void frame_chassis(const Geo& g, int lv, ModelBuild& b) {
    const Vec3f H = g.head, P = g.pivot;
    const int per = level_segments(4, lv, 1), sides = level_segments(10, lv, 4);
    const UvMap frame_uv = uv_rect(skin::kFrame);
    // Steering head.
    cylinder(&b[kMatPaint], H - g.axis * 0.24f, H + g.axis * 0.3f, 0.1f, level_segments(14, lv, 6), frame_uv);
    for (float sx : {-1.0f, 1.0f}) {
        // Main spar from the head back and down to the pivot plates: tall, narrow beams.
        smooth_sweep(&b[kMatPaint],
                     {{H + g.axis * 0.22f + v3(sx * 0.08f, 0, 0.04f), 0.04f, 0.13f},
                      {H + v3(sx * 0.24f, -0.1f, 0.5f), 0.045f, 0.15f},
                      {H + v3(sx * 0.31f, -0.38f, 1.2f), 0.05f, 0.14f},
                      {P + v3(sx * 0.3f, 0.55f, -0.35f), 0.05f, 0.12f},
                      {P + v3(sx * 0.3f, 0.2f, -0.03f), 0.05f, 0.1f}},
                     per, v3(1, 0, 0), sides, frame_uv, 3.5f);
        // Pivot plate.
        box(&b[kMatPaint], P + v3(sx * 0.3f, 0.02f, 0.0f), v3(0.04f, 0.34f, 0.15f), skin::kFrame);
        // Subframe rails to the seat's tail, and the struts below them.
        tube(&b[kMatPaint], {H + v3(sx * 0.25f, -0.38f, 1.3f), v3(sx * 0.21f, 2.98f, 5.0f), v3(sx * 0.16f, 3.02f, 5.72f)},
             0.042f, per, level_segments(8, lv, 4), frame_uv);
        tube(&b[kMatPaint], {P + v3(sx * 0.29f, 0.38f, 0.02f), v3(sx * 0.22f, 2.55f, 4.85f), v3(sx * 0.19f, 2.92f, 5.42f)},
             0.038f, per, level_segments(8, lv, 4), frame_uv);
        // Engine cradle rails under the crankcase, back up to the pivot plates.
        tube(&b[kMatPaint],
             {v3(0, 1.45f, 2.86f), v3(sx * 0.15f, 1.02f, 2.97f), v3(sx * 0.16f, 0.8f, 3.3f), v3(sx * 0.16f, 0.82f, 3.9f),
              P + v3(sx * 0.22f, -0.36f, 0.06f), P + v3(sx * 0.29f, -0.22f, 0.02f)},
             0.052f, per, sides, frame_uv);
    }
    // Down tube from the bottom of the head in front of the engine.
    tube(&b[kMatPaint], {H - g.axis * 0.2f + g.fwd * -0.04f, v3(0, 2.05f, 2.68f), v3(0, 1.45f, 2.86f)}, 0.07f, per,
         sides, frame_uv);
    // Pivot bolt through the plates.
    cylinder(&b[kMatChrome], P + v3(-0.38f, 0, 0), P + v3(0.38f, 0, 0), 0.04f, level_segments(10, lv, 5),
             uv_rect(skin::kFrame));
}

void frame_engine(const Geo& g, int lv, ModelBuild& b) {
    const Vec3f P = g.pivot;
    const UvMap eng = uv_rect(skin::kEngine);
    UvMap fins = uv_rect(skin::kFins);
    fins.swap = true;  // the painted fins run round the cylinder
    const int sides = level_segments(16, lv, 6);
    // Crankcase: a rounded block between the cradle rails.
    const float cz0 = P.z - 1.36f, cz1 = P.z - 0.12f, cy = P.y - 0.26f;
    sweep(&b[kMatPaint],
          {{v3(0, cy + 0.04f, cz0), 0.15f, 0.26f},
           {v3(0, cy, cz0 + 0.1f), 0.2f, 0.42f},
           {v3(0, cy, cz0 + 0.3f), 0.21f, 0.47f},
           {v3(0, cy, cz1 - 0.25f), 0.21f, 0.47f},
           {v3(0, cy + 0.02f, cz1 - 0.07f), 0.2f, 0.4f},
           {v3(0, cy + 0.04f, cz1), 0.15f, 0.28f}},
          v3(1, 0, 0), sides, eng, 4);
    // Clutch cover on the right, ignition cover on the left.
    const int round = level_segments(20, lv, 8);
    // Their faces take the picture's round cover, seen from the side.
    auto cover = [&](float r, float x, float y, float z, float dir) {
        const float reach = r / 0.84f;  // the painted lid fills 0.84 of its square
        mesh_lathe_sharp(&b[kMatPaint], {{0, 0}, {r, 0}, {r, 0.05f}, {r - 0.04f, 0.075f}, {0, 0.075f}}, v3(x, y, z),
                         v3(dir, 0, 0), v3(0, 1, 0), round, uv_side(skin::cover_square(), z - reach, z + reach, y - reach, y + reach));
    };
    cover(0.3f, 0.2f, cy - 0.1f, cz0 + 0.78f, 1);
    cover(0.25f, -0.2f, cy - 0.08f, cz0 + 0.32f, -1);
    // Cylinder, leaning a little forward, and its head.
    const Vec3f base = v3(0, cy + 0.45f, cz0 + 0.36f);
    const Vec3f up = vnorm(v3(0, 1, -0.22f));
    const Vec3f across = vnorm(vec_cross(v3(1, 0, 0), up));
    if (g.two_stroke) {
        sweep(&b[kMatPaint], {{base, 0.15f, 0.16f}, {base + up * 0.56f, 0.15f, 0.16f}}, v3(1, 0, 0), sides, fins, 4);
        int fins = lv == 0 ? 6 : (lv == 1 ? 3 : 0);
        for (int i = 0; i < fins; i++) {
            float t = 0.12f + 0.4f * float(i) / float(std::max(fins - 1, 1));
            box(&b[kMatPaint], base + up * t, v3(0.22f, 0.012f, 0.21f), skin::kFins, v3(1, 0, 0), up);
        }
        box(&b[kMatPaint], base + up * 0.62f, v3(0.19f, 0.07f, 0.19f), skin::kFins, v3(1, 0, 0), up);
    } else {
        sweep(&b[kMatPaint], {{base, 0.17f, 0.2f}, {base + up * 0.5f, 0.17f, 0.2f}}, v3(1, 0, 0), sides, fins, 4);
        box(&b[kMatPaint], base + up * 0.6f, v3(0.21f, 0.1f, 0.24f), skin::kFins, v3(1, 0, 0), up);
        // Cam cover.
        sweep(&b[kMatPaint], {{base + up * 0.7f - across * 0.2f, 0.16f, 0.05f}, {base + up * 0.7f + across * 0.18f, 0.16f, 0.05f}},
              v3(1, 0, 0), level_segments(10, lv, 4), eng, 3);
    }
    if (lv < 2) {
        // Throttle body or carburettor behind the cylinder, the boot to the air box.
        cylinder(&b[kMatPaint], base + up * 0.35f + across * 0.2f, base + up * 0.42f + across * 0.42f, 0.085f,
                 level_segments(10, lv, 6), eng);
        tube(&b[kMatMatte], {base + up * 0.42f + across * 0.42f, v3(0, 2.45f, 4.0f), v3(0, 2.6f, 4.35f)}, 0.09f, 1,
             level_segments(10, lv, 6), uv_rect(skin::kBlack));
        // Radiator hoses.
        for (float sx : {-1.0f, 1.0f})
            tube(&b[kMatMatte], {v3(sx * 0.3f, 2.35f, 2.9f), v3(sx * 0.14f, 2.3f, 3.0f), base + up * 0.45f + v3(sx * 0.1f, 0, -0.1f)},
                 0.035f, level_segments(3, lv, 1), level_segments(8, lv, 4), uv_rect(skin::kBlack));
    }
    // Skid plate under the engine, its edges turned up.
    sweep(&b[kMatMatte],
          {{v3(0, cy - 0.3f, cz0 - 0.12f), 0.2f, 0.018f},
           {v3(0, cy - 0.5f, cz0 + 0.08f), 0.23f, 0.018f},
           {v3(0, cy - 0.55f, cz0 + 0.6f), 0.24f, 0.018f},
           {v3(0, cy - 0.53f, cz1 - 0.05f), 0.22f, 0.018f}},
          v3(-1, 0, 0), level_segments(12, lv, 4), uv_rect(skin::kBlack), 2, -0.05f);
}

void frame_exhaust(const Geo& g, int lv, ModelBuild& b) {
    const int per = level_segments(4, lv, 1), sides = level_segments(14, lv, 6);
    const UvMap chrome = uv_rect(skin::kHeadPipe), muffler = uv_rect(skin::kSilencer);
    const Vec3f P = g.pivot;
    const float cz0 = P.z - 1.36f, cy = P.y - 0.26f;
    const Vec3f base = v3(0, cy + 0.45f, cz0 + 0.36f);
    Vec3f silencer0, silencer1;
    if (g.two_stroke) {
        // Expansion chamber: out of the cylinder's front, down, a fat belly
        // along the right side and up to the silencer.
        smooth_sweep(&b[kMatPaint],
                     {{base + v3(0, 0.28f, -0.2f), 0.065f, 0.065f},
                      {v3(0.02f, 1.98f, 2.6f), 0.075f, 0.075f},
                      {v3(0.07f, 1.62f, 2.45f), 0.1f, 0.1f},
                      {v3(0.2f, 1.36f, 2.62f), 0.135f, 0.135f},
                      {v3(0.28f, 1.55f, 3.12f), 0.15f, 0.15f},
                      {v3(0.31f, 1.98f, 3.7f), 0.12f, 0.12f},
                      {v3(0.31f, 2.3f, 4.2f), 0.055f, 0.055f}},
                     per, v3(0, 1, 0), sides, uv_rect(skin::kHeadPipe));
        silencer0 = v3(0.31f, 2.32f, 4.25f);
        silencer1 = v3(0.32f, 2.86f, 5.55f);
    } else {
        // Header from the head's exhaust port, round the front, along the right side.
        tube(&b[kMatChrome],
             {base + v3(0.06f, 0.52f, -0.3f), v3(0.1f, 2.18f, 2.66f), v3(0.2f, 1.95f, 2.6f), v3(0.3f, 1.78f, 2.9f),
              v3(0.33f, 1.88f, 3.45f), v3(0.33f, 2.15f, 3.95f), v3(0.32f, 2.4f, 4.35f)},
             0.058f, per, level_segments(10, lv, 5), chrome);
        silencer0 = v3(0.32f, 2.38f, 4.3f);
        silencer1 = v3(0.33f, 2.95f, 5.7f);
    }
    Vec3f d = silencer1 - silencer0;
    smooth_sweep(&b[kMatPaint],
                 {{silencer0, 0.06f, 0.06f},
                  {silencer0 + d * 0.12f, 0.125f, 0.11f},
                  {silencer0 + d * 0.85f, 0.125f, 0.11f},
                  {silencer1, 0.1f, 0.09f}},
                 per, v3(1, 0, 0), sides, muffler, 2.4f);
    cylinder(&b[kMatChrome], silencer1 - d * 0.02f, silencer1 + vnorm(d) * 0.1f, 0.04f, level_segments(10, lv, 5), chrome);
    if (lv < 2) box(&b[kMatPaint], silencer0 + d * 0.7f + v3(-0.1f, 0.1f, 0), v3(0.06f, 0.03f, 0.05f), skin::kFrame);
}

// Seat, tank, fenders, shrouds, radiators, air box.
void frame_body(const Geo& g, int lv, ModelBuild& b) {
    const Vec3f H = g.head;
    const int sides = level_segments(16, lv, 6), per = level_segments(4, lv, 1);
    // Tank between the spars, mostly under the shrouds.
    smooth_sweep(&b[kMatPlastic],
                 {{v3(0, H.y - 0.12f, H.z + 0.2f), 0.16f, 0.16f},
                  {v3(0, H.y - 0.07f, H.z + 0.45f), 0.24f, 0.2f},
                  {v3(0, H.y - 0.05f, H.z + 0.85f), 0.27f, 0.2f},
                  {v3(0, H.y - 0.05f, H.z + 1.22f), 0.24f, 0.15f},
                  {v3(0, H.y - 0.03f, H.z + 1.4f), 0.15f, 0.08f}},
                 per, v3(1, 0, 0), sides, uv_rect(skin::kPlastic), 2.6f);
    mesh_lathe_sharp(&b[kMatMatte], {{0, 0}, {0.07f, 0}, {0.07f, 0.04f}, {0, 0.05f}}, v3(0, H.y + 0.13f, H.z + 0.6f),
                     v3(0, 1, 0), v3(1, 0, 0), level_segments(12, lv, 5), uv_rect(skin::kBlack));
    // Seat: long, flat, boxy, from the tank to the tail.
    smooth_sweep(&b[kMatMatte],
                 {{v3(0, 3.0f, 3.25f), 0.12f, 0.045f},
                  {v3(0, 3.09f, 3.5f), 0.19f, 0.08f},
                  {v3(0, 3.1f, 4.1f), 0.205f, 0.1f},
                  {v3(0, 3.12f, 4.9f), 0.19f, 0.1f},
                  {v3(0, 3.15f, 5.5f), 0.16f, 0.08f},
                  {v3(0, 3.15f, 5.66f), 0.1f, 0.05f}},
                 per, v3(1, 0, 0), sides, uv_rect(skin::kSeat), 3.5f);
    // Rear fender: a thin sheet rising to a point behind the wheel.
    smooth_sweep(&b[kMatPlastic],
                 {{v3(0, 3.05f, 5.2f), 0.27f, 0.018f},
                  {v3(0, 3.09f, 5.8f), 0.26f, 0.018f},
                  {v3(0, 3.19f, 6.4f), 0.22f, 0.018f},
                  {v3(0, 3.33f, 6.85f), 0.15f, 0.018f},
                  {v3(0, 3.38f, 6.97f), 0.07f, 0.015f}},
                 per, v3(-1, 0, 0), level_segments(14, lv, 6), uv_rect(skin::kPlastic), 2, 0.12f);
    // Air box under the seat.
    box(&b[kMatMatte], v3(0, 2.68f, 4.75f), v3(0.19f, 0.24f, 0.42f), skin::kBlack);
    // Radiators on both sides of the down tube, their faces turned forward a little.
    for (float sx : {-1.0f, 1.0f})
        box(&b[kMatPaint], v3(sx * 0.35f, 2.2f, 2.74f), v3(0.05f, 0.37f, 0.2f), skin::kBlack,
            v3(sx, 0, -0.3f), v3(0, 1, 0));
    // Shrouds: the big side panels over tank and radiators, wider at the bottom.
    Outline shroud = {{2.18f, 3.02f}, {2.2f, 2.6f},  {2.32f, 2.05f}, {2.5f, 1.72f},  {2.78f, 1.78f},  {2.9f, 2.15f},
                      {3.15f, 2.55f}, {3.55f, 2.72f}, {3.6f, 2.95f},  {3.25f, 3.08f}, {2.55f, 3.1f}};
    if (g.brand == kKawasaki || g.brand == kKtm) {
        // A sharper point at the front, cut higher at the back.
        shroud[0] = {2.1f, 3.0f};
        shroud[7] = {3.45f, 2.8f};
    } else if (g.brand == kSuzuki || g.brand == kYamaha) {
        shroud[3] = {2.42f, 1.8f};
    }
    for (auto& p : shroud) p.first += g.head.z - 2.16f, p.second += g.head.y - 2.9f;
    const UvMap decal = uv_side(skin::kShroud, H.z - 0.02f, H.z + 1.48f, H.y - 1.2f, H.y + 0.22f);
    Mesh left;
    mesh_extrude(&left, shroud, v3(0, 0, 0), v3(0, 0, 1), v3(0, 1, 0), 0.035f, decal, {}, &skin::kPlastic);
    for (MeshVertex& v : left.verts) {
        float t = std::clamp((H.y + 0.2f - v.p.y) / 1.38f, 0.0f, 1.0f);
        v.p.x += -(0.3f + 0.13f * t);
    }
    mesh_recompute_normals(&left, 0);
    // The right shroud's decal must read the same way round as the left's.
    Mesh right = left.mirrored_x();
    mesh_flip_u(&right, 0, skin::kShroud);
    b[kMatPlastic].append(left);
    b[kMatPlastic].append(right);
}

void frame_controls(const Geo& g, int lv, ModelBuild& b) {
    const UvMap eng = uv_rect(skin::kEngine);
    for (int i = 0; i < 2; i++) {
        float sx = i == 0 ? -1.0f : 1.0f;
        Vec3f peg = g.peg[i];
        // Foot peg, its teeth in the texture, and its mount.
        box(&b[kMatPaint], v3(sx * 0.5f, peg.y, peg.z), v3(0.2f, 0.03f, 0.075f), skin::kFrame);
        box(&b[kMatPaint], v3(sx * 0.29f, peg.y + 0.06f, peg.z + 0.02f), v3(0.05f, 0.09f, 0.08f), skin::kFrame);
        if (lv == 2) continue;
        // Gear lever on the left, brake pedal on the right, ahead of the pegs.
        std::vector<Vec3f> lever = i == 0 ? std::vector<Vec3f>{v3(-0.26f, peg.y + 0.18f, peg.z - 0.5f), v3(-0.4f, peg.y + 0.12f, peg.z - 0.62f),
                                                               v3(-0.45f, peg.y + 0.16f, peg.z - 0.75f)}
                                          : std::vector<Vec3f>{v3(0.28f, peg.y - 0.08f, peg.z - 0.1f), v3(0.38f, peg.y - 0.04f, peg.z - 0.5f),
                                                               v3(0.43f, peg.y + 0.02f, peg.z - 0.72f)};
        tube(&b[kMatPaint], lever, 0.022f, level_segments(3, lv, 1), level_segments(6, lv, 4), eng);
    }
    // Rear shock, its spring and reservoir, behind the engine.
    const Vec3f top = v3(0, 2.85f, g.pivot.z + 0.13f), bottom = v3(0, 1.55f, g.pivot.z + 0.45f);
    const Vec3f d = bottom - top;
    cylinder(&b[kMatPaint], top, bottom, 0.06f, level_segments(12, lv, 6), uv_rect(skin::kForkLeg));
    if (lv < 2) {
        std::vector<Vec3f> coil;
        const int turns = 7, per_turn = level_segments(12, lv, 6);
        Vec3f ax = vnorm(d), s1 = v3(1, 0, 0), s2 = vnorm(vec_cross(ax, s1));
        for (int k = 0; k <= turns * per_turn; k++) {
            float a = 2 * kPi * float(k) / float(per_turn);
            float t = 0.12f + 0.68f * float(k) / float(turns * per_turn);
            coil.push_back(top + d * t + (s1 * std::cos(a) + s2 * std::sin(a)) * 0.105f);
        }
        mesh_tube(&b[kMatPaint], coil, 0.022f, level_segments(6, lv, 4), uv_rect(skin::kForkLeg));
        cylinder(&b[kMatPaint], top + v3(0.12f, -0.02f, 0.02f), top + v3(0.12f, -0.4f, 0.08f), 0.05f, level_segments(10, lv, 6),
                 uv_rect(skin::kForkLeg));
    }
}

// ---------------------------------------------------------------------------
// Upper fork: clamps, outer legs, handlebar with its controls, front fender.

// A triple clamp's outline in (x, fwd) around the legs and the stem.
Outline clamp_outline(const Geo& g, int lv) {
    Outline o;
    const int n = level_segments(8, lv, 3);
    const float r = 0.14f, stem = vec_dot(g.head - g.front - g.axis * g.head_s, g.fwd);
    for (int k = 0; k <= n; k++) {
        float a = (-100.0f + 200.0f * float(k) / float(n)) * kPi / 180;
        o.push_back({g.leg_x + r * std::cos(a), r * std::sin(a)});
    }
    o.push_back({0, 0.09f});
    for (int k = 0; k <= n; k++) {
        float a = (80.0f + 200.0f * float(k) / float(n)) * kPi / 180;
        o.push_back({-g.leg_x + r * std::cos(a), r * std::sin(a)});
    }
    o.push_back({-0.22f, stem - 0.09f});
    o.push_back({0, stem - 0.17f});
    o.push_back({0.22f, stem - 0.09f});
    return o;
}

// The handlebar's centre line from the left end to the right.
std::vector<Vec3f> bar_line(const Geo& g, Vec3f mount) {
    const Vec3f G = g.grip[1];
    auto side = [&](float sx) {
        return std::vector<Vec3f>{v3(sx * 1.32f, G.y + 0.01f, G.z + 0.01f), v3(sx * 0.88f, G.y - 0.02f, G.z - 0.01f),
                                  v3(sx * 0.62f, G.y - 0.14f, G.z - 0.07f),
                                  v3(sx * 0.42f, mount.y + (G.y - mount.y) * 0.35f, mount.z + (G.z - mount.z) * 0.4f),
                                  v3(sx * 0.15f, mount.y + 0.02f, mount.z + 0.02f)};
    };
    std::vector<Vec3f> l = side(-1), r = side(1), line = l;
    line.push_back(v3(0, mount.y + 0.02f, mount.z + 0.02f));
    line.insert(line.end(), r.rbegin(), r.rend());
    return line;
}

void fork_upper(const Geo& g, int lv, ModelBuild& b) {
    const UvMap ano = uv_rect(skin::kForkLeg), chrome = uv_rect(skin::kForkChrome), bar_uv = uv_rect(skin::kBlack);
    const int sides = level_segments(16, lv, 6), per = level_segments(4, lv, 1);
    const float s_low = g.head_s - 0.2f, s_top = g.head_s + 0.36f;
    for (float sx : {-1.0f, 1.0f}) {
        cylinder(&b[kMatPaint], g.leg(1.25f, sx), g.leg(s_top + 0.1f, sx), 0.092f, sides, ano);
        cylinder(&b[kMatChrome], g.leg(s_top + 0.1f, sx), g.leg(s_top + 0.16f, sx), 0.072f, level_segments(12, lv, 6), chrome);
        if (lv < 2) cylinder(&b[kMatPaint], g.leg(1.22f, sx), g.leg(1.29f, sx), 0.1f, sides, uv_rect(skin::kBlack));
    }
    const Outline clamp = clamp_outline(g, lv);
    mesh_extrude(&b[kMatPaint], clamp, g.leg(s_low), v3(1, 0, 0), g.fwd, 0.13f, uv_rect(skin::kForkLeg));
    mesh_extrude(&b[kMatPaint], clamp, g.leg(s_top), v3(1, 0, 0), g.fwd, 0.1f, uv_rect(skin::kForkLeg));
    // Bar risers and the handlebar with its cross bar and pad.
    const Vec3f mount = g.leg(s_top + 0.4f) + g.fwd * -0.2f;
    for (float sx : {-1.0f, 1.0f})
        box(&b[kMatPaint], g.leg(s_top + 0.21f) + g.fwd * -0.2f + v3(sx * 0.15f, 0, 0), v3(0.05f, 0.17f, 0.055f),
            skin::kForkLeg, v3(1, 0, 0), g.axis);
    const std::vector<Vec3f> bar = spline(bar_line(g, mount), per);
    mesh_tube(&b[kMatPaint], bar, 0.048f, level_segments(10, lv, 5), bar_uv);
    const Vec3f G = g.grip[1];
    const Vec3f cross_l = v3(-0.5f, mount.y + (G.y - mount.y) * 0.55f, mount.z + (G.z - mount.z) * 0.6f);
    const Vec3f cross_r = v3(0.5f, cross_l.y, cross_l.z);
    cylinder(&b[kMatPaint], cross_l, cross_r, 0.028f, level_segments(8, lv, 4), bar_uv);
    sweep(&b[kMatPlastic], {{cross_l * 0.62f + cross_r * 0.38f, 0.065f, 0.065f}, {cross_l * 0.38f + cross_r * 0.62f, 0.065f, 0.065f}},
          v3(0, 1, 0), level_segments(10, lv, 5), uv_rect(skin::kPlastic), 3);
    // Grips, levers and their perches.
    for (int i = 0; i < 2; i++) {
        float sx = i == 0 ? -1.0f : 1.0f;
        Vec3f end = v3(sx * 1.31f, g.grip[i].y + 0.01f, g.grip[i].z + 0.01f);
        Vec3f in = v3(sx * 0.87f, g.grip[i].y - 0.02f, g.grip[i].z - 0.01f);
        cylinder(&b[kMatMatte], in, end, 0.072f, level_segments(10, lv, 5), uv_rect(skin::kBlack));
        if (lv < 2) cylinder(&b[kMatMatte], in - vnorm(end - in) * 0.02f, in + vnorm(end - in) * 0.02f, 0.1f,
                             level_segments(10, lv, 5), uv_rect(skin::kBlack));
        if (lv == 2) continue;
        Vec3f perch = v3(sx * 0.8f, g.grip[i].y - 0.03f, g.grip[i].z - 0.03f);
        box(&b[kMatPaint], perch, v3(0.05f, 0.05f, 0.06f), skin::kEngine);
        tube(&b[kMatChrome], {perch + v3(0, 0, -0.05f), v3(sx * 1.0f, perch.y - 0.02f, perch.z - 0.26f), v3(sx * 1.24f, perch.y - 0.04f, perch.z - 0.3f)},
             0.018f, level_segments(3, lv, 1), level_segments(6, lv, 4), uv_rect(skin::kFrame));
    }
    if (lv < 2) box(&b[kMatPaint], v3(0.7f, G.y + 0.06f, G.z - 0.06f), v3(0.06f, 0.04f, 0.05f), skin::kEngine);
}

// ---------------------------------------------------------------------------
// Lower fork: sliders, fork feet, guards, axle and the front brake caliper.

void fork_lower(const Geo& g, int lv, ModelBuild& b) {
    const int sides = level_segments(14, lv, 6);
    for (float sx : {-1.0f, 1.0f}) {
        cylinder(&b[kMatChrome], g.leg(0.14f, sx), g.leg(1.6f, sx), 0.066f, sides, uv_rect(skin::kForkChrome));
        sweep(&b[kMatPaint], {{g.leg(-0.16f, sx), 0.07f, 0.09f}, {g.leg(0.3f, sx), 0.075f, 0.1f}}, v3(1, 0, 0), sides,
              uv_rect(skin::kEngine), 3);
        // Guard wrapped round the front of the slider.
        sweep(&b[kMatPlastic],
              {{g.leg(0.28f, sx) + g.fwd * 0.08f, 0.085f, 0.016f},
               {g.leg(0.7f, sx) + g.fwd * 0.09f, 0.09f, 0.016f},
               {g.leg(1.12f, sx) + g.fwd * 0.09f, 0.085f, 0.016f}},
              v3(1, 0, 0), level_segments(10, lv, 5), uv_rect(skin::kPlastic), 2, -0.075f);
    }
    cylinder(&b[kMatChrome], g.front + v3(-0.5f, 0, 0), g.front + v3(0.5f, 0, 0), 0.04f, level_segments(10, lv, 5),
             uv_rect(skin::kFrame));
    // Front fender on the sliders, so it keeps its gap over the tyre through the fork's travel:
    // a long shallow blade from behind the legs out to a point in front.
    const float rise[] = {0.32f, 0.36f, 0.37f, 0.35f, 0.3f, 0.27f, 0.3f};
    const float back[] = {0.55f, 0.25f, -0.1f, -0.5f, -0.9f, -1.25f, -1.45f};
    const float width[] = {0.2f, 0.24f, 0.26f, 0.26f, 0.24f, 0.2f, 0.14f};
    std::vector<Sec> fender;
    for (int k = 0; k < 7; k++) fender.push_back({g.front + v3(0, g.front_outer + rise[k], back[k]), width[k], 0.018f});
    smooth_sweep(&b[kMatPlastic], fender, level_segments(4, lv, 1), v3(1, 0, 0), level_segments(14, lv, 6),
                 uv_rect(skin::kPlastic), 2, 0.1f);
    // Its brace over the tyre between the guards.
    tube(&b[kMatPlastic], {g.leg(0.75f, -1) + g.fwd * 0.06f, g.front + v3(-0.2f, g.front_outer + 0.3f, 0.2f),
                           g.front + v3(0.2f, g.front_outer + 0.3f, 0.2f), g.leg(0.75f, 1) + g.fwd * 0.06f},
         0.03f, level_segments(3, lv, 1), level_segments(8, lv, 4), uv_rect(skin::kPlastic));
    // Caliper on the left leg, over the disc's edge behind the axle.
    const Vec3f radial = vnorm(v3(0, 0.45f, 0.89f));
    const Vec3f caliper = g.front + v3(-0.21f, 0, 0) + radial * 0.38f;
    box(&b[kMatPaint], caliper, v3(0.065f, 0.08f, 0.11f), skin::kEngine, v3(1, 0, 0), radial);
    if (lv < 2)
        box(&b[kMatPaint], (caliper + g.leg(0.1f, -1)) * 0.5f + v3(-0.06f, 0, 0), v3(0.02f, 0.05f, vec_length(caliper - g.leg(0.1f, -1)) * 0.5f),
            skin::kEngine, v3(1, 0, 0), vec_cross(v3(1, 0, 0), caliper - g.leg(0.1f, -1)));
}

// ---------------------------------------------------------------------------
// Swingarm: two tapered arms, the pivot, chain and its guides, rear caliper.

void swingarm(const Geo& g, int lv, ModelBuild& b) {
    const Vec3f P = g.pivot, R = g.rear;
    const int sides = level_segments(12, lv, 6), per = level_segments(3, lv, 1);
    const UvMap frame_uv = uv_rect(skin::kSwingarm);
    for (float sx : {-1.0f, 1.0f}) {
        Vec3f a = P + v3(sx * 0.31f, 0, -0.03f), e = R + v3(sx * 0.31f, 0.02f, 0.22f);
        smooth_sweep(&b[kMatPaint],
                     {{a, 0.055f, 0.13f}, {vlerp(a, e, 0.35f) + v3(0, 0.03f, 0), 0.05f, 0.12f}, {vlerp(a, e, 0.8f), 0.045f, 0.085f},
                      {e, 0.045f, 0.075f}},
                     per, v3(1, 0, 0), sides, frame_uv, 3.5f);
        box(&b[kMatPaint], R + v3(sx * 0.32f, 0, 0.02f), v3(0.055f, 0.075f, 0.12f), skin::kSwingarm);
    }
    cylinder(&b[kMatPaint], P + v3(-0.36f, 0, 0), P + v3(0.36f, 0, 0), 0.075f, level_segments(12, lv, 6), frame_uv);
    // Cross brace in front of the tyre.
    const float tyre_front = R.z - g.rear_outer;
    tube(&b[kMatPaint],
         {P + v3(-0.31f, 0.02f, 0.4f), v3(-0.15f, P.y + 0.1f, tyre_front - 0.22f), v3(0.15f, P.y + 0.1f, tyre_front - 0.22f),
          P + v3(0.31f, 0.02f, 0.4f)},
         0.055f, per, level_segments(10, lv, 5), frame_uv);
    cylinder(&b[kMatChrome], R + v3(-0.42f, 0, 0), R + v3(0.42f, 0, 0), 0.035f, level_segments(10, lv, 5),
             uv_rect(skin::kFrame));
    // Linkage under the arms to the shock's foot.
    box(&b[kMatPaint], v3(0, P.y - 0.22f, P.z + 0.42f), v3(0.1f, 0.05f, 0.22f), skin::kSwingarm, v3(1, 0, 0),
        v3(0, 1, 0.35f));
    // Chain: top and bottom runs and the turns round both sprockets.
    const float r1 = 0.12f, r2 = 0.37f, cx = -0.2f;
    const Vec3f c1 = v3(cx, P.y + 0.02f, P.z - 0.22f), c2 = v3(cx, R.y, R.z);
    std::vector<Station> loop;
    const int arc = level_segments(10, lv, 3);
    auto at = [&](Vec3f c, float r, float a) { return c + v3(0, r * std::cos(a), r * std::sin(a)); };
    for (int k = 0; k <= arc; k++) loop.push_back({at(c2, r2, kPi * float(k) / float(arc)), 0.022f, 0.028f, 2, 0, {}});
    for (int k = 0; k <= arc; k++) loop.push_back({at(c1, r1, kPi + kPi * float(k) / float(arc)), 0.022f, 0.028f, 2, 0, {}});
    loop.push_back(loop.front());
    mesh_sweep(&b[kMatMatte], loop, v3(1, 0, 0), 4, uv_rect(skin::kBlack), false, false);
    if (lv < 2) {
        box(&b[kMatMatte], P + v3(-0.3f, 0.14f, 0.45f), v3(0.04f, 0.03f, 0.35f), skin::kBlack);
        box(&b[kMatMatte], v3(cx, R.y - r2 - 0.06f, R.z - 0.55f), v3(0.05f, 0.1f, 0.16f), skin::kBlack);
        // Rear caliper over the right disc, hanging below the arm.
        Vec3f caliper = R + v3(0.17f, -0.28f, -0.18f);
        box(&b[kMatPaint], caliper, v3(0.055f, 0.07f, 0.09f), skin::kEngine);
        box(&b[kMatPaint], (caliper + R + v3(0.3f, 0, 0)) * 0.5f, v3(0.02f, 0.16f, 0.05f), skin::kEngine, v3(1, 0, 0),
            vnorm(R + v3(0.3f, 0, 0) - caliper));
    }
}

// ---------------------------------------------------------------------------
// Number plates: the number texture on the outer face, its background elsewhere.

void side_plates(const Geo& g, ModelBuild& b) {
    const float dz = g.pivot.z - 4.17f;
    Outline plate = {{4.3f + dz, 2.36f}, {5.0f + dz, 2.46f}, {5.6f + dz, 2.8f}, {5.58f + dz, 3.08f}, {4.35f + dz, 3.0f}};
    Mesh left;
    // Faces -x: a counter-clockwise outline in (z, y) seen from the left.
    mesh_extrude(&left, plate, v3(0, 0, 0), v3(0, 0, 1), v3(0, 1, 0), 0.03f, uv_rect(kPlateFace), {}, &kPlateEdge);
    for (MeshVertex& v : left.verts) v.p.x += -0.44f + 0.06f * (v.p.y - 2.4f) / 0.66f;
    mesh_recompute_normals(&left, 0);
    Mesh right = left.mirrored_x();
    for (MeshVertex& v : right.verts)
        if (v.u > kPlateEdge.u1 || v.v > kPlateEdge.v1) v.u = 1 - v.u;
    b[kMatPlastic].append(left);
    b[kMatPlastic].append(right);
}

void front_plate(const Geo& g, ModelBuild& b) {
    Outline plate = {{-0.4f, 0.4f},   {-0.47f, 0.2f},  {-0.45f, -0.12f}, {-0.32f, -0.4f}, {0.32f, -0.4f},
                     {0.45f, -0.12f}, {0.47f, 0.2f},   {0.4f, 0.4f},     {0, 0.45f}};
    // Reversed: counter-clockwise for the axes (-x, up the fork) that face forward.
    for (auto& p : plate) p.first = -p.first;
    std::reverse(plate.begin(), plate.end());
    const Vec3f centre = g.leg(g.head_s + 0.02f) + g.fwd * 0.27f;
    mesh_extrude(&b[kMatPlastic], plate, centre, v3(-1, 0, 0), g.axis, 0.03f, uv_rect(kPlateFace), {}, &kPlateEdge);
}

// ---------------------------------------------------------------------------
// Wheels (in the wheel's own coordinates: axle along x).

void wheel(const BikeInfo& row, bool front, int lv, ModelBuild& b) {
    const BikeWheelInfo& w = front ? row.front : row.rear;
    const float outer = w.ring_radius + w.tube_radius;
    const float rim = outer - 0.3f;        // 21" front, 19" rear on the stock rows
    const float half = front ? 0.145f : 0.18f;   // tyre half width
    const float knob = lv == 0 ? 0.035f : 0.0f;  // the knobs stand out of the carcass
    const float crown = outer - knob;
    const Vec3f axis = v3(1, 0, 0), ref = v3(0, 1, 0), o = v3(0, 0, 0);
    const int around = level_segments(48, lv, 12), sectors = lv == 2 ? 2 : 8;
    const int per_sector = std::max(2, around / sectors);
    // Tyre carcass: bead, sidewall, shoulder, tread, in sectors so the texture repeats round the wheel.
    std::vector<ProfilePoint> left_wall = {{rim + 0.01f, -half + 0.04f}, {rim + 0.12f, -half - 0.005f}, {crown - 0.08f, -half}, {crown - 0.025f, -half + 0.03f}};
    std::vector<ProfilePoint> tread = {{crown - 0.025f, -half + 0.03f}, {crown, -half * 0.5f}, {crown + 0.008f, 0}, {crown, half * 0.5f}, {crown - 0.025f, half - 0.03f}};
    std::vector<ProfilePoint> right_wall;
    for (auto it = left_wall.rbegin(); it != left_wall.rend(); ++it) right_wall.push_back({it->r, -it->h});
    for (int s = 0; s < sectors; s++) {
        float a0 = 2 * kPi * float(s) / float(sectors), a1 = 2 * kPi * float(s + 1) / float(sectors);
        // The sidewall picture has the rim at its bottom; the left wall's profile starts there.
        size_t first = b[kMatMatte].verts.size();
        mesh_lathe_arc(&b[kMatMatte], left_wall, o, axis, ref, a0, a1, per_sector, uv_rect(skin::kSidewall));
        mesh_flip_v(&b[kMatMatte], first, skin::kSidewall);
        mesh_lathe_arc(&b[kMatMatte], tread, o, axis, ref, a0, a1, per_sector, uv_rect(skin::kTread));
        mesh_lathe_arc(&b[kMatMatte], right_wall, o, axis, ref, a0, a1, per_sector, uv_rect(skin::kSidewall));
    }
    // Knobs: a centre row and staggered shoulder knobs.
    if (knob > 0) {
        const int n = 40;
        for (int k = 0; k < n; k++) {
            float a = 2 * kPi * float(k) / float(n);
            Vec3f radial = v3(0, std::cos(a), std::sin(a));
            auto put = [&](float x, float hx, float ht) {
                Vec3f c = v3(x, 0, 0) + radial * (crown + knob * 0.5f - 0.004f);
                mesh_box(&b[kMatMatte], c, v3(1, 0, 0), radial, vec_cross(v3(1, 0, 0), radial),
                         v3(hx, knob * 0.5f + 0.004f, ht), uv_rect(skin::kTread));
            };
            if (k % 2 == 0)
                put(0, half * 0.28f, 0.045f);
            else
                for (float sx : {-1.0f, 1.0f}) put(sx * half * 0.68f, half * 0.2f, 0.04f);
        }
    }
    // Rim: a channel round the tyre's beads.
    const float rim_half = half - 0.035f;
    const int rim_seg = level_segments(48, lv, 12);
    mesh_lathe_sharp(&b[kMatChrome],
                     {{rim - 0.06f, -rim_half}, {rim + 0.02f, -rim_half}, {rim + 0.02f, -rim_half + 0.02f}, {rim - 0.01f, -rim_half + 0.03f},
                      {rim - 0.01f, rim_half - 0.03f}, {rim + 0.02f, rim_half - 0.02f}, {rim + 0.02f, rim_half}, {rim - 0.06f, rim_half},
                      {rim - 0.075f, 0}, {rim - 0.06f, -rim_half}},
                     o, axis, ref, rim_seg, uv_rect(skin::kRim));
    // Hub with its spoke flanges.
    mesh_lathe(&b[kMatPaint],
               {{0, -0.24f}, {0.055f, -0.24f}, {0.06f, -0.17f}, {0.1f, -0.155f}, {0.15f, -0.145f}, {0.15f, -0.12f},
                {0.09f, -0.105f}, {0.085f, 0}, {0.09f, 0.105f}, {0.15f, 0.12f}, {0.15f, 0.145f}, {0.1f, 0.155f},
                {0.06f, 0.17f}, {0.055f, 0.24f}, {0, 0.24f}},
               o, axis, ref, level_segments(20, lv, 8), uv_rect(skin::kHub));
    // Spokes, crossed three times, from both flanges to the rim's centre line.
    if (lv < 2) {
        const int spokes = 36;
        for (int i = 0; i < spokes; i++) {
            float side = (i % 2) ? 1.0f : -1.0f;
            float ah = 2 * kPi * float(i) / float(spokes);
            float lead = ((i / 2) % 2) ? 1.0f : -1.0f;
            float ar = ah + lead * 2 * kPi * 3.0f / float(spokes);
            Vec3f hub = v3(side * 0.132f, 0.145f * std::cos(ah), 0.145f * std::sin(ah));
            Vec3f end = v3(side * 0.02f, (rim - 0.065f) * std::cos(ar), (rim - 0.065f) * std::sin(ar));
            mesh_tube(&b[kMatChrome], {hub, end}, 0.012f, lv == 0 ? 4 : 3, uv_rect(skin::kSpokes), false);
        }
    }
    // Brake disc (front left, rear right) with a wavy edge; the rear sprocket on the left.
    const float disc_r = front ? 0.43f : 0.36f, disc_x = front ? -0.19f : 0.165f;
    const int disc_n = level_segments(48, lv, 12);
    Outline outer_edge, inner_edge;
    for (int k = 0; k < disc_n; k++) {
        float a = 2 * kPi * float(k) / float(disc_n);
        float r = disc_r + (lv == 0 ? 0.018f * std::cos(a * 12) : 0.0f);
        outer_edge.push_back({r * std::cos(a), r * std::sin(a)});
        inner_edge.push_back({0.1f * std::cos(a), 0.1f * std::sin(a)});
    }
    mesh_ring_extrude(&b[kMatChrome], outer_edge, inner_edge, v3(disc_x, 0, 0), v3(0, 1, 0), v3(0, 0, 1), 0.018f,
                      uv_rect(skin::kDisc));
    if (!front) {
        const int teeth = 50;
        const int pts = lv == 2 ? 24 : teeth * 2;
        Outline to, ti;
        for (int k = 0; k < pts; k++) {
            float a = 2 * kPi * float(k) / float(pts);
            float r = lv == 2 ? 0.39f : (k % 2 ? 0.375f : 0.405f);
            to.push_back({r * std::cos(a), r * std::sin(a)});
            ti.push_back({0.12f * std::cos(a), 0.12f * std::sin(a)});
        }
        mesh_ring_extrude(&b[kMatPaint], to, ti, v3(-0.2f, 0, 0), v3(0, 1, 0), v3(0, 0, 1), 0.025f,
                          uv_rect(skin::kHub));
    }
}

// The asset name of a part model in a row.
const char* part_asset(const BikeInfo& row, BikePartModel part) {
    switch (part) {
        case kPartFrame: return row.assets[kAssetFrameModel];
        case kPartForkUpper: return row.assets[kAssetForkUpperModel];
        case kPartForkLower: return row.assets[kAssetForkLowerModel];
        case kPartSwingarm: return row.assets[kAssetSwingarmModel];
        case kPartSidePlates: return row.assets[kAssetSidePlatesModel];
        case kPartFrontPlate: return row.assets[kAssetFrontPlateModel];
        default: return nullptr;
    }
}

// What a part model is made from: its part, the row's anchors and, for the
// frame, the brand's plastics and the engine type. Models with the same key
// are the same bytes.
std::string build_key(const BikeInfo& row, BikePartModel part) {
    const Geo g = geo_of(row);
    std::string key = std::to_string(int(part));
    if (part == kPartFrame) key += "/" + std::to_string(int(g.brand)) + (g.two_stroke ? "/2" : "/4");
    const Vec3f anchors[] = {g.front, g.rear, g.frame, g.head, g.fork_lower, g.pivot, g.arm, g.grip[0], g.grip[1], g.peg[0], g.peg[1]};
    char buf[64];
    for (const Vec3f& a : anchors) {
        std::snprintf(buf, sizeof buf, "/%a,%a,%a", double(a.x), double(a.y), double(a.z));
        key += buf;
    }
    std::snprintf(buf, sizeof buf, "/%a,%a,%a", double(g.front_outer), double(g.rear_outer), double(g.leg_x));
    return key + buf;
}

}  // namespace

ZmModel bike_part_model(const BikeInfo& row, BikePartModel part, int level) {
    const Geo g = geo_of(row);
    ModelBuild b;
    switch (part) {
        case kPartFrame:
            frame_chassis(g, level, b);
            frame_engine(g, level, b);
            frame_exhaust(g, level, b);
            frame_body(g, level, b);
            frame_controls(g, level, b);
            return model_from_build(b, g.frame);
        case kPartForkUpper:
            fork_upper(g, level, b);
            return model_from_build(b, g.head);
        case kPartForkLower:
            fork_lower(g, level, b);
            return model_from_build(b, g.fork_lower);
        case kPartSwingarm:
            swingarm(g, level, b);
            return model_from_build(b, g.arm);
        case kPartSidePlates:
            side_plates(g, b);
            return model_from_build(b, g.frame);
        case kPartFrontPlate:
            front_plate(g, b);
            return model_from_build(b, g.head);
        default:
            return {};
    }
}

ZmModel wheel_model(const BikeInfo& row, bool front, int level) {
    ModelBuild b;
    wheel(row, front, level, b);
    return model_from_build(b, v3(0, 0, 0));
}

void bike_models_write(DataSet* set) {
    std::set<std::string> done;
    std::map<std::string, std::vector<std::string>> made;  // build key -> bytes of each level
    for (int i = 0; g_bike_models[i]; i++) {
        const BikeInfo& row = *g_bike_models[i];
        for (int p = 0; p < kBikePartModels; p++) {
            std::string name = part_asset(row, BikePartModel(p));
            if (!done.insert(name).second) continue;  // rows that share a model share its first row's build
            std::vector<std::string>& bytes = made[build_key(row, BikePartModel(p))];
            for (int level = 0; level < kModelLevels; level++) {
                if (int(bytes.size()) <= level) bytes.push_back(model_member_bytes(bike_part_model(row, BikePartModel(p), level)));
                model_add_level_bytes(set, name, level, bytes[size_t(level)]);
            }
        }
        for (bool front : {true, false}) {
            std::string name = row.assets[front ? kAssetFrontWheelModel : kAssetRearWheelModel];
            if (!done.insert(name).second) continue;
            model_add_levels(set, name, [&](int level) { return wheel_model(row, front, level); });
        }
    }
}
