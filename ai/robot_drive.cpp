#include "ai/robot_drive.h"

#include "ai/line_follow.h"
#include "bike/bike_ground.h"
#include "bike/bike_settings.h"
#include "bike/drivetrain.h"
#include "bike/phys_helpers.h"
#include "bike/rider_progress.h"
#include "bike/steering.h"
#include "engine/race_state.h"
#include "platform/vorn_array.h"
#include "world/terrain_query.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kG = 32;                 // ft/s^2
constexpr float kMaxTurnRadius = 1.0e6f;  // feet: a lean of 0 rides straight
constexpr float kNoTakeOff = 1.0e6f;      // seconds

int g_nonfinite = 0;

// Every value the drivers hand on passes here: a value that is not finite
// would poison the physics, so it is counted and written as 0.
float finite(float v) {
    if (std::isfinite(v)) return v;
    g_nonfinite++;
    return 0;
}

Vec3f finite(Vec3f v) { return {finite(v.x), finite(v.y), finite(v.z)}; }

float clamp01(float v) { return phys_clamp(v, 0, 1); }

bool crashed(const Bike* b) { return b->crash_timer >= 1; }

float seconds_since(int32_t tick) { return float(g_race.tick - tick) * float(kTick); }

Vec3f body_pos(dBodyID body) { return phys_vec(dBodyGetPosition(body)); }

// Column k of the frame's rotation: its body axis k in the world.
Vec3f frame_axis(const Bike* b, int k) {
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    return {float(r[k]), float(r[4 + k]), float(r[8 + k])};
}

Vec3f forward_of(const Bike* b) { return -frame_axis(b, 2); }

// A world vector in the frame's body coordinates.
Vec3f to_frame(const Bike* b, Vec3f v) {
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    Vec3f x = {float(r[0]), float(r[4]), float(r[8])}, y = {float(r[1]), float(r[5]), float(r[9])},
          z = {float(r[2]), float(r[6]), float(r[10])};
    return {vec_dot(v, x), vec_dot(v, y), vec_dot(v, z)};
}

float roll_rate(const Bike* b) { return to_frame(b, phys_vec(dBodyGetAngularVel(b->bodies[kBodyFrame]))).z; }

const LinePoint* line_points(const Bike* b) { return vorn_array_items<LinePoint>(&b->followed_line); }

Vec3f point_at(const LinePoint& p) { return {p.x, p.y, p.z}; }

int clamp_index(const Bike* b, int i) { return std::clamp(i, 0, std::max(b->followed_line.count - 1, 0)); }

Vec3f line_point(const Bike* b, int i) { return point_at(line_points(b)[clamp_index(b, i)]); }

float line_speed(const Bike* b, int i) { return std::fabs(line_points(b)[clamp_index(b, i)].speed); }

// The line's position at a real index, linear between its neighbours.
Vec3f line_position(const Bike* b, double at) {
    int i = int(std::floor(at));
    float t = float(at - i);
    Vec3f p = line_point(b, i), q = line_point(b, i + 1);
    return p + (q - p) * t;
}

// The first point from k on (up to 20 ahead) that is airborne with the next
// one too: where the line leaves the ground; -1 when none.
int take_off_index(const Bike* b, int k) {
    const LinePoint* p = line_points(b);
    int end = std::min(k + 20, b->followed_line.count);
    for (int j = std::max(k, 0); j < end && j + 1 < b->followed_line.count; j++)
        if (std::signbit(p[j].speed) && std::signbit(p[j + 1].speed)) return j;
    return -1;
}

