// skarvo_modelview DATA_DIR OUT_DIR [BIKE_MODEL]: draws the data set's models
// into PNG pictures without starting the game (a software rasterizer), for
// looking at them while they are being made: the bike of a row from the side
// and three-quarters front with its rider posed on it, each level of detail,
// the rider in his T pose, the helmet, a wheel and the statues. Triangles seen
// from behind are drawn magenta, so a face wound the wrong way shows at once.
// A texture that the data does not hold is drawn plain grey.
#include "bike/bike_table.h"
#include "bike/vec3.h"
#include "bike/rider_skeleton.h"
#include "engine/image.h"
#include "engine/model.h"
#include "engine/model_math.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "tools/canvas.h"
#include "tools/png_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Tex {
    int w = 0, h = 0, ch = 3;
    std::vector<uint8_t> px;
    // Takes the nearest texel. Coordinates outside 0..1 are clamped to the border, not repeated: u
    // = 1 on an image 64 wide gives 64, clamped to column 63.
    Rgba at(float u, float v) const {
        if (w == 0) return {200, 200, 200};
        int x = std::clamp(int(u * float(w)), 0, w - 1), y = std::clamp(int(v * float(h)), 0, h - 1);
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * size_t(ch)];
        return {p[0], p[1], p[2]};
    }
};

// The texture by name, or plain grey when the data does not hold it.
Tex load_texture(const char* name) {
    Tex t;
    uint8_t* px = nullptr;
    int32_t w = 0, h = 0, ch = 3;
    char* tag = nullptr;
    if (std::strstr(name, ".png") && img_read_png(name, &px, &w, &h, &ch, &tag)) {
        t.w = w;
        t.h = h;
        t.ch = ch;
        t.px.assign(px, px + size_t(w) * size_t(h) * size_t(ch));
        std::free(px);
        std::free(tag);
        return t;
    }
    if (VfsFile* f = vfs_fopen(name, "rb")) {
        if (img_read_rgb_any(f, &px, &w, &h)) {
            t.w = w;
            t.h = h;
            t.px.assign(px, px + size_t(w) * size_t(h) * 3);
            std::free(px);
            vfs_fclose(f);
            return t;
        }
        vfs_fclose(f);
    }
    std::fprintf(stderr, "modelview: %s not in the data, drawn grey\n", name);
    return t;
}

// A number plate as the game makes it: a white plate with a black "1".
Tex number_plate() {
    Canvas c(64, 64, 3, {245, 245, 245});
    fill_rect(c, {26, 10, 38, 54}, {10, 10, 10});
    Tex t;
    t.w = c.w;
    t.h = c.h;
    t.px = c.px;
    return t;
}

// ---- The rasterizer --------------------------------------------------------

using V = Vec3f;
float dot(V a, V b) { return vec_dot(a, b); }
V cross(V a, V b) { return vec_cross(a, b); }
V unit(V a) { return vec_normalize_or(a, a); }

struct Camera {
    V eye, right, up, fwd;
    float focal;  // pixels
    int w, h;
};

// Builds a right-handed view with world y as up, so the view direction must not be vertical, where
// the cross product for right vanishes. fov_deg is the full vertical angle, halved by dividing by
// 360: 40 degrees at 720 rows give 360 / tan(20 degrees), about 989 pixels.
Camera look(V eye, V target, int w, int h, float fov_deg) {
    Camera c;
    c.eye = eye;
    c.fwd = unit(target - eye);
    c.right = unit(cross(c.fwd, V{0, 1, 0}));
    c.up = cross(c.right, c.fwd);
    c.w = w;
    c.h = h;
    c.focal = float(h) * 0.5f / std::tan(fov_deg * 3.14159265f / 360);
    return c;
}

