// The default track "rabbithill": a motocross lap laid on rolling ground, built
// from the course description below. Everything else (heights, shading, tile
// map, timing gates, lighting) follows from it.
#include "tools/track_rabbithill.h"

#include "tools/canvas.h"
#include "tools/riding_lines.h"
#include "tools/statue_models.h"
#include "tools/tileinfo_rabbithill.h"
#include "tools/trackside_pictures.h"
#include "world/terrain_heightfield.h"

#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_query.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// The course, leg by leg (feet and degrees): the lap from the finish line
// round, and the start chute, which leaves the starting gates beside the
// finish straight and joins the lap where the first turn ends, so that no
// lap ever passes the gates. Turns to the left (positive) swing the heading
// from +x towards +z.

constexpr int kSizeExponent = 8;        // 513 x 513 samples
constexpr float kCellSize = 2.0f;       // a 1024 ft square
constexpr float kLapX = 250, kLapZ = 130;      // the finish straight runs along +x from here
constexpr float kChuteX = 280, kChuteZ = 40;   // the start chute too, 90 ft to its side
constexpr float kHalfWidth = 16;        // the prepared track bed
constexpr float kShoulder = 26;         // where the bed blends back into the natural ground

struct Leg {
    const char* name;
    float length;      // straights; turns get theirs from angle and radius
    float turn_deg;    // 0 for a straight
    float radius;
    float berm;        // height of the bank on the outside of a turn
};

constexpr Leg kCourse[] = {
    {"finish straight", 500, 0, 0, 0},
    {"first turn", 0, 180, 80, 5.0f},
    {"jump straight", 400, 0, 0, 0},
    {"second berm", 0, -180, 80, 4.0f},
    {"whoop straight", 400, 0, 0, 0},
    {"third berm", 0, 180, 80, 4.0f},
    {"back straight", 400, 0, 0, 0},
    {"sweeper", 0, 90, 220, 1.5f},
    {"return", 140, 0, 0, 0},
    {"last turn", 0, 90, 120, 2.5f},
};
constexpr int kLegs = int(sizeof(kCourse) / sizeof(kCourse[0]));
constexpr int kJoinLeg = 2;  // the chute comes in at the start of the jump straight

// The chute's own first turn runs outside the lap's, wide enough that the two
// beds and their shoulders keep apart until they meet.
constexpr Leg kChute[] = {
    {"start chute", 470, 0, 0, 0},
    {"chute turn", 0, 180, 125, 5.0f},
};
constexpr int kChuteLegs = int(sizeof(kChute) / sizeof(kChute[0]));

// Jumps and whoops lie across the whole width of a straight.
enum class Shape { Tabletop, Double, Whoops, Roller };
struct Obstacle {
    const char* name;
    int leg;
    float at;          // distance along the leg where the obstacle begins
    Shape shape;
    float height;
    float length;      // tabletop: the flat top; double: the gap between the peaks; whoops: the spacing
    int count;         // whoops
};

constexpr Obstacle kObstacles[] = {
    {"a tabletop 40 ft long and 6 ft high after the first turn", 2, 60, Shape::Tabletop, 6, 40, 0},
    {"a double with a 45 ft gap, 7 ft high", 2, 220, Shape::Double, 7, 45, 0},
    {"twelve whoops 2 ft high, 11 ft apart", 4, 110, Shape::Whoops, 2, 11, 12},
    {"a roller before the third berm", 4, 320, Shape::Roller, 3, 30, 0},
    {"a tabletop 50 ft long and 5 ft high", 6, 70, Shape::Tabletop, 5, 50, 0},
    {"a double with a 55 ft gap, 8 ft high", 6, 240, Shape::Double, 8, 55, 0},
    {"a roller on the return", 8, 50, Shape::Roller, 2.5f, 36, 0},
};

// Timing gates by their place on the lap; the last one is the finish line.
struct Checkpoint {
    int leg;
    float at;          // distance along the leg; for turns, the fraction of it
};
constexpr Checkpoint kCheckpoints[] = {
    {0, 220}, {1, 0.5f}, {2, 180}, {3, 0.5f}, {4, 60}, {5, 0.5f}, {6, 170}, {7, 0.5f}, {9, 0.5f}, {0, 80},
};
constexpr int kLapCheckpoints = int(sizeof(kCheckpoints) / sizeof(kCheckpoints[0]));
constexpr int kFirstJoinedCheckpoint = 2;  // the first one past the join
// The chute's gates, passed on the first lap only, before the lap's from the join on.
constexpr Checkpoint kChuteCheckpoints[] = {{0, 320}, {1, 0.5f}};
constexpr float kCheckpointRadius = 30;
constexpr int kStartingGates = 8;
constexpr float kStartingGateAt = 120;      // along the start chute: room for the grid behind
constexpr float kStartingGateSpacing = 3.5f;