float horizontal_distance2(Vec3f a, Vec3f b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// 1 when the ground-plane segments p-q and a-b cross (each one's ends on
// opposite sides of the other's line).
bool edges_cross(Vec3f p, Vec3f q, Vec3f a, Vec3f b) {
    return race_segment_crosses(p, q, a, b) && race_segment_crosses(a, b, p, q);
}

// A bike's footprint in the driver: 4 ft wide, from 4 ft behind it to 4 ft
// plus a second of its speed ahead, at ground height 0.
void footprint_of(Vec3f out[4], const Bike* b, const VelocityFrame& f) {
    Vec3f c = body_pos(b->bodies[kBodyFrame]);
    c.y = 0;
    ai_footprint_corners(out, c, f, -2, -4 - f.speed, 2, 4);
}

// A bike's footprint with its velocity frame, and the bounds of its corners
// in x and z. Both are made from the frame body's position and velocity
// alone, so a footprint made from the same six numbers is the same footprint:
// each slot keeps the last one made with the numbers it came from, and the
// robots looking at the field make each bike's once a tick.
struct CornerBounds {
    float lo_x, hi_x, lo_z, hi_z;
};
struct Footprint {
    VelocityFrame frame;
    Vec3f corners[4];
    bool bounded;  // every corner finite
    CornerBounds bounds;
};

// What the field look reads of a slot for every robot: the body its footprint
// was made for with the addresses of that body's position and velocity (fixed
// for a body, so kept), the bits of the six numbers the footprint was made
// from and, apart from these, its corner bounds; all of the plane for a
// footprint with a corner that is not finite, so that it is never passed over.
struct FootprintMemo {
    dBodyID body = nullptr;  // none: not made
    const dReal* pos;
    const dReal* vel;
    uint64_t made_from[6];  // position, then linear velocity, bit for bit
};
FootprintMemo g_memos[kRiderSlots];
CornerBounds g_bounds[kRiderSlots];
Footprint g_footprints[kRiderSlots];

// The slots holding a bike, in slot order, with the slot table they were
// listed from: listed again whenever the race's table differs from it.
struct FieldList {
    const Bike* listed_from[kRiderSlots] = {};
    uint8_t slots[kRiderSlots];
    int count = 0;
};
FieldList g_field;
static_assert(kRiderSlots <= 256);
// While held, g_field and every listed slot's footprint stand for the field
// as it is: the look neither lists the table again nor reads other bodies.
bool g_field_held = false;

const FieldList& field_list() {
    FieldList& f = g_field;
    if (std::memcmp(f.listed_from, g_race.bikes, sizeof f.listed_from) != 0) {
        std::memcpy(f.listed_from, g_race.bikes, sizeof f.listed_from);
        f.count = 0;
        for (int s = 0; s < kRiderSlots; s++)
            if (g_race.bikes[s]) f.slots[f.count++] = uint8_t(s);
    }
    return f;
}

void bound_corners(Footprint* f) {
    f->bounded = true;
    for (const Vec3f& c : f->corners) f->bounded = f->bounded && std::isfinite(c.x) && std::isfinite(c.z);
    if (!f->bounded) return;
    CornerBounds& o = f->bounds;
    o.lo_x = o.hi_x = f->corners[0].x;
    o.lo_z = o.hi_z = f->corners[0].z;
    for (const Vec3f& c : f->corners) {
        o.lo_x = std::min(o.lo_x, c.x);
        o.hi_x = std::max(o.hi_x, c.x);
        o.lo_z = std::min(o.lo_z, c.z);
        o.hi_z = std::max(o.hi_z, c.z);
    }
}

void make_footprint(Footprint* f, const Bike* b) {
    f->frame = ai_velocity_frame(b);
    footprint_of(f->corners, b, f->frame);
    bound_corners(f);
}

uint64_t bits_of(const dReal* v) {
    uint64_t u;
    static_assert(sizeof u == sizeof *v);
    std::memcpy(&u, v, sizeof u);
    return u;
}

// The slot's footprint brought up to its bike's frame body now: made again
// when any of the six numbers differs in any bit from what it was made from.
void update_slot(int s, const Bike* b) {
    FootprintMemo& m = g_memos[s];
    dBodyID frame = b->bodies[kBodyFrame];
    if (m.body != frame) {
        m.body = frame;
        m.pos = dBodyGetPosition(frame);
        m.vel = dBodyGetLinearVel(frame);
        m.made_from[0] = ~bits_of(m.pos);  // differs: made below
    }
    const dReal* pos = m.pos;
    const dReal* vel = m.vel;
    uint64_t now[6] = {bits_of(pos), bits_of(pos + 1), bits_of(pos + 2),
                       bits_of(vel), bits_of(vel + 1), bits_of(vel + 2)};
    uint64_t differ = 0;
    for (int i = 0; i < 6; i++) differ |= now[i] ^ m.made_from[i];
    if (differ == 0) return;
    std::memcpy(m.made_from, now, sizeof now);
    Footprint& f = g_footprints[s];
    make_footprint(&f, b);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    g_bounds[s] = f.bounded ? f.bounds : CornerBounds{-kInf, kInf, -kInf, kInf};
}

// Footprints whose corner bounds lie this far apart (feet) have no edges that
// cross: the edges lie within the bounds, and the margin is far beyond the
// rounding of the crossing test's products.
constexpr float kFootprintMargin = 1;

// A footprint's corner bounds widened by the margin on every side.
CornerBounds widened(const CornerBounds& a) {
    return {a.lo_x - kFootprintMargin, a.hi_x + kFootprintMargin, a.lo_z - kFootprintMargin,
            a.hi_z + kFootprintMargin};
}

// Whether corner bounds t lie apart from widened bounds w, tested without
// branches: in a large field most footprints are apart, but which of the
// four sides a footprint lies beyond is no guide to the next one's.
bool apart(const CornerBounds& w, const CornerBounds& t) {
    return (t.lo_x > w.hi_x) | (t.hi_x < w.lo_x) | (t.lo_z > w.hi_z) | (t.hi_z < w.lo_z);
}

// The friction angle of a grip, at most 67.5 degrees. The ground has few
// grips, so the angles of the last few are kept with the bits of the grip
// each came from (the oldest one replaced).
float friction_angle(float mu) {
    constexpr int kKept = 8;
    static uint32_t kept_bits[kKept];
    static float kept_angle[kKept];
    static int kept = 0, oldest = 0;
    uint32_t bits;
    std::memcpy(&bits, &mu, sizeof bits);
    for (int i = 0; i < kept; i++)
        if (kept_bits[i] == bits) return kept_angle[i];
    float angle = std::min(std::atan(std::max(mu, 0.0f)), 3 * kPi / 8);
    int at = kept < kKept ? kept++ : std::exchange(oldest, (oldest + 1) % kKept);
    kept_bits[at] = bits;
    kept_angle[at] = angle;
    return angle;
}

// The ground's lean window at a point: its normal's angle in the frame's axes
// and the friction angle of the tile there (at most 67.5 degrees).
void grip_window(const Bike* b, Vec3f at, float lean, float* lo, float* hi) {
    float n[3] = {0, 1, 0};
    if (g_race.terrain) terrain_normal_at(g_race.terrain, at.x, at.z, n);
    Vec3f local = to_frame(b, {n[0], n[1], n[2]});
    float e = std::atan2(local.x, local.y);
    float mu = g_bike_ground ? ground_tile_at(g_bike_ground, at.x, at.z)->friction[0] : 1.0f;
    float m = friction_angle(mu);
    *lo = lean - e - m;
    *hi = lean - e + m;
}

// Both wheels' vertical contact forces of the last step in multiples of the bike's weight.
float load_factor(const Bike* b) {
    float f = 0;
    for (const WheelContact& w : b->wheels)
        if (w.depth > 0) f += float(w.feedback.f1[1]);
    return b->total_mass > 0 ? f / (kG * b->total_mass) : 1;
}

float steering_angle(const Bike* b) { return float(dJointGetHingeAngle(b->joints[kJointSteering])); }
float steering_rate(const Bike* b) { return float(dJointGetHingeAngleRate(b->joints[kJointSteering])); }

void set_steer(Bike* b, float v) { bike_set_steer(b, finite(v)); }

}  // namespace