// Depth starts at 1e30 so that the first surface at a pixel wins, and the colours start as a sky
// gradient, from (150, 175, 210) at the top to (180, 195, 220) halfway down. w and h are declared
// first because the buffers' initializers read them.
struct Frame {
    int w, h;
    std::vector<float> depth;
    std::vector<uint8_t> rgb;
    Frame(int width, int height) : w(width), h(height), depth(size_t(w) * size_t(h), 1e30f), rgb(size_t(w) * size_t(h) * 3) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                p[0] = uint8_t(150 + 60 * y / h);
                p[1] = uint8_t(175 + 40 * y / h);
                p[2] = uint8_t(210 + 20 * y / h);
            }
    }
};

// A placed model: rotation (columns = model axes in the world) and position.
struct Placement {
    // Stored column by column: m[0..2] is where the model's x axis points, m[3..5] its y axis,
    // m[6..8] its z axis.
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    V t{0, 0, 0};
    V apply(const float* p) const {
        return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + t.x, m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + t.y,
                m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + t.z};
    }
    // Rotation without the shift, as normals need.
    V turn(const float* p) const {
        return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2], m[1] * p[0] + m[4] * p[1] + m[7] * p[2],
                m[2] * p[0] + m[5] * p[1] + m[8] * p[2]};
    }
};