// The natural ground: rolling fields and the rabbit hill in the far corner.
float natural_ground(float x, float z) {
    float h = 10.0f + 5.0f * std::sin(x / 170.0f) * std::cos(z / 130.0f) + 2.5f * std::sin((x + 0.6f * z) / 95.0f);
    float dx = x - 880.0f, dz = z - 870.0f;
    h += 32.0f * std::exp(-(dx * dx + dz * dz) / (2.0f * 95.0f * 95.0f));
    return h;
}

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float obstacle_profile(const Obstacle& o, float s) {
    float u = s - o.at;
    switch (o.shape) {
        case Shape::Tabletop: {
            const float face = 16, landing = 18;
            if (u < 0 || u > face + o.length + landing) return 0;
            if (u < face) return o.height * smoothstep(0, face, u);
            if (u < face + o.length) return o.height;
            return o.height * (1.0f - smoothstep(face + o.length, face + o.length + landing, u));
        }
        case Shape::Double: {
            const float face = 15, back = 20;
            auto peak = [&](float p) {
                if (p < 0 || p > face + back) return 0.0f;
                return p < face ? o.height * smoothstep(0, face, p) : o.height * (1.0f - smoothstep(face, face + back, p));
            };
            return std::max(peak(u), peak(u - (face + o.length)));
        }
        case Shape::Whoops: {
            if (u < 0 || u > o.length * float(o.count)) return 0;
            return o.height * 0.5f * (1.0f - std::cos(2.0f * float(kPi) * u / o.length));
        }
        case Shape::Roller: {
            if (u < 0 || u > o.length) return 0;
            return o.height * 0.5f * (1.0f - std::cos(2.0f * float(kPi) * u / o.length));
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The centre line, one point a foot.

struct CentrePoint {
    float x, z;
    float dx, dz;      // heading
    int leg;
    float along;       // distance along its leg
    float lap;         // distance along the lap
    float berm;        // bank height here (ramped in and out of the turn)
    float outside;     // +1: the bank is on the left of the heading, -1: on the right
};

struct Course {
    const Leg* legs;
    int count;
    bool lap;          // the lap carries the obstacles
    std::vector<CentrePoint> points;
    std::vector<float> leg_start;  // count + 1 entries
    std::vector<float> leg_length;
    float end_x, end_z, end_heading;
};

Course trace_course(const Leg* legs, int count, bool lap, double x, double z) {
    Course c{legs, count, lap, {}, std::vector<float>(size_t(count) + 1), std::vector<float>(size_t(count)), 0, 0, 0};
    double heading = 0;
    double distance = 0;
    for (int li = 0; li < count; li++) {
        const Leg& leg = legs[li];
        double turn = leg.turn_deg * kPi / 180.0;
        double length = leg.turn_deg != 0 ? std::fabs(turn) * leg.radius : leg.length;
        c.leg_start[size_t(li)] = float(distance);
        c.leg_length[size_t(li)] = float(length);
        int steps = std::max(1, int(std::lround(length)));
        double step = length / steps;
        for (int i = 0; i < steps; i++) {
            double along = i * step;
            CentrePoint p;
            p.x = float(x);
            p.z = float(z);
            p.dx = float(std::cos(heading));
            p.dz = float(std::sin(heading));
            p.leg = li;
            p.along = float(along);
            p.lap = float(distance + along);
            float ramp = std::min(1.0f, float(std::min(along, length - along) / 25.0));
            p.berm = leg.berm * ramp;
            p.outside = turn > 0 ? -1.0f : 1.0f;  // the bank stands away from the turn's centre
            c.points.push_back(p);
            // Advance one step along the leg.
            if (leg.turn_deg == 0) {
                x += std::cos(heading) * step;
                z += std::sin(heading) * step;
            } else {
                double dh = turn / steps;
                // A chord of the arc: exact positions at every step.
                double mid = heading + dh / 2;
                double chord = 2 * leg.radius * std::sin(std::fabs(dh) / 2);
                x += std::cos(mid) * chord;
                z += std::sin(mid) * chord;
                heading += dh;
            }
        }
        distance += length;
    }
    c.leg_start[size_t(count)] = float(distance);
    c.end_x = float(x);
    c.end_z = float(z);
    c.end_heading = float(heading);
    return c;
}

// Nearest centre points through a bucket grid of 32 ft cells.
struct CourseIndex {
    static constexpr float kBucket = 32;
    int side;
    std::vector<std::vector<int>> buckets;

    explicit CourseIndex(const Course& c, float world) {
        side = int(std::ceil(world / kBucket)) + 1;
        buckets.resize(size_t(side) * side);
        for (int i = 0; i < int(c.points.size()); i++) {
            int bx = std::clamp(int(c.points[i].x / kBucket), 0, side - 1);
            int bz = std::clamp(int(c.points[i].z / kBucket), 0, side - 1);
            buckets[size_t(bz) * side + bx].push_back(i);
        }
    }
    // Index of the nearest centre point within reach, -1 when none; its distance.
    int nearest(const Course& c, float x, float z, float reach, float* dist) const {
        int b0x = std::max(0, int((x - reach) / kBucket)), b1x = std::min(side - 1, int((x + reach) / kBucket));
        int b0z = std::max(0, int((z - reach) / kBucket)), b1z = std::min(side - 1, int((z + reach) / kBucket));
        int best = -1;
        float best_d2 = reach * reach;
        for (int bz = b0z; bz <= b1z; bz++)
            for (int bx = b0x; bx <= b1x; bx++)
                for (int i : buckets[size_t(bz) * side + bx]) {
                    float ddx = c.points[i].x - x, ddz = c.points[i].z - z;
                    float d2 = ddx * ddx + ddz * ddz;
                    if (d2 < best_d2) {
                        best_d2 = d2;
                        best = i;
                    }
                }
        *dist = std::sqrt(best_d2);
        return best;
    }
};

float obstacles_at(int leg, float along) {
    float h = 0;
    for (const Obstacle& o : kObstacles)
        if (o.leg == leg) h = std::max(h, obstacle_profile(o, along));
    return h;
}

// Height of the prepared track at a point near centre point p of course c.
float track_surface(const Course& c, const CentrePoint& p, float x, float z) {
    float lateral = (x - p.x) * -p.dz + (z - p.z) * p.dx;  // + on the left of the heading
    float bed = natural_ground(p.x, p.z) + (c.lap ? obstacles_at(p.leg, p.along) : 0.0f);
    float out = lateral * p.outside;                          // + towards the bank
    float bank = p.berm * smoothstep(-0.4f * kHalfWidth, kHalfWidth, out);
    return bed + bank;
}

struct IndexedCourse {
    const Course& course;
    const CourseIndex& index;
};

// The natural ground with each nearby course laid into it, each weighed by its
// blend into the ground: one course alone shapes the ground as it is, and where
// the chute meets the lap (the same bed) the two agree.
float ground_height(const std::vector<IndexedCourse>& courses, float x, float z) {
    float natural = natural_ground(x, z);
    float change = 0, weight = 0;
    for (const IndexedCourse& ic : courses) {
        float d;
        int i = ic.index.nearest(ic.course, x, z, kHalfWidth + kShoulder, &d);
        if (i < 0) continue;
        float blend = 1.0f - smoothstep(kHalfWidth + 2.0f, kHalfWidth + kShoulder, d);
        change += (track_surface(ic.course, ic.course.points[size_t(i)], x, z) - natural) * blend;
        weight += blend;
    }
    return natural + change / std::max(1.0f, weight);
}

// The centre point at a checkpoint's place.
const CentrePoint& point_at(const Course& c, int leg, float at) {
    float along = c.legs[leg].turn_deg != 0 ? at * c.leg_length[size_t(leg)] : at;
    float lap = c.leg_start[size_t(leg)] + along;
    size_t i = std::min(c.points.size() - 1, size_t(std::max(0.0f, std::round(lap))));
    while (i + 1 < c.points.size() && c.points[i].lap < lap - 0.5f) i++;
    return c.points[i];
}

// ---------------------------------------------------------------------------
// Files.

void add(DataSet* set, const char* name, const void* data, size_t n) {
    data_add_loose(set, std::string("rabbithill/") + name, std::string(static_cast<const char*>(data), n));
}
void add(DataSet* set, const char* name, const std::string& text) { add(set, name, text.data(), text.size()); }

std::string fmt(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0,
                double f = 0, double g = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e, f, g);
    return buf;
}

// The lighting of the track, written to "lighting" and used for its shading.
struct TrackLight {
    float sun[3] = {kRabbitHillSun[0], kRabbitHillSun[1], kRabbitHillSun[2]};
    float sun_colour[3] = {0.85f, 0.82f, 0.75f};
    float ambient[3] = {0.3f, 0.32f, 0.36f};
    float global_ambient[3] = {0.2f, 0.2f, 0.22f};
    float fog[3] = {kRabbitHillHaze[0] / 255.0f, kRabbitHillHaze[1] / 255.0f, kRabbitHillHaze[2] / 255.0f};
    float fog_density = 0.0007f;
    float near_plane = 0.25f, far_plane = 6000.0f;
    int dynamic_lighting = 1;  // ground normal maps where the shader pages are chosen
};

// The sun's lens flare: a glow on the sun, then discs and rings strung along
// the line from the sun through the middle of the view.
struct FlareElement {
    float axial;      // 1 on the sun, 0 in the middle of the view, below 0 beyond it
    float colour[3];
    float half_size;  // on the plane one foot in front of the eye
    FlareKind kind;
};
constexpr FlareElement kSunFlare[] = {
    {1.0f, {0.9f, 0.85f, 0.7f}, 0.30f, kFlareGlow},  {0.55f, {0.25f, 0.35f, 0.2f}, 0.06f, kFlareDisc},
    {0.25f, {0.3f, 0.25f, 0.15f}, 0.04f, kFlareRing}, {-0.3f, {0.15f, 0.25f, 0.4f}, 0.10f, kFlareDisc},
    {-0.6f, {0.25f, 0.2f, 0.4f}, 0.18f, kFlareRing}, {-1.0f, {0.2f, 0.3f, 0.2f}, 0.07f, kFlareDisc},
};

std::string lighting_text(const TrackLight& l, const std::string& sky) {
    std::string s = sky;
    s += fmt("sun_vector [ %g %g %g ]\n", l.sun[0], l.sun[1], l.sun[2]);
    s += fmt("sun_color [ %g %g %g ]\n", l.sun_colour[0], l.sun_colour[1], l.sun_colour[2]);
    s += fmt("ambient [ %g %g %g ]\n", l.ambient[0], l.ambient[1], l.ambient[2]);
    s += fmt("global_ambient [ %g %g %g ]\n", l.global_ambient[0], l.global_ambient[1], l.global_ambient[2]);
    s += fmt("fog [ %g %g %g ] %g\n", l.fog[0], l.fog[1], l.fog[2], l.fog_density);
    s += fmt("near_plane %g\n", l.near_plane);
    s += fmt("far_plane %g\n", l.far_plane);
    s += fmt("dynamic_lighting %g\n", l.dynamic_lighting);
    for (const FlareElement& e : kSunFlare)
        s += fmt("flare_element [ 0 %g ] [ %g %g %g ] %g ", e.axial, e.colour[0], e.colour[1], e.colour[2],
                 e.half_size) +
             kFlareTextures[e.kind] + "\n";
    s += fmt("flare_vector [ %g %g %g ]\n", l.sun[0], l.sun[1], l.sun[2]);
    return s;
}

// Trackside statues: the tent between the start chute and the finish straight,
// banners along both facing the riders, straw bales in pairs on the inside of
// every turn of the lap, all well off the prepared beds.
std::vector<StatuePlace> trackside(const Course& c, const Course& chute) {
    std::vector<StatuePlace> out;
    auto beside = [&](const CentrePoint& p, float lateral, StatueKind kind, float yaw) {
        out.push_back({kind, p.x - p.dz * lateral, 0, p.z + p.dx * lateral, yaw});
    };
    // Yaws: a statue's front (-z) faces (-sin a, -cos a); its x axis is (cos a, -sin a).
    auto facing = [](float fx, float fz) { return std::atan2(-fx, -fz); };
    auto along = [](const CentrePoint& p) { return std::atan2(-p.dz, p.dx); };
    // Left of the chute, facing it: halfway to the finish straight.
    const CentrePoint& pits = point_at(chute, 0, 40);
    beside(pits, 45, kStatueTent, facing(pits.dz, -pits.dx));
    for (float at : {200.0f, 300.0f, 400.0f}) {  // right of the chute, past the gates
        const CentrePoint& p = point_at(chute, 0, at);
        beside(p, -28, kStatueBanner, facing(-p.dz, p.dx));
    }
    for (float at : {150.0f, 270.0f, 390.0f}) {  // left of the finish straight
        const CentrePoint& p = point_at(c, 0, at);
        beside(p, 30, kStatueBanner, facing(p.dz, -p.dx));
    }
    for (int leg = 0; leg < kLegs; leg++) {
        if (kCourse[leg].turn_deg == 0) continue;
        const float inside = kCourse[leg].turn_deg > 0 ? 1.0f : -1.0f;
        for (float at : {0.3f, 0.5f, 0.7f}) {
            const CentrePoint& p = point_at(c, leg, at);
            for (float shift : {-1.6f, 1.6f}) {
                CentrePoint q = p;
                q.x += p.dx * shift;
                q.z += p.dz * shift;
                beside(q, inside * 23, kStatueHayBale, along(p));
            }
        }
    }
    return out;
}

// A point beside centre point p: lateral feet to the left of its heading.
void beside_point(const CentrePoint& p, float lateral, float* x, float* z) {
    *x = p.x - p.dz * lateral;
    *z = p.z + p.dx * lateral;
}

float unit_random(uint32_t i, uint32_t j, uint32_t seed) { return float(texel_hash(i, j, seed) & 0xffffff) / 16777216.0f; }

// Trees stand well clear of both beds and their shoulders.
constexpr float kTreeClearance = 56;
constexpr float kTerrainMargin = 24;

struct Grove {
    int count;
    float radius;
    TreeKind main;  // most of its trees; the rest of the other kinds
};

// Billboards: groves and single trees on the fields around the course, and
// feather banners along the start chute and the finish straight facing each other.
std::string billboards_text(const Course& course, const Course& chute, const CourseIndex& index,
                            const CourseIndex& chute_index, float world) {
    std::string s;
    auto clear_of_course = [&](float x, float z) {
        float d;
        return x > kTerrainMargin && z > kTerrainMargin && x < world - kTerrainMargin && z < world - kTerrainMargin &&
               index.nearest(course, x, z, kTreeClearance, &d) < 0 &&
               chute_index.nearest(chute, x, z, kTreeClearance, &d) < 0;
    };
    auto tree = [&](float x, float z, TreeKind kind, uint32_t id) {
        static const float kHeights[kTreeKinds][2] = {{28, 44}, {22, 34}, {30, 42}};
        const float h = kHeights[kind][0] + (kHeights[kind][1] - kHeights[kind][0]) * unit_random(id, 1, 77);
        const float aspect = 0.46f + 0.08f * unit_random(id, 2, 77);
        // A little variety in the greens: some trees a shade darker or yellower.
        const int shade = int(unit_random(id, 3, 77) * 4);
        static const char* const kTints[4] = {"", "#e6eee0#", "#f4f0d8#", "#d8e0d8#"};
        s += fmt("[%.2f -0.50 %.2f] %.2f %.3f ", x, z, h, aspect) + kTints[shade] + kTreeTextures[kind] + "\n";
    };
    uint32_t id = 0;
    constexpr int kGroves = 18;
    for (int g = 0; g < kGroves; g++) {
        const float cx = 60 + (world - 120) * unit_random(uint32_t(g), 0, 91);
        const float cz = 60 + (world - 120) * unit_random(uint32_t(g), 1, 91);
        const Grove grove = {8 + int(unit_random(uint32_t(g), 2, 91) * 11), 30 + 30 * unit_random(uint32_t(g), 3, 91),
                             TreeKind(int(unit_random(uint32_t(g), 4, 91) * float(kTreeKinds)))};
        for (int i = 0; i < grove.count; i++, id++) {
            const float a = 2 * float(kPi) * unit_random(id, 5, 92), r = grove.radius * std::sqrt(unit_random(id, 6, 92));
            const float x = cx + std::cos(a) * r, z = cz + std::sin(a) * r;
            if (!clear_of_course(x, z)) continue;
            const TreeKind kind = unit_random(id, 7, 92) < 0.75f ? grove.main : TreeKind(int(unit_random(id, 8, 92) * 3) % 3);
            tree(x, z, kind, id);
        }
    }
    constexpr int kSingles = 60;
    for (int i = 0; i < kSingles; i++, id++) {
        const float x = world * unit_random(id, 9, 93), z = world * unit_random(id, 10, 93);
        if (clear_of_course(x, z)) tree(x, z, TreeKind(int(unit_random(id, 11, 93) * 3) % 3), id);
    }
    // Feather banners, 12 ft tall, on the shoulders facing across the gap
    // between the chute and the finish straight.
    int scheme = 0;
    auto banner = [&](const CentrePoint& p, float lateral) {
        float x, z;
        beside_point(p, lateral, &x, &z);
        s += fmt("[%.2f 0.00 %.2f] 12.00 0.250 ", x, z) + kBannerTextures[scheme++ % kBannerSchemes] + "\n";
    };
    for (float at = 60; at <= 420; at += 60) banner(point_at(chute, 0, at), 22);
    for (float at = 100; at <= 460; at += 60) banner(point_at(course, 0, at), -22);
    return s;
}

// The flaggers: the start flagger in front of the gates, who walks off to the
// chute's side before the drop; the lap flagger beside the finish line; and
// marshals ahead of three of the lap's gates, who wave the yellow flag while a
// rider is down before their gate.
std::string flaggers_text(const Course& course, const Course& chute) {
    constexpr float kHeight = 7, kAspect = 0.5f, kWalkTime = 2.5f;
    std::string s;
    float ax, az, bx, bz;
    const CentrePoint& front = point_at(chute, 0, kStartingGateAt + 20);
    beside_point(front, 0, &ax, &az);
    beside_point(front, 24, &bx, &bz);
    s += fmt("[%.2f 0 %.2f] [%.2f 0 %.2f] %g %g %g\n", ax, az, bx, bz, kHeight, kAspect, kWalkTime);
    for (const char* t : kStartFlaggerTextures) s += std::string(t) + "\n";
    const Checkpoint& finish = kCheckpoints[kLapCheckpoints - 1];
    beside_point(point_at(course, finish.leg, finish.at), -21, &ax, &az);
    s += fmt("[%.2f 0 %.2f] %g %g\n", ax, az, kHeight, kAspect);
    for (const char* t : kLapFlaggerTextures) s += std::string(t) + "\n";
    struct Post {
        int leg;
        float at, lateral;
        int gate;  // the checkpoint the marshal warns of trouble before
    };
    constexpr Post kPosts[] = {{2, 20, 22, 2}, {4, 20, -22, 4}, {6, 20, 22, 6}};
    for (const Post& p : kPosts) {
        beside_point(point_at(course, p.leg, p.at), p.lateral, &ax, &az);
        s += fmt("[%.2f 0 %.2f] %g %g %g -1 -1 -1 ", ax, az, kHeight, kAspect, p.gate) + kPostFlaggerTextures[0] +
             " " + kPostFlaggerTextures[1] + "\n";
    }
    return s;
}

// ---------------------------------------------------------------------------
// The path a robot rides: from the starting gates down the chute, into the lap at
// the join, to the finish line, and one more lap round to it.

// Speed limits over the obstacles (ft/s, before each skill's share): a pace
// that rolls over both peaks of a double and keeps the wheels down over the
// whoops; the tabletops are jumped.
float obstacle_limit(const Obstacle& o) {
    switch (o.shape) {
        case Shape::Tabletop: return 40;
        case Shape::Double: return 18;
        case Shape::Whoops: return 11;
        case Shape::Roller: return 38;
    }
    return 0;
}

float obstacle_length(const Obstacle& o) {
    switch (o.shape) {
        case Shape::Tabletop: return 16 + o.length + 18;
        case Shape::Double: return 15 + 20 + o.length + 15 + 20;
        case Shape::Whoops: return o.length * float(o.count);
        case Shape::Roller: return o.length;
    }
    return 0;
}

RidePoint ride_point(const Course& c, const CentrePoint& p) {
    const Leg& leg = c.legs[p.leg];
    RidePoint r{p.x, p.z, p.dx, p.dz, leg.turn_deg == 0 ? 0.0f : (leg.turn_deg > 0 ? leg.radius : -leg.radius), 0,
                false};
    // The tabletops are flown from the lip to the landing.
    if (!c.lap) return r;
    for (const Obstacle& o : kObstacles) {
        if (o.leg != p.leg) continue;
        // Slow from a little before the face to just past the landing.
        if (p.along >= o.at - 20 && p.along <= o.at + obstacle_length(o) + 10) {
            float l = obstacle_limit(o);
            r.limit = r.limit > 0 ? std::min(r.limit, l) : l;
        }
        if (o.shape == Shape::Tabletop && p.along > o.at + 16 && p.along < o.at + 16 + o.length) r.airborne = true;
    }
    return r;
}

RidePath ride_path(const Course& lap, const Course& chute, float finish_lap) {
    RidePath path;
    auto take = [&](const Course& c, size_t from, size_t to) {
        for (size_t i = from; i < to && i < c.points.size(); i++) path.points.push_back(ride_point(c, c.points[i]));
    };
    // From just past the starting gates: the followed line is joined to where
    // each robot stands on the grid.
    take(chute, size_t(kStartingGateAt + 2), chute.points.size());
    take(lap, size_t(std::lround(lap.leg_start[kJoinLeg])), lap.points.size());
    take(lap, 0, lap.points.size());
    take(lap, 0, size_t(finish_lap) + 2);
    // Each segment ends where the path comes nearest its gate, in race order.
    std::vector<const CentrePoint*> gates;
    for (const Checkpoint& cp : kChuteCheckpoints) gates.push_back(&point_at(chute, cp.leg, cp.at));
    for (int i = kFirstJoinedCheckpoint; i < kLapCheckpoints; i++)
        gates.push_back(&point_at(lap, kCheckpoints[i].leg, kCheckpoints[i].at));
    path.first_lap_segments = int(gates.size());
    for (int i = 0; i < kLapCheckpoints; i++) gates.push_back(&point_at(lap, kCheckpoints[i].leg, kCheckpoints[i].at));
    path.normal_lap_segments = kLapCheckpoints;
    int from = 0;
    for (const CentrePoint* g : gates) {
        int best = -1;
        float best_d2 = 4;  // within 2 ft
        for (int i = from; i < int(path.points.size()); i++) {
            float dx = path.points[size_t(i)].x - g->x, dz = path.points[size_t(i)].z - g->z;
            float d2 = dx * dx + dz * dz;
            if (d2 < best_d2) {
                best_d2 = d2;
                best = i;
            } else if (best >= 0 && d2 > 100) {
                break;
            }
        }
        if (best < 0) return {};
        path.segment_ends.push_back(best);
        from = best + 1;
    }
    return path;
}

}  // namespace

namespace {

// The minimap: the ground seen from above, one pixel a tile (x to the right,
// z downwards), dirt and grass by the tile map, lit by the track's shading and
// a little lighter the higher it lies.
Canvas paint_map(const TerrainRecord* t, const std::vector<uint8_t>& tilemap, int tiles) {
    Canvas c(tiles, tiles, 3, {0, 0, 0});
    const float dirt[3] = {168, 120, 78}, grass[3] = {88, 132, 70};
    const float span = std::max(t->max_height - t->min_height, 1.0f);
    for (int tz = 0; tz < tiles; tz++)
        for (int tx = 0; tx < tiles; tx++) {
            int tile = tilemap[size_t(tz) * tiles + tx];
            float k = tile == kTileDirt ? 1.0f : tile == kTileGrass ? 0.0f : 0.5f;
            size_t sample = (size_t(2 * tz + 1) * size_t(t->n) + size_t(2 * tx + 1)) * 3;
            float light = float(t->shading[sample]) / 128.0f;
            float height = (terrain_height_of(t, float(2 * tx + 1) * kCellSize, float(2 * tz + 1) * kCellSize) -
                            t->min_height) / span;
            float f = std::clamp(0.55f + 0.45f * light, 0.4f, 1.15f) * (0.85f + 0.3f * height);
            uint8_t rgb[3];
            for (int i = 0; i < 3; i++)
                rgb[i] = uint8_t(std::clamp(std::lround((dirt[i] * k + grass[i] * (1 - k)) * f), 0L, 255L));
            c.set(tx, tz, {rgb[0], rgb[1], rgb[2]});
        }
    return c;
}

}  // namespace

void track_rabbithill_write(DataSet* set) {
    Course course = trace_course(kCourse, kLegs, true, kLapX, kLapZ);
    // The lap must close on itself: back at the finish straight, heading +x again.
    if (std::fabs(course.end_x - kLapX) > 0.05f || std::fabs(course.end_z - kLapZ) > 0.05f ||
        std::fabs(std::remainder(course.end_heading, 2 * kPi)) > 1e-4) {
        set->errors.push_back("rabbithill: the course does not close");
        return;
    }
    // The chute must meet the lap where its join leg begins, heading the same way.
    Course chute = trace_course(kChute, kChuteLegs, false, kChuteX, kChuteZ);
    const CentrePoint& join = course.points[size_t(std::lround(course.leg_start[kJoinLeg]))];
    if (std::fabs(chute.end_x - join.x) > 0.05f || std::fabs(chute.end_z - join.z) > 0.05f ||
        std::fabs(std::remainder(chute.end_heading - std::atan2(join.dz, join.dx), 2 * kPi)) > 1e-3) {
        set->errors.push_back("rabbithill: the start chute does not meet the lap");
        return;
    }

    TerrainRecord* t = new TerrainRecord();
    if (!terrain_create(t, kSizeExponent, kCellSize)) {
        delete t;
        set->errors.push_back("rabbithill: no terrain");
        return;
    }
    CourseIndex index(course, t->world_size), chute_index(chute, t->world_size);
    std::vector<IndexedCourse> courses = {{course, index}, {chute, chute_index}};
    int n = t->n;
    std::vector<float> raw(size_t(n) * n);
    float lo = 1e30f, hi = -1e30f;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            float h = ground_height(courses, float(i) * kCellSize, float(j) * kCellSize);
            raw[size_t(j) * n + i] = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    lo = std::floor(lo);
    hi = std::ceil(hi);

    // "terrain.hf" with the heights inline; the terrain keeps the quantised
    // heights so that its shading matches what the game recomputes.
    std::string hf = fmt("%g %g %g %g\n:", kSizeExponent, kCellSize, lo, hi);
    std::vector<uint8_t> bytes(hf.begin(), hf.end());
    bytes.reserve(bytes.size() + raw.size() * 2);
    t->min_height = lo;
    t->max_height = hi;
    for (size_t s = 0; s < raw.size(); s++) {
        long v = std::lround((raw[s] - lo) / (hi - lo) * 65535.0f);
        v = std::clamp(v, 0L, 65535L);
        bytes.push_back(uint8_t(v & 0xff));
        bytes.push_back(uint8_t(v >> 8));
        terrain_set_sample16(t, int64_t(s), uint16_t(v));
    }
    add(set, "desc", "Rabbit Hill\n");
    add(set, "terrain.hf", bytes.data(), bytes.size());

    // Shading under the track's own light.
    TrackLight light;
    Lighting saved = g_lighting;
    g_lighting = lighting_defaults();
    for (int c = 0; c < 3; c++) {
        g_lighting.sun_vector[c] = light.sun[c];
        g_lighting.sun_colour[c] = light.sun_colour[c];
        g_lighting.ambient[c] = light.ambient[c];
    }
    float len = std::sqrt(light.sun[0] * light.sun[0] + light.sun[1] * light.sun[1] + light.sun[2] * light.sun[2]);
    for (float& c : g_lighting.sun_vector) c /= len;
    terrain_reshade_rect(t, 0, 0, n - 1, n - 1);
    g_lighting = saved;
    std::string ppm = fmt("P6\n%g %g\n255\n", n, n);
    std::vector<uint8_t> shading(ppm.begin(), ppm.end());
    shading.insert(shading.end(), t->shading, t->shading + size_t(n) * n * 3);
    add(set, "shadingx2.ppm", shading.data(), shading.size());

    // Tile map: dirt on the track bed, grass elsewhere, and at the edge of the
    // bed the transition tile whose dirt corners are the corners on the bed.
    int tiles = 1 << kSizeExponent;
    int corners_side = tiles + 1;
    std::vector<uint8_t> on_bed(size_t(corners_side) * corners_side);
    for (int cz = 0; cz < corners_side; cz++)
        for (int cx = 0; cx < corners_side; cx++) {
            float d;
            float x = 2.0f * float(cx) * kCellSize, z = 2.0f * float(cz) * kCellSize;
            on_bed[size_t(cz) * corners_side + cx] = index.nearest(course, x, z, kHalfWidth + 3.0f, &d) >= 0 ||
                                                      chute_index.nearest(chute, x, z, kHalfWidth + 3.0f, &d) >= 0;
        }
    std::vector<uint8_t> tilemap(size_t(tiles) * tiles);
    for (int tz = 0; tz < tiles; tz++)
        for (int tx = 0; tx < tiles; tx++) {
            auto bed = [&](int dx, int dz) { return on_bed[size_t(tz + dz) * corners_side + tx + dx]; };
            int mask = bed(0, 0) << 3 | bed(1, 0) << 2 | bed(0, 1) << 1 | bed(1, 1);
            // Corner bits: 3 low x low z, 2 high x low z, 1 low x high z, 0 high x high z.
            int tile = mask == 15 ? kTileDirt : mask == 0 ? kTileGrass : tile_transition_index(mask);
            tilemap[size_t(tz) * tiles + tx] = uint8_t(tile);
        }
    add(set, "tilemap", tilemap.data(), tilemap.size());
    add(set, "map.png", canvas_png(paint_map(t, tilemap, tiles)));
    add(set, "lighting", lighting_text(light, sky_faces_write(set, "rabbithill", light.sun, kRabbitHillHaze)));

    // Timing gates: the starting gates across the start chute, facing along
    // it, then the checkpoints: the lap's, then the chute's. The first lap
    // rides the chute into the lap past the join; every further lap goes round.
    std::string gates = "startinggate:\n";
    const CentrePoint& start = point_at(chute, 0, kStartingGateAt);
    float angle = std::atan2(-start.dx, -start.dz);  // bikes face (-sin a, -cos a)
    for (int g = 0; g < kStartingGates; g++) {
        float side = (float(g) - (kStartingGates - 1) / 2.0f) * kStartingGateSpacing;
        float x = start.x - start.dz * side, z = start.z + start.dx * side;
        gates += fmt("[%.4f %.4f %.4f] %.7f\n", x, 0.0, z, angle);
    }
    gates += "checkpoints:\n";
    auto checkpoint = [&](const Course& c, const Checkpoint& cp) {
        const CentrePoint& p = point_at(c, cp.leg, cp.at);
        float y = terrain_height_of(t, p.x, p.z) + 4.0f;
        gates += fmt("%g [%.4f %.4f %.4f] [%.6f %.6f %.6f]\n", kCheckpointRadius, p.x, y, p.z, p.dx, 0.0, p.dz);
    };
    for (const Checkpoint& cp : kCheckpoints) checkpoint(course, cp);
    for (const Checkpoint& cp : kChuteCheckpoints) checkpoint(chute, cp);
    gates += "firstlap:\n";
    for (int i = 0; i < int(sizeof(kChuteCheckpoints) / sizeof(kChuteCheckpoints[0])); i++)
        gates += fmt("%g ", kLapCheckpoints + i);
    for (int i = kFirstJoinedCheckpoint; i < kLapCheckpoints; i++) gates += fmt("%g ", i);
    gates += "\nnormallap:\n";
    for (int i = 0; i < kLapCheckpoints; i++) gates += fmt("%g ", i);
    gates += "\n";
    add(set, "timing_gates", gates);
    add(set, "statues", statues_file_text(trackside(course, chute)));
    add(set, "billboards", billboards_text(course, chute, index, chute_index, t->world_size));
    add(set, "flaggers", flaggers_text(course, chute));

    // The robots' riding lines at every skill, so that they ride out of the box.
    RidePath path = ride_path(course, chute, course.leg_start[0] + kCheckpoints[kLapCheckpoints - 1].at);
    static const char* const kLineFiles[3] = {"lines_novice", "lines_amateur", "lines_expert"};
    for (int skill = 0; skill < 3; skill++) {
        std::string lines = riding_lines_text(path, t, skill);
        if (lines.empty()) {
            set->errors.push_back("rabbithill: no riding lines");
            break;
        }
        add(set, kLineFiles[skill], lines);
    }

    terrain_free(t);
    delete t;
}