int ai_drive_nonfinite_count() { return g_nonfinite; }

VelocityFrame ai_velocity_frame(const Bike* b) {
    Vec3f v = phys_vec(dBodyGetLinearVel(b->bodies[kBodyFrame]));
    float s = vec_length(v);
    if (!(s > 1e-6f) || !std::isfinite(s)) return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0};
    return {{-v.z / s, 0, v.x / s}, {0, 1, 0}, v * (-1 / s), s};
}

void ai_footprint_corners(Vec3f out[4], Vec3f c, const VelocityFrame& f, float side_min, float ahead_max,
                          float side_max, float behind_max) {
    for (int k = 0; k < 4; k++)
        out[k] = c + f.side * (k < 2 ? side_min : side_max) + f.back * (k == 1 || k == 2 ? behind_max : ahead_max);
}

float ai_turn_radius(const Bike* b, Vec3f p, float a, const VelocityFrame& f) {
    Vec3f d = p - body_pos(b->bodies[kBodyFrame]);
    double s = vec_dot(d, f.side), ahead = -vec_dot(d, f.back);
    if (!(ahead > 0)) return s >= 0 ? 10 : -10;
    // The nearest point of the current turning circle (centre at lateral a) to p,
    // and p pushed twice as far away from it.
    double aa = a, r = std::fabs(aa);
    double len = std::hypot(aa - s, ahead);
    double cx = len > 0 ? aa - r * (aa - s) / len : s, cz = len > 0 ? r * ahead / len : ahead;
    double s2 = s + 2 * (s - cx), f2 = ahead + 2 * (ahead - cz);
    if (std::fabs(s2) < 1e-6) s2 = s2 < 0 ? -1e-6 : 1e-6;
    return float((s2 * s2 + f2 * f2) / (2 * s2));
}