// Takes each part's vertices to world and screen space, then scans every triangle over its
// bounding box and lets a depth test decide each pixel. The depth buffer lives in the frame, so
// models can be drawn in any order; at equal depth the first one stays. A null model draws
// nothing.
void draw(Frame* f, const Camera& cam, const ModelPart* model, const Placement& at, const Tex& tex) {
    const V light = unit(V{0.45f, 0.8f, 0.4f});
    for (const ModelPart* p = model; p; p = p->next) {
        if (p->material == kModelEnvMapped) continue;
        const int32_t n = p->vertex_count;
        const size_t count = size_t(n);
        std::vector<V> world(count), normal(count);
        std::vector<float> sx(count), sy(count), sz(count);
        for (int32_t i = 0; i < n; i++) {
            world[size_t(i)] = at.apply(p->positions + 3 * i);
            normal[size_t(i)] = unit(at.turn(p->normals + 3 * i));
            V d = world[size_t(i)] - cam.eye;
            float z = dot(d, cam.fwd);
            sz[size_t(i)] = z;
            sx[size_t(i)] = float(cam.w) * 0.5f + dot(d, cam.right) / z * cam.focal;
            sy[size_t(i)] = float(cam.h) * 0.5f - dot(d, cam.up) / z * cam.focal;
        }
        for (int32_t t = 0; t < p->triangle_count; t++) {
            const int32_t* k = p->triangles + 3 * t;
            // There is no clipping: a triangle with a corner nearer than 0.1 is dropped whole.
            // This also keeps out points at or behind the eye, whose division by z above gives no
            // usable screen position.
            if (sz[size_t(k[0])] < 0.1f || sz[size_t(k[1])] < 0.1f || sz[size_t(k[2])] < 0.1f) continue;
            float x0 = sx[size_t(k[0])], y0 = sy[size_t(k[0])], x1 = sx[size_t(k[1])], y1 = sy[size_t(k[1])];
            float x2 = sx[size_t(k[2])], y2 = sy[size_t(k[2])];
            // Twice the signed area on screen. Corners (0,0), (0,10), (10,0) run counter-clockwise
            // to the viewer and give 0 - 10 * 10 = -100, a front face. Zero is edge-on and would
            // divide by zero below.
            float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
            if (area == 0) continue;
            bool back = area > 0;  // screen y grows downward: counter-clockwise faces have negative area
            int bx0 = std::max(0, int(std::floor(std::min({x0, x1, x2})))), bx1 = std::min(f->w - 1, int(std::ceil(std::max({x0, x1, x2}))));
            int by0 = std::max(0, int(std::floor(std::min({y0, y1, y2})))), by1 = std::min(f->h - 1, int(std::ceil(std::max({y0, y1, y2}))));
            for (int y = by0; y <= by1; y++)
                for (int x = bx0; x <= bx1; x++) {
                    float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    // Each weight is a sub-triangle's signed area over the whole one's, so the
                    // signs cancel and both windings give 0 or more inside.
                    float w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area;
                    float w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area;
                    float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    // Perspective-correct weights.
                    float q0 = w0 / sz[size_t(k[0])], q1 = w1 / sz[size_t(k[1])], q2 = w2 / sz[size_t(k[2])];
                    // 1/z, not z, varies evenly across the screen. Halfway between corners at
                    // depths 2 and 6 the terms are 0.25 and 0.083, their sum 1/3 and the depth 3;
                    // the weights become 0.75 and 0.25, in favour of the nearer corner.
                    float qs = q0 + q1 + q2;
                    float depth = 1 / qs;
                    size_t at_px = size_t(y) * size_t(f->w) + size_t(x);
                    if (depth >= f->depth[at_px]) continue;
                    f->depth[at_px] = depth;
                    q0 /= qs;
                    q1 /= qs;
                    q2 /= qs;
                    uint8_t* out = &f->rgb[at_px * 3];
                    // The depth is already written, so a magenta face hides what lies behind it
                    // like a front face.
                    if (back) {
                        out[0] = 255;
                        out[1] = 0;
                        out[2] = 255;
                        continue;
                    }
                    float u = p->texcoords[2 * k[0]] * q0 + p->texcoords[2 * k[1]] * q1 + p->texcoords[2 * k[2]] * q2;
                    float v = p->texcoords[2 * k[0] + 1] * q0 + p->texcoords[2 * k[1] + 1] * q1 + p->texcoords[2 * k[2] + 1] * q2;
                    V nn = unit(normal[size_t(k[0])] * q0 + normal[size_t(k[1])] * q1 + normal[size_t(k[2])] * q2);
                    V pos = world[size_t(k[0])] * q0 + world[size_t(k[1])] * q1 + world[size_t(k[2])] * q2;
                    float diffuse = std::max(0.0f, dot(nn, light));
                    V to_eye = unit(cam.eye - pos);
                    V half = unit(to_eye + light);
                    // A material of 0 or more is the highlight's exponent, raised to at least 1; a
                    // negative one gets no highlight. Reading one colour channel is enough for the
                    // grey specular colours that model_from_build writes.
                    float spec = p->material >= 0 ? p->colour[0] * std::pow(std::max(0.0f, dot(nn, half)), std::max(p->material, 1.0f)) : 0;
                    Rgba c = tex.at(u, v);
                    // Every surface gets 0.38 as ambient light: a texel of 200 shows as 76 when
                    // turned from the light and 216 when facing it, before any highlight. The
                    // clamps keep larger sums from wrapping in a byte.
                    float lit = 0.38f + 0.7f * diffuse;
                    out[0] = uint8_t(std::clamp(float(c.r) * lit + 255 * spec, 0.0f, 255.0f));
                    out[1] = uint8_t(std::clamp(float(c.g) * lit + 255 * spec, 0.0f, 255.0f));
                    out[2] = uint8_t(std::clamp(float(c.b) * lit + 255 * spec, 0.0f, 255.0f));
                }
        }
    }
}

bool save(const Frame& f, const std::string& path) {
    std::string png = png_encode(f.rgb.data(), f.w, f.h, 3);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // fclose stands first so that the file is closed even after a short write; an error reported
    // only on closing counts as failure too.
    return std::fclose(out) == 0 && ok;
}

// ---- Posing the rider on the bike at rest ----------------------------------

V vv(Vec3f a) { return a; }