float ai_avoid_bikes(Bike* b, float a, const VelocityFrame& f, float speed, float target, const Bike* o) {
    float t = std::min((float(g_race.tick) - float(g_race.start_tick)) * float(kTick), 100.0f);
    float fade = clamp01((t - 3) * 0.5f) * clamp01((120 - t) * 0.01f);
    float keep_off = 12 + 8 * fade;
    Vec3f own = body_pos(b->bodies[kBodyFrame]), at = body_pos(o->bodies[kBodyFrame]);
    float d = vec_length(at - own);
    // The other bike's speed along the robot's path: its velocity without the
    // part toward or away from the robot's turning centre.
    Vec3f q = own + f.side * a;
    Vec3f u = phys_vec(dBodyGetLinearVel(o->bodies[kBodyFrame]));
    Vec3f radial = vec_normalize_or(at - q, {0, 0, 0});
    u = u - radial * vec_dot(u, radial);
    float along = vec_dot(u, f.back) < 0 ? vec_length(u) : 0;
    if (d >= keep_off) {
        if (along < target) {
            float tc = (speed - along) / 5;
            float x = (speed * tc - 2.5f * tc * tc) - (along * tc + d);
            if (x > -keep_off) {
                target += (along - target) * clamp01((x + keep_off) / 3);
                for (int32_t& id : b->held_line_ids) id = 0;
            }
        }
        return target;
    }
    float capped = (1 - 0.25f * fade) * along;
    return capped <= target ? capped : target;
}

float ai_nearest_bike(const Bike* b, Vec3f dir, float sign) {
    Vec3f own = body_pos(b->bodies[kBodyFrame]);
    float best = 1000000;
    for (const Bike* o : g_race.bikes) {
        if (!o || o == b) continue;
        Vec3f d = body_pos(o->bodies[kBodyFrame]) - own;
        d.y = 0;
        if (vec_dot(d, dir) * sign < 0 || vec_dot(forward_of(o), dir) * sign >= 0) continue;
        best = std::min(best, vec_length2(d));
    }
    return best;
}

const Bike* ai_bike_ahead(const Bike* b, int pass_over_apart) {
    const bool held = g_field_held;
    const FieldList& field = held ? g_field : field_list();
    bool others = false;
    for (int n = 0; n < field.count && !others; n++) {
        const Bike* o = g_race.bikes[field.slots[n]];
        others = o && o != b;
    }
    if (!others) return nullptr;  // a robot alone looks at nothing
    Footprint mine;
    make_footprint(&mine, b);
    const Vec3f own = body_pos(b->bodies[kBodyFrame]);
    if (!held)
        for (int n = 0; n < field.count; n++) {
            const Bike* o = g_race.bikes[field.slots[n]];
            if (o && o != b) update_slot(field.slots[n], o);
        }
    // The listed places (in list order) whose footprint may cross mine. A
    // footprint with a corner that is not finite is apart from none.
    uint8_t near[kRiderSlots];
    int near_count = 0;
    if (pass_over_apart && mine.bounded) {
        const CornerBounds w = widened(mine.bounds);
        for (int n = 0; n < field.count; n++) {
            near[near_count] = uint8_t(n);
            near_count += !apart(w, g_bounds[field.slots[n]]);
        }
    } else {
        for (int n = 0; n < field.count; n++) near[near_count++] = uint8_t(n);
    }
    const Bike* nearest = nullptr;
    float nearest_d2 = 1000000;
    for (int k = 0; k < near_count; k++) {
        const int s = field.slots[near[k]];
        const Bike* o = g_race.bikes[s];
        if (!o || o == b) continue;
        const Footprint& theirs = g_footprints[s];
        const Vec3f* m = mine.corners;
        const Vec3f* t = theirs.corners;
        for (int e = 0; e < 4; e++) {
            if (!edges_cross(m[e], m[(e + 1) % 4], t[e], t[(e + 1) % 4])) continue;
            Vec3f at = body_pos(o->bodies[kBodyFrame]);
            float d2 = horizontal_distance2(at, own);
            if (d2 < nearest_d2 && vec_dot(at - own, mine.frame.back) < vec_dot(own - at, theirs.frame.back)) {
                nearest_d2 = d2;
                nearest = o;
            }
            break;
        }
    }
    return nearest;
}

void ai_field_hold() {
    const FieldList& field = field_list();
    for (int n = 0; n < field.count; n++) update_slot(field.slots[n], g_race.bikes[field.slots[n]]);
    g_field_held = true;
}

void ai_field_renew(int s) {
    if (s >= 0 && s < kRiderSlots && g_race.bikes[s]) update_slot(s, g_race.bikes[s]);
}

void ai_field_release() { g_field_held = false; }

void ai_speed_control(Bike* b, float v, float target) {
    bool down = crashed(b);
    if (b->wheels[kWheelRear].depth > 0) {
        float throttle = 0, brake = 0;
        if (v < target - 1)
            throttle = 1;
        else if (v < target)
            throttle = 1 - (v - (target - 1));
        else
            brake = clamp01(v - target);
        bike_set_throttle(b, down ? 0 : finite(throttle));
        bike_set_front_brake(b, finite(brake));
        bike_set_rear_brake(b, finite(brake));
        float clutch = 1;
        if (b->gear == 0) clutch = clamp01((bike_engine_rpm(b) - (b->model.downshift_rpm - 1000)) / 1000);
        bike_set_clutch(b, finite(clutch));
        return;
    }
    bike_set_front_brake(b, 0);
    bike_set_rear_brake(b, 0);
    bike_set_clutch(b, 1);
    float pitch = to_frame(b, phys_vec(dBodyGetAngularVel(b->bodies[kBodyFrame]))).x;
    float front_y = body_pos(b->bodies[kBodyFrontWheel]).y, rear_y = body_pos(b->bodies[kBodyRearWheel]).y;
    if (pitch < -kPi / 4 || (pitch < 0 && rear_y > front_y)) {
        bike_set_throttle(b, down ? 0 : 1);
        bike_set_clutch(b, 0.125f);
        return;
    }
    bike_set_throttle(b, 0);
    if (front_y > rear_y + 1 && pitch >= -kPi / 8) {
        bike_set_clutch(b, 0);
        bike_set_rear_brake(b, 1);
    } else {
        bike_set_clutch(b, 0.125f);
    }
}