// Finds the elbow or knee between root and target for bones of lengths a and b, bent toward pole.
// By the law of cosines the joint lies x along the line and h off it: a = 3, b = 4 and distance 5
// give x = 1.8 and h = 2.4. target must differ from root, and pole must lie off their line.
V two_bone(V root, float a, V target, float b, V pole) {
    V d = target - root;
    float f = std::sqrt(dot(d, d));
    V u = d * (1 / f);
    // Keeps a bend in a stretched limb: with both bones 1 long and the target 2 away, f becomes
    // 1.9 and the joint sits 0.31 off the line, slightly more than b from the target.
    f = std::min(f, 0.95f * (a + b));
    float x = (a * a + f * f - b * b) / (2 * f);
    V p = pole - root;
    // Only the part of the pole's direction that is square to the line counts.
    p = unit(p - u * dot(p, u));
    float h = std::sqrt(std::max(0.0f, a * a - x * x));
    return root + u * x + p * h;
}

// What skinning needs for each bone: its pivot at rest (c), where that pivot goes (t) and the axes
// of its rotation (r), one after another. The arrays start unset, so rest_pose must call set for
// every bone that skinning reads.
struct Pose {
    float c[3 * kRiderBones], t[3 * kRiderBones], r[9 * kRiderBones];
    void set(int bone, V at, V a0, V a1, V a2) {
        Vec3f pv = g_rider_rest_pose.pivot[bone];
        c[3 * bone] = pv.x;
        c[3 * bone + 1] = pv.y;
        c[3 * bone + 2] = pv.z;
        t[3 * bone] = at.x;
        t[3 * bone + 1] = at.y;
        t[3 * bone + 2] = at.z;
        V ax[3] = {a0, a1, a2};
        for (int k = 0; k < 3; k++) {
            r[9 * bone + 3 * k] = ax[k].x;
            r[9 * bone + 3 * k + 1] = ax[k].y;
            r[9 * bone + 3 * k + 2] = ax[k].z;
        }
    }
};

// The riding pose of the rest bike: arms to the grips, legs to the pegs.
Pose rest_pose(const BikeInfo& row) {
    Pose p;
    // The table gives joints relative to their bodies: shoulders and hips to the rider, grips to
    // the upper fork, pegs to the frame. Adding the bodies' positions brings them into one space.
    V rider = vv(row.rider_position), fork = vv(row.fork_upper_position), frame = vv(row.frame_position);
    V SL = rider + vv(row.shoulders[0]), SR = rider + vv(row.shoulders[1]);
    V HL = rider + vv(row.hips[0]), HR = rider + vv(row.hips[1]);
    V GL = fork + vv(row.grips[0]), GR = fork + vv(row.grips[1]);
    V FL = frame + vv(row.pegs[0]), FR = frame + vv(row.pegs[1]);
    V spine = V{0, row.shoulders[0].y - row.hips[0].y, row.shoulders[0].z - row.hips[0].z};
    V Sd = SR - SL, Gd = GR - GL, Hd = HR - HL;
    // The pole lies out, down and back from the shoulder (+z is rearward), and -Gd moves it
    // further out along the bar. When the right shoulder is higher, Sd.y is positive and the left
    // pole drops by another 1.5 times the difference.
    V EL = two_bone(SL, row.upper_arm, GL, row.forearm,
                    rider + V{row.shoulders[0].x - 0.5f, row.shoulders[0].y - (std::max(Sd.y, 0.0f) * 1.5f + 1), row.shoulders[0].z + 2} - Gd);
    // a0 follows the arms from left hand to right hand: elbow to shoulder on the left, shoulder to
    // elbow on the right. cross(a2, a0) is the spine's direction made square to the arm, which
    // completes a right-handed set.
    V a0 = unit(SL - EL), a2 = unit(cross(a0, spine));
    p.set(kBoneLeftUpperArm, SL, a0, cross(a2, a0), a2);
    a0 = unit(EL - GL);
    // Rolls the forearm square to the bar. The bar's direction is reversed between the sides to
    // match a0: with level forearms pointing forward, (-x) x (+z) on the left and (+x) x (-z) on
    // the right both give +y.
    V a1 = unit(cross(GL - GR, a0));
    p.set(kBoneLeftForearm, EL, a0, a1, cross(a0, a1));
    V ER = two_bone(SR, row.upper_arm, GR, row.forearm,
                    rider + V{row.shoulders[1].x + 0.5f, row.shoulders[1].y - (std::max(-Sd.y, 0.0f) * 1.5f + 0.9f), row.shoulders[1].z + 2} + Gd);
    a0 = unit(ER - SR);
    a2 = unit(cross(a0, spine));
    p.set(kBoneRightUpperArm, SR, a0, cross(a2, a0), a2);
    a0 = unit(GR - ER);
    a1 = unit(cross(Gd, a0));
    p.set(kBoneRightForearm, ER, a0, a1, cross(a0, a1));
    for (int side = 0; side < 2; side++) {
        V H = side ? HR : HL, F = side ? FR : FL;
        Vec3f hip = row.hips[side];
        // The pole lies ahead of the hip (-z) and 0.5 outward, so the knees bend forward.
        V K = two_bone(H, row.thigh, F, row.shin, rider + V{hip.x + (side ? 0.5f : -0.5f), hip.y, hip.z - 2});
        // Legs lie along the bone's second axis, so b1 points from the lower joint to the upper
        // one; the line through the hips fixes the roll about it.
        V b1 = unit(H - K), b2 = unit(cross(Hd, b1));
        p.set(side ? kBoneRightThigh : kBoneLeftThigh, H, cross(b1, b2), b1, b2);
        b1 = unit(K - F);
        b2 = unit(cross(Hd, b1));
        p.set(side ? kBoneRightShin : kBoneLeftShin, K, cross(b1, b2), b1, b2);
    }
    V hipc = rider + V{0, row.hips[0].y, row.hips[0].z};
    V shoulderc = rider + V{0, row.shoulders[0].y, row.shoulders[0].z};
    // t1 has no x component, so it is already square to t0.
    V t1 = unit(shoulderc - hipc);
    V t0{1, 0, 0};
    p.set(kBoneTorso, hipc, t0, t1, cross(t0, t1));
    return p;
}