void ai_drive(Bike* b) {
    int count = b->followed_line.count;
    if (count <= 0) return;
    if (seconds_since(b->last_advance) > 3) {
        b->careful_level = 3;
        return;
    }
    bike_set_sit_dab(b, 0);
    const double nearest = ai_line_nearest_point(b);
    const int k = clamp_index(b, int(std::floor(nearest)));
    const VelocityFrame vf = ai_velocity_frame(b);
    const float v = vf.speed;
    const Vec3f own = body_pos(b->bodies[kBodyFrame]);
    float target = line_speed(b, k) + (line_speed(b, k + 1) - line_speed(b, k)) * float(nearest - k);

    // Seconds to the take-off ahead, if any.
    int jump = take_off_index(b, k);
    float tt = kNoTakeOff;
    if (jump >= 0 && v > 0) tt = std::min(float(jump - k) * 0.25f + vec_length(own - line_point(b, k)) / v, kNoTakeOff);

    // Lean from the load on the wheels; the current turn's radius from the lean.
    float g = std::max(1.0f, load_factor(b) - 1);
    float lean_rate_limit = kPi / g;
    const float lean = phys_body_lean_angle(b->bodies[kBodyFrame]);
    float a = -v * v / (kG * g * std::tan(lean));
    if (!(std::fabs(a) <= kMaxTurnRadius)) a = std::signbit(a) ? -kMaxTurnRadius : kMaxTurnRadius;

    const Bike* nearest_bike = ai_bike_ahead(b, 1);
    if (nearest_bike) target = ai_avoid_bikes(b, a, vf, v, target, nearest_bike);

    // The point to steer for.
    float gain = 4;
    Vec3f aim;
    if (b->next_gate < 1) {
        aim = line_position(b, nearest + 4);
    } else {
        int ahead = 0;
        for (int i = k + 1; i <= k + 6 && i < count; i++) {
            Vec3f d = line_point(b, i) - own;
            float fwd = -vec_dot(d, vf.back);
            if (!(fwd > 0) || std::fabs(vec_dot(d, vf.side)) > 0.125f * fwd) break;
            ahead++;
        }
        float q = clamp01((20 - float(ahead)) / 17);
        gain = 4 * q;
        lean_rate_limit *= q;
        if (tt >= 2) {
            aim = line_position(b, nearest + (ahead > 4 && std::fabs(lean) < kPi / 8 ? 3 : 2));
        } else {
            // Close to a take-off the robot aims along the ramp.
            float w = clamp01((2 - tt) * 2);
            Vec3f p = line_point(b, k + 3), ramp = own + line_point(b, jump + 3) - line_point(b, jump);
            aim = p + (ramp - p) * w;
        }
    }
    float radius = ai_turn_radius(b, aim, a, vf);
    float lean_target = std::atan2(-v * v / radius, kG * g);

    // The ground's grip under the next points and ahead of the front wheel.
    float before = lean_target;
    for (int i = k + 4; i >= k; i--) {
        float lo, hi;
        grip_window(b, line_point(b, i), lean, &lo, &hi);
        lean_target = std::clamp(lean_target, lo, std::max(lo, hi));
    }
    {
        dBodyID front = b->bodies[kBodyFrontWheel];
        Vec3f at = body_pos(front) + phys_vec(dBodyGetLinearVel(front)) * 0.25f;
        float lo, hi;
        grip_window(b, at, lean, &lo, &hi);
        lean_target = std::clamp(lean_target, lo, std::max(lo, hi));
    }
    if (lean_target != before) {
        target = std::min(target, std::sqrt(std::tan(std::fabs(lean_target)) * g * std::fabs(radius) * kG));
        b->lean_limit_tick = g_race.tick;
    }

    const WheelContact& fw = b->wheels[kWheelFront];
    float slip_speed = vec_length(fw.velocity);
    float grip = fw.depth > 0 ? clamp01((16 - slip_speed) / 16) : 1;
    if (v < 7.5f) {
        lean_target = 0;
        grip = 1;
    } else if (v < 10) {
        float h = clamp01((v - 7.5f) * 0.4f);
        lean_target *= h;
        grip = 1 - (1 - grip) * h;
    }
    if (tt < 3) {
        // Before a jump: full throttle, no slowing, nearly upright.
        float h = clamp01((3 - tt) * 0.5f);
        grip += (1 - grip) * h;
        target += (std::max(v, line_speed(b, k) + 2) - target) * h;
        float lim = kPi / 2 - 1.3744469f * h;
        lean_target = std::clamp(lean_target, -lim, lim);
        lean_rate_limit += (kPi / 8 - lean_rate_limit) * clamp01((3 - tt) / 3);
    }

    float rate = (lean_target - lean) * gain;
    if (std::signbit(rate) != std::signbit(lean)) lean_rate_limit *= 2;
    rate = std::clamp(rate, -lean_rate_limit, lean_rate_limit);
    bike_set_full_lock_speed(b, 1);
    bike_set_restricted_lock_speed(b, 50);
    bike_set_restricted_lock_angle(b, finite((1 + 4 * clamp01(std::fabs(rate) / kPi)) * kPi / 180));
    float roll = roll_rate(b);
    float held_rate = rate - std::clamp(rate - roll, -0.125f, 0.125f);

    float servo = bike_steer_servo(b, bike_front_slip_angle(b));
    float steer = servo;
    if (fw.depth > 0) steer = servo + ((roll - held_rate) * 4 - servo) * clamp01((4 - slip_speed) / 4);
    set_steer(b, std::clamp(finite(steer), -1.0f, 1.0f));

    ai_speed_control(b, v, finite(target));

    float x = grip * b->throttle;
    float previous = b->smoothed_throttle;
    if (seconds_since(b->lean_limit_tick) <= 0.125f)
        x = std::clamp(x, 0.0f, previous + 1.0f / 32);
    else
        x = std::clamp(x, previous - 1.0f / 32, 1.0f);
    if (b->crash_timer > 0) x = 0;
    x = clamp01(finite(x));
    b->smoothed_throttle = x;
    bike_set_throttle(b, x);
}

void ai_drive_careful(Bike* b) {
    int count = b->followed_line.count;
    if (count <= 0) return;
    if (seconds_since(b->last_advance) > 40) {
        // Lost for long: start again from a point of the line chosen by the clock.
        b->careful_level = 3;
        b->follow_index = int(uint32_t(g_race.tick) % uint32_t(count));
        b->last_advance = g_race.tick;
    }
    const Vec3f p = line_point(b, b->follow_index);
    const int k = ai_line_nearest_index(b);
    const int jump = take_off_index(b, k);
    bool down = crashed(b);

    if (seconds_since(b->last_advance) > 19) {
        // Stuck: the front wheel walked toward the target and the frame half lifted.
        dBodyID front = b->bodies[kBodyFrontWheel];
        Vec3f away = vec_normalize_or(body_pos(front) - p, {0, 0, 0});
        phys_push_velocity_toward(front, 2000, finite(away * -5.0f));
        phys_add_force(b->bodies[kBodyFrame], finite(Vec3f{0, 16 * b->total_mass, 0}));
        set_steer(b, std::clamp(-(steering_angle(b) + steering_rate(b)) * 0.25f, -1.0f, 1.0f));
        bike_set_sit_dab(b, down ? 0 : 1);
        bike_set_throttle(b, 0);
        bike_set_clutch(b, 0);
        bike_set_front_brake(b, 0);
        bike_set_rear_brake(b, 0);
        return;
    }

    float v = ai_velocity_frame(b).speed;
    Vec3f local = to_frame(b, p - body_pos(b->bodies[kBodyFrame]));
    const float lean = phys_body_lean_angle(b->bodies[kBodyFrame]);
    float limit, target = 15;
    float sit = 0;
    if (v >= 20) {
        limit = 0.5f;
    } else if (v >= 10) {
        limit = 0.5f * (1.0f / 3 + (v - 10) / 15);
    } else {
        limit = 1.0f / 6;
        if (std::fabs(lean) > 1.0f / 6) {
            sit = 1;
            target = 5;
        }
    }
    bike_set_sit_dab(b, sit);
    float lean_target;
    if (std::fabs(local.x) > -local.z || !(local.z < 0))
        lean_target = local.x >= 0 ? -limit : limit;
    else
        lean_target = std::clamp(0.5f * local.x / local.z, -limit, limit);
    if (-local.z < 4 * std::fabs(local.x) || (jump >= 0 && jump - k <= 8)) b->careful_level = 3;
    set_steer(b, std::clamp(2 * (roll_rate(b) - std::clamp(4 * (lean_target - lean), -4.0f, 4.0f)), -1.0f, 1.0f));
    ai_speed_control(b, v, target);
}