// ---- Scenes ----------------------------------------------------------------

struct BikeModels {
    // The order must match names in load_bike and bodies in draw_bike.
    ModelPart* part[6];   // frame, fork upper, fork lower, swingarm, side plates, front plate
    ModelPart* wheel[2];  // front, rear
    ModelPart* rider;
    ModelPart* helmet;
    ModelPart* plate;
};

std::vector<ModelPart*> g_read;  // every model read, freed at the end

// A model that can't be read is reported and comes back null, which the drawing code skips; the
// exit status doesn't change. The caller must not free the result, since g_read owns it.
ModelPart* read(const std::string& name) {
    ModelPart* m = model_read_zm(name.c_str());
    if (!m) std::fprintf(stderr, "modelview: can't read %s\n", name.c_str());
    if (m) g_read.push_back(m);
    return m;
}

// Names levels as model_level_member does but keeps a leading @: "@x.zm" at level 2 gives
// "@x_lod6.zm". Above level 0 the name needs a dot, as substr throws without one.
std::string level_name(const char* name, int level) {
    if (level == 0) return name;
    std::string s = name;
    return s.substr(0, s.rfind('.')) + "_lod" + std::to_string(4 + level) + s.substr(s.rfind('.'));
}

BikeModels load_bike(const BikeInfo& row, int level) {
    BikeModels b{};
    const int names[6] = {kAssetFrameModel, kAssetForkUpperModel, kAssetForkLowerModel, kAssetSwingarmModel,
                          kAssetSidePlatesModel, kAssetFrontPlateModel};
    for (int i = 0; i < 6; i++) b.part[i] = read(level_name(row.assets[names[i]], level));
    b.wheel[0] = read(level_name(row.assets[kAssetFrontWheelModel], level));
    b.wheel[1] = read(level_name(row.assets[kAssetRearWheelModel], level));
    b.rider = read(level_name(row.assets[kAssetRiderModel], level));
    b.helmet = read(level_name(row.assets[kAssetHelmetModel], level));
    b.plate = read(level_name(row.assets[kAssetRiderPlateModel], level));
    return b;
}

struct Skins {
    Tex bike, wheel, gear, helmet, plate;
};

Placement at(Vec3f p) {
    Placement pl;
    pl.t = vv(p);
    return pl;
}

void draw_bike(Frame* f, const Camera& cam, const BikeInfo& row, BikeModels& b, const Skins& s, bool rider) {
    // The side plates sit on the frame and the front plate on the upper fork, so those two bodies
    // appear twice.
    const Vec3f bodies[6] = {row.frame_position, row.fork_upper_position, row.fork_lower_position, row.swingarm_position,
                             row.frame_position, row.fork_upper_position};
    for (int i = 0; i < 6; i++)
        if (b.part[i]) draw(f, cam, b.part[i], at(bodies[i]), i >= 4 ? s.plate : s.bike);
    if (b.wheel[0]) draw(f, cam, b.wheel[0], at(row.front.position), s.wheel);
    if (b.wheel[1]) draw(f, cam, b.wheel[1], at(row.rear.position), s.wheel);
    if (!rider) return;
    Pose pose = rest_pose(row);
    // The pose holds world positions, so the skinned parts are drawn with an identity placement.
    // Skinning has to come before draw, which reads the parts' own positions and normals.
    ModelBones bones{kRiderBones, pose.c, pose.t, pose.r};
    for (ModelPart* m : {b.rider, b.plate}) {
        if (!m) continue;
        for (ModelPart* p = m; p; p = p->next) model_skin_cpu(p, bones);
        draw(f, cam, m, Placement{}, m == b.plate ? s.plate : s.gear);
    }
    // The helmet follows no bone: it stands unrotated at the head point.
    if (b.helmet) draw(f, cam, b.helmet, at(row.rider_position + row.head_point), s.helmet);
}

// Centres the row on x = 0: four models at spacing 9 stand at -13.5, -4.5, 4.5 and 13.5. A null
// model leaves a gap, so the others keep their places.
void draw_lineup(Frame* f, const Camera& cam, const std::vector<std::pair<ModelPart*, const Tex*>>& models, float spacing) {
    float x = -spacing * float(models.size() - 1) / 2;
    for (auto [m, tex] : models) {
        if (m) draw(f, cam, m, at(Vec3f{x, 0, 0}), *tex);
        x += spacing;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR [BIKE_MODEL]\n", argv[0]);
        return 2;
    }
    // DATA_DIR is handed on through the environment alone, so this must come before the first
    // load.
    setenv("QV_HOME", argv[1], 1);
    std::string out = std::string(argv[2]) + "/";
    const BikeInfo* row = bike_model_lookup(argc == 4 ? argv[3] : "crf450(2013)");
    if (!row) {
        std::fprintf(stderr, "modelview: no bike model %s\n", argv[3]);
        return 2;
    }
    Skins s{load_texture(row->assets[kAssetBikeTexture]), load_texture(row->assets[kAssetWheelTexture]),
            load_texture(row->assets[kAssetRiderTexture]), load_texture(row->assets[kAssetHelmetTexture]), number_plate()};
    const int W = 960, H = 720;
    const V centre{0, 2.4f, 3.6f};
    // Tracks saving only. &= still runs save after an earlier failure, so one bad write doesn't
    // stop the remaining pictures.
    bool ok = true;
    for (int level = 0; level < 3; level++) {
        BikeModels b = load_bike(*row, level);
        // Pictures are numbered 0, 1 and 2, while the model files for levels 1 and 2 end in _lod5
        // and _lod6.
        std::string tail = "_lod" + std::to_string(level) + ".png";
        {
            Frame f(W, H);
            // Seen from +x, -z lies to the right, so the bike faces right.
            draw_bike(&f, look(centre + V{13, 1.5f, 0}, centre, W, H, 40), *row, b, s, false);
            ok &= save(f, out + "bike_side" + tail);
        }
        {
            Frame f(W, H);
            draw_bike(&f, look(centre + V{-8, 4, -9}, centre, W, H, 40), *row, b, s, true);
            ok &= save(f, out + "bike_front" + tail);
        }
        {
            Frame f(W, H);
            draw_bike(&f, look(centre + V{-13, 2, 1}, centre + V{0, 0.8f, 0}, W, H, 45), *row, b, s, true);
            ok &= save(f, out + "rider_left" + tail);
        }
        {
            Frame f(W, H);
            draw_bike(&f, look(centre + V{7, 5, 10}, centre + V{0, 0.5f, 0}, W, H, 40), *row, b, s, true);
            ok &= save(f, out + "rider_back" + tail);
        }
        if (level == 0) {
            Frame f(W, H);
            // Read afresh, because the scenes above have run skinning on b.rider's parts.
            ModelPart* t = read(row->assets[kAssetRiderModel]);
            draw(&f, look(V{3, 1.5f, -9}, V{0, -1.2f, 0}, W, H, 45), t, Placement{}, s.gear);
            ok &= save(f, out + "rider_tpose.png");
            Frame hf(W, H);
            draw(&hf, look(V{-1.0f, 0.5f, -1.6f}, V{0, 0.05f, 0}, W, H, 40), b.helmet, Placement{}, s.helmet);
            ok &= save(hf, out + "helmet.png");
            Frame wf(W, H);
            draw(&wf, look(V{-2.5f, 0.8f, -1.5f}, V{0, 0, 0}, W, H, 45), b.wheel[1], Placement{}, s.wheel);
            ok &= save(wf, out + "wheel.png");
        }
    }
    // Statues: gate, bale, banner, tent.
    Tex gate = load_texture("@startgate.ppm"), hay = load_texture("@hay_bale.png");
    Tex banner = load_texture("@banner.png"), tent = load_texture("@tent.png");
    {
        Frame f(W, H);
        // Looking toward +z puts +x on the picture's left, so the list appears from right to left.
        draw_lineup(&f, look(V{-6, 7, -22}, V{0, 2, 0}, W, H, 50),
                    {{read("@startgate.zm"), &gate}, {read("@hay_bale.zm"), &hay}, {read("@banner.zm"), &banner}, {read("@tent.zm"), &tent}}, 9);
        ok &= save(f, out + "statues.png");
    }
    {
        // Two gates seen from the riders' side: one closed (tipped up as the race holds it), one open.
        Frame f(W, H);
        ModelPart* g = read("@startgate.zm");
        Placement closed;
        const float a = 0.5890486f;
        // Columns of T x R with T the identity: R's rows (1,0,0), (0,c,s), (0,-s,c).
        const float m[9] = {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
        std::memcpy(closed.m, m, sizeof m);
        // 3 ft ahead of the gate line, the bike 0.625 ft behind it; the next gate 3.5 ft over.
        closed.t = V{0, 0, -3.6f};
        Placement open;
        open.t = V{3.5f, 0, -3.6f};
        const Camera cam = look(V{14, 3, -4}, V{1.5f, 1.0f, -1.5f}, W, H, 40);
        // One model serves both gates, since draw applies the placement to its own copies of the
        // vertices.
        draw(&f, cam, g, closed, gate);
        draw(&f, cam, g, open, gate);
        if (BikeModels b = load_bike(*row, 1); b.part[0]) draw_bike(&f, cam, *row, b, s, false);
        ok &= save(f, out + "gates.png");
    }
    // g_read holds each model once, including those reached through several BikeModels fields, so
    // nothing else may free them.
    for (ModelPart* m : g_read) model_free_parts(m);
    vfs_reset_for_tests();
    return ok ? 0 : 1;
}
