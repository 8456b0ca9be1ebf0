/*
 * Packs a bike's state into a short byte frame, rebuilds the physics bodies from one, blends two
 * frames and finds the frame for a given tick in a ring of recorded ones. Each quantity is mapped
 * from a known range to a fraction of 0 to 1 and stored as an unsigned integer, low byte first, so
 * encoder and decoder must agree on every offset and range. Only the frame and rider bodies are
 * stored as positions and rotations; the other parts are stored as joint values and rebuilt from
 * their parents. The terrain's size and base height set the position range, so both sides need the
 * same terrain.
 */
#include "bike/bike_frame.h"

#include "bike/bike_crash.h"
#include "bike/drivetrain.h"
#include "bike/rotation.h"
#include "engine/race_state.h"
#include "world/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The largest codes of three, two and one byte. Each stands for a fraction of exactly 1.
constexpr uint32_t kU24 = 16777215, kU16 = 65535, kU8 = 255;
constexpr double kRiderReach = 16;     // ft each way from the frame
constexpr double kRpmTop = 32768;
// 45 degrees each way. steer_turns() uses a span of kPi / 2, which is twice this, so the two must
// change together.
constexpr double kSteerLock = kPi / 4;
constexpr double kFractionBias = 1.0 / 1024;  // of one step

// Field offsets of the version-5 frame.
constexpr int kOffPosition = 0, kOffQuat = 9, kOffSteer = 17, kOffSwingarm = 18, kOffFork = 19, kOffRider = 20,
              kOffRiderQuat = 26, kOffFrontWheel = 34, kOffRearWheel = 35, kOffState = 36, kOffRpm = 37;
// Version 4 has a rider slide in place of the rider offset and orientation.
constexpr int kV4Slide = 20, kV4FrontWheel = 21, kV4RearWheel = 22, kV4State = 23, kV4Rpm = 24;

// Sits in the low three bits where a gear would be. state_byte keeps gears at 0 to 6, so 7 is free
// as a mark.
constexpr uint8_t kStateCrashed = 7;
constexpr uint8_t kStateDab = 0x08;

// Low byte first whatever the machine's own order: 0x010203 in three bytes becomes 03 02 01.
// Shifts of a 32-bit value limit bytes to 4.
void put_uint(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) p[i] = uint8_t(v >> (8 * i));
}
uint32_t get_uint(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void put_fraction(uint8_t* p, double f, uint32_t max, int bytes) {
    put_uint(p, bike_frame_fraction_encode(f, max), bytes);
}
double get_fraction(const uint8_t* p, uint32_t max, int bytes) {
    return bike_frame_fraction_decode(get_uint(p, bytes), max);
}
double get_u8_value(uint32_t v) { return bike_frame_fraction_decode(v, kU8); }
double get_u8(const uint8_t* p) { return get_u8_value(*p); }

// (clamp(v, lo, hi) - lo) / (hi - lo); 0 for an empty range.
double span_fraction(double v, double lo, double hi) {
    // Covers a missing terrain and a joint without travel, and keeps std::clamp from getting lo
    // above hi. Otherwise -0.1 in the range -0.4 to 0 gives 0.3 / 0.4 = 0.75.
    if (!(hi > lo)) return 0;
    return (std::clamp(v, lo, hi) - lo) / (hi - lo);
}

void put_quat(uint8_t* p, const dReal* q) {
    // Each component goes from -1..1 to 0..1 and takes two bytes, eight in all. Zero has no exact
    // code: it is stored as 32767 and read back as about -0.000015, so a decoded quaternion is
    // only nearly of unit length.
    for (int i = 0; i < 4; i++) put_fraction(p + 2 * i, (std::clamp(double(q[i]), -1.0, 1.0) + 1) / 2, kU16, 2);
}
Quatd get_quat(const uint8_t* p) {
    Quatd q;
    for (int i = 0; i < 4; i++) q[size_t(i)] = 2 * get_fraction(p + 2 * i, kU16, 2) - 1;
    return q;
}

Vec3d to3(Vec3f v) { return {double(v.x), double(v.y), double(v.z)}; }
Vec3d sub(const Vec3d& a, const Vec3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3d add(const Vec3d& a, const Vec3d& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3d mul(const Vec3d& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
// A zero vector stays zero instead of being divided by its length.
Vec3d unit(const Vec3d& a) {
    double l = std::sqrt(vec3d_dot(a, a));
    return l > 0 ? mul(a, 1 / l) : Vec3d{0, 0, 0};
}

Quatd body_quat(dBodyID b) {
    const dReal* q = dBodyGetQuaternion(b);
    return {q[0], q[1], q[2], q[3]};
}
void set_quat(dBodyID b, const Quatd& q) {
    dQuaternion d = {q[0], q[1], q[2], q[3]};
    dBodySetQuaternion(b, d);
}
Vec3d body_position(dBodyID b) {
    const dReal* p = dBodyGetPosition(b);
    return {p[0], p[1], p[2]};
}
void set_position(dBodyID b, const Vec3d& p) { dBodySetPosition(b, p[0], p[1], p[2]); }
// A body-relative point in world coordinates.
Vec3d rel_point(dBodyID b, const Vec3d& p) {
    dVector3 out;
    dBodyGetRelPointPos(b, p[0], p[1], p[2], out);
    return {out[0], out[1], out[2]};
}

// Places body at the rel point of `parent` and gives it the parent's rotation,
// turned by `turn` when one is given.
void place(dBodyID body, dBodyID parent, const Vec3d& rel, const Quatd* turn) {
    // Both the point and the rotation are read from the parent body, so the parent must already be
    // in its new place. The turn is multiplied on the right and so acts about the parent's own
    // axes.
    set_position(body, rel_point(parent, rel));
    if (turn)
        set_quat(body, quat_multiply(body_quat(parent), *turn));
    else
        dBodySetQuaternion(body, dBodyGetQuaternion(parent));
}

// Turns by the 256 angles of a one-byte field, as half-angle cosines and
// sines: the steering and the wheels of every decoded frame take them from
// here instead of computing them.
struct HalfAngle {
    double c, s;
};
using HalfAngleTable = std::array<HalfAngle, 256>;
HalfAngleTable half_angles(double span, double lo) {
    HalfAngleTable t;
    for (int v = 0; v < 256; v++) {
        // Uses the same decoding as any one-byte field. For the steering, code 0 is -45 degrees,
        // 255 is +45 and 127 about -0.18, so no code is exactly straight ahead.
        double a = get_u8_value(uint32_t(v)) * span + lo;
        t[size_t(v)] = {std::cos(a / 2), std::sin(a / 2)};
    }
    return t;
}
const HalfAngleTable& steer_turns() {
    static const HalfAngleTable t = half_angles(kPi / 2, -kSteerLock);
    return t;
}
const HalfAngleTable& wheel_turns() {
    // Codes 0 and 255 are -180 and +180 degrees, which are the same wheel position.
    static const HalfAngleTable t = half_angles(2 * kPi, -kPi);
    return t;
}
// The turn about a unit axis by a table's angle.
Quatd turn_about(const Vec3d& u, const HalfAngle& h) { return {h.c, u[0] * h.s, u[1] * h.s, u[2] * h.s}; }

uint8_t state_byte(const Bike* b) {
    if (b->crash_timer > 0) {
        // Sixteenths of the crash, rounded so that the timer a nibble decodes
        // to, n * 127 / 15 + 1, encodes to the same nibble again (a plain
        // (t * 15 - 15) / 127 gives n - 1 for it).
        int32_t nibble = std::min<int32_t>(15, ((b->crash_timer - 1) * 15 + 14) / 127);
        // A timer of 9 gives (8 * 15 + 14) / 127 = 1 and the byte 0x17, which apply_state turns
        // back into 127 / 15 + 1 = 9. Timers above 128 also give nibble 15 and come back as 128.
        return uint8_t((nibble << 4) | kStateCrashed);
    }
    uint8_t g = uint8_t(std::clamp<int32_t>(b->gear, 0, 6));
    if (b->dab > 0) g |= kStateDab;
    // The fraction is cut off, so only full throttle gives 15. Gear 3 with a foot down and half
    // throttle gives 7 for the nibble and 0x7B for the byte.
    int throttle = int(std::clamp(b->throttle, 0.0f, 1.0f) * 15);
    return uint8_t(g | (throttle << 4));
}

// Applies the state byte; returns the dab flag of this frame.
bool apply_state(Bike* b, uint8_t g) {
    if ((g & 7) == kStateCrashed) {
        // Only the first crashed frame releases the rider; the following ones just set the timer.
        if (b->crash_timer == 0) bike_crash_release(b);
        b->throttle = 0;
        b->crash_timer = (g >> 4) * 127 / 15 + 1;
        return true;
    }
    // The bike was crashed and rides again. The decoder has already put the rider where the frame
    // says, so that pose is saved across the reseating and put back.
    if (b->crash_timer != 0) {
        dBodyID rider = b->bodies[kBodyRider];
        Vec3d p = body_position(rider);
        Quatd q = body_quat(rider);
        bike_rider_seat(b);
        set_position(rider, p);
        set_quat(rider, q);
    }
    b->crash_timer = 0;
    b->gear = bike_gear_choice(b, std::min(g & 7, 5));
    b->throttle = std::clamp(float(g >> 4) / 15.0f, 0.0f, 1.0f);
    return (g & kStateDab) != 0;
}

}  // namespace

BikeFrameSpace bike_frame_space() {
    const TerrainRecord* t = g_race.terrain;
    // Without a usable terrain the size is 0: every position then encodes as fraction 0 and
    // decodes to the origin.
    if (!t || !(t->world_size > 0)) return {0, 0};
    return {double(t->world_size), double(t->loaded_min_height)};
}

uint32_t bike_frame_fraction_encode(double f, uint32_t max) {
    if (!(f > 0)) return 0;  // NaN too
    // Returning here also keeps infinity and huge values away from the integer conversion below.
    if (f >= 1) return max;
    // The floor of f * max, lifted by a little of one step: a value decoded
    // from v is v / max, and turned into a position and back (x = E * f, and
    // x / E) it may come out a hair below v / max, which a plain floor would
    // encode as v - 1, losing a step with every decode and encode.
    return std::min(max, uint32_t(std::floor(f * max + kFractionBias)));
}

double bike_frame_fraction_decode(uint32_t v, uint32_t max) { return double(v) / double(max); }

void bike_frame_encode(const Bike* b, BikeFrame* frame) {
    uint8_t* o = frame->bytes;
    const BikeInfo& m = b->model;
    BikeFrameSpace s = bike_frame_space();
    dBodyID fb = b->bodies[kBodyFrame], rider = b->bodies[kBodyRider];
    const dReal* p = dBodyGetPosition(fb);
    // x and z run from 0 to the world's size, while height starts at the terrain's base and covers
    // the same span. Anything outside is held at the edge.
    put_fraction(o + kOffPosition + 0, span_fraction(p[0], 0, s.size), kU24, 3);
    put_fraction(o + kOffPosition + 3, span_fraction(p[1], s.base, s.base + s.size), kU24, 3);
    put_fraction(o + kOffPosition + 6, span_fraction(p[2], 0, s.size), kU24, 3);
    put_quat(o + kOffQuat, dBodyGetQuaternion(fb));

    double steer = dJointGetHingeAngle(b->joints[kJointSteering]);
    put_fraction(o + kOffSteer, span_fraction(steer, -kSteerLock, kSteerLock), kU8, 1);
    double arm = dJointGetHingeAngle(b->joints[kJointSwingarm]);
    // The joint moves between -travel and 0, so fraction 1 is the arm at angle 0 and 0 is full
    // travel. The fork below works the same way.
    put_fraction(o + kOffSwingarm, span_fraction(arm, -m.swingarm_travel, 0), kU8, 1);
    // The mark shares the swingarm's byte, so it has to be set after put_fraction has written that
    // byte whole.
    o[kOffSwingarm] |= kBikeFrameLiveBit;
    double fork = dJointGetSliderPosition(b->joints[kJointFork]);
    put_fraction(o + kOffFork, span_fraction(fork, -m.fork_travel, 0), kU8, 1);

    const dReal* r = dBodyGetPosition(rider);
    // The offset is taken along the world's axes, not the frame's, and the decoder adds it back
    // the same way. A rider thrown more than 16 ft away along an axis is held at that limit.
    for (int i = 0; i < 3; i++)
        put_fraction(o + kOffRider + 2 * i, span_fraction(r[i] - p[i], -kRiderReach, kRiderReach), kU16, 2);
    put_quat(o + kOffRiderQuat, dBodyGetQuaternion(rider));

    put_fraction(o + kOffFrontWheel, span_fraction(dJointGetHingeAngle(b->joints[kJointFrontAxle]), -kPi, kPi), kU8, 1);
    put_fraction(o + kOffRearWheel, span_fraction(dJointGetHingeAngle(b->joints[kJointRearAxle]), -kPi, kPi), kU8, 1);
    o[kOffState] = state_byte(b);
    // engine_speed is in radians per second: 1000 becomes about 9549 rpm. The decoder reverses
    // this.
    double rpm = double(b->engine_speed) * 60 / (2 * kPi);
    put_fraction(o + kOffRpm, span_fraction(rpm, 0, kRpmTop), kU16, 2);
}

int bike_frame_decode(Bike* b, std::span<const uint8_t> bytes, int version, int n) {
    bool v5 = version == kBikeFrameVersion;
    // The length must fit the version exactly. A mismatch returns 0 before any body is touched.
    if (!(v5 && bytes.size() == size_t(kBikeFrameBytes)) &&
        !(version == kBikeFrameVersionV4 && bytes.size() == size_t(kBikeFrameBytesV4)))
        return 0;
    const uint8_t* f = bytes.data();
    const BikeInfo& m = b->model;
    dBodyID* body = b->bodies;
    bool moving = g_race.tick > 0;

    // Rotations have to be read before the bodies are moved, because only positions are kept in
    // last_positions from one decode to the next.
    Quatd before[kBikeBodies];
    if (moving)
        for (int i = 0; i < kBikeBodies; i++) before[i] = body_quat(body[i]);

    BikeFrameSpace s = bike_frame_space();
    dBodyID frame = body[kBodyFrame];
    set_position(frame, {s.size * get_fraction(f + 0, kU24, 3), s.base + s.size * get_fraction(f + 3, kU24, 3),
                         s.size * get_fraction(f + 6, kU24, 3)});
    set_quat(frame, get_quat(f + kOffQuat));

    // These share one set of model coordinates. Only their differences are used, as offsets along
    // the parent's axes.
    Vec3d frame_rest = to3(m.frame_position), upper_rest = to3(m.fork_upper_position);
    Vec3d lower_rest = to3(m.fork_lower_position), arm_rest = to3(m.swingarm_position);
    Vec3d pivot = to3(m.swingarm_pivot);

    // The steering axis is the fork's own line, from the lower part up to the upper one.
    Quatd turn = turn_about(unit(sub(upper_rest, lower_rest)), steer_turns()[f[kOffSteer]]);
    place(body[kBodyForkUpper], frame, sub(upper_rest, frame_rest), &turn);

    double arm_travel = m.swingarm_travel;
    double theta = arm_travel * get_u8(f + kOffSwingarm) - arm_travel;
    Vec3d a = sub(arm_rest, pivot);
    double c = std::cos(theta), sn = std::sin(theta);
    // The arm's centre swings round the pivot, not round itself, so its offset from the pivot is
    // turned about x by theta and the body then gets the same turn.
    Vec3d turned = {a[0], a[1] * c - a[2] * sn, a[1] * sn + a[2] * c};
    turn = quat_from_axis_angle({1, 0, 0}, theta);
    place(body[kBodySwingarm], frame, add(sub(pivot, frame_rest), turned), &turn);

    double travel = m.fork_travel;
    // Runs from -travel to 0. Added along the leg, a negative slide draws the lower fork towards
    // the upper one: a 2 ft leg with 1 ft of travel is 1 ft long at code 0.
    double slide = travel * get_u8(f + kOffFork) - travel;
    Vec3d leg = sub(lower_rest, upper_rest);
    place(body[kBodyForkLower], body[kBodyForkUpper], add(leg, mul(unit(leg), slide)), nullptr);

    dBodyID rider = body[kBodyRider];
    Vec3d rider_rest = to3(m.rider_position);
    if (v5) {
        Vec3d at = body_position(frame);
        for (int i = 0; i < 3; i++) at[size_t(i)] += 2 * kRiderReach * get_fraction(f + kOffRider + 2 * i, kU16, 2) - kRiderReach;
        set_position(rider, at);
        set_quat(rider, get_quat(f + kOffRiderQuat));
    } else {
        // Version 4 knows only how far the rider has slid along one axis of the bike, so the rider
        // takes the frame's rotation.
        double t = m.rider_slide_min + (m.rider_slide_max - m.rider_slide_min) * get_u8(f + kV4Slide);
        Vec3d rel = add(mul(unit(to3(m.rider_slide_axis)), t), sub(rider_rest, frame_rest));
        place(rider, frame, rel, nullptr);
    }

    const Vec3d axle = {-1, 0, 0};
    // The wheels come last because they hang on the lower fork and the swingarm placed above.
    turn = turn_about(axle, wheel_turns()[f[v5 ? kOffFrontWheel : kV4FrontWheel]]);
    place(body[kBodyFrontWheel], body[kBodyForkLower], sub(to3(m.front.position), lower_rest), &turn);
    turn = turn_about(axle, wheel_turns()[f[v5 ? kOffRearWheel : kV4RearWheel]]);
    place(body[kBodyRearWheel], body[kBodySwingarm], sub(to3(m.rear.position), arm_rest), &turn);

    // Must follow the placing of the rider, whose pose apply_state keeps when a crash ends.
    bool dab = apply_state(b, f[v5 ? kOffState : kV4State]);
    rider_feet_step(b);
    // The flag does not set dab outright: each such frame adds 8 * kTick, up to 1.
    if (dab) b->dab = std::min(1.0f, b->dab + 8 * float(kTick));
    b->engine_speed = float(get_fraction(f + (v5 ? kOffRpm : kV4Rpm), kU16, 2) * kRpmTop * 2 * kPi / 60);

    // n is the number of ticks since the last decoded frame. Velocities are the change since then;
    // before the race runs, or with n at 0 or less, they are left alone.
    if (n > 0 && moving) {
        double dt = n * kTick;
        for (int i = 0; i < kBikeBodies; i++) {
            Vec3d now = body_position(body[i]);
            Vec3d v = mul(sub(now, to3(b->last_positions[i])), 1 / dt);
            dBodySetLinearVel(body[i], v[0], v[1], v[2]);
            Vec3d w = mul(quat_angular_velocity(before[i], body_quat(body[i])), 1.0 / n);
            dBodySetAngularVel(body[i], w[0], w[1], w[2]);
        }
    }
    // Stored even when no velocity was set, so that the next decode has a place to measure from.
    for (int i = 0; i < kBikeBodies; i++) {
        const dReal* p = dBodyGetPosition(body[i]);
        b->last_positions[i] = {float(p[0]), float(p[1]), float(p[2])};
    }
    return 1;
}

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

void lerp_fraction(uint8_t* out, const uint8_t* a, const uint8_t* b, double t, uint32_t max, int bytes) {
    // Blends the decoded fractions and encodes again, rounding down: codes 10 and 11 at t = 0.5
    // give 10.
    double f = lerp(get_fraction(a, max, bytes), get_fraction(b, max, bytes), t);
    put_fraction(out, std::clamp(f, 0.0, 1.0), max, bytes);
}

void lerp_quat(uint8_t* out, const uint8_t* a, const uint8_t* b, double t) {
    Quatd qa = get_quat(a), qb = get_quat(b);
    double dot = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
    // q and -q are the same rotation. Flipping one when the dot product is negative makes the
    // blend take the shorter way.
    if (dot < 0)
        for (double& c : qb) c = -c;
    Quatd q;
    double len = 0;
    for (size_t i = 0; i < 4; i++) {
        q[i] = lerp(qa[i], qb[i], t);
        len += q[i] * q[i];
    }
    len = std::sqrt(len);
    // Nothing can be scaled to unit length here, so a's rotation is used as it is.
    if (!(len > 0)) q = qa, len = 1;
    dReal d[4];
    for (size_t i = 0; i < 4; i++) d[i] = q[i] / len;
    put_quat(out, d);
}

// Wheel angles as fractions of a turn, the short way round unless that is
// more than an eighth of a turn backwards: wheels roll forwards.
void lerp_wheel(uint8_t* out, uint8_t a, uint8_t b, double t) {
    double wa = a / 255.0, wb = b / 255.0;
    // From 250 to 5, wa drops to -5/255 and the wheel rolls on through the join: t = 0.25 gives
    // -2.5/255, wrapped below to 252. From 100 to 80 is less than an eighth back, so it does roll
    // backwards. The second branch handles such a small step back across the join, as from 5 to
    // 250.
    if (wb < wa - 0.125)
        wa -= 1;
    else if (wb > wa + 1 - 0.125)
        wb -= 1;
    double w = lerp(wa, wb, t);
    if (w < 0) w += 1;
    put_fraction(out, std::clamp(w, 0.0, 1.0), kU8, 1);
}

// a's high nibble and the gear between the two. Bits that are no quantity
// are not interpolated: between a crashed and a riding frame the whole byte of
// the nearer one (a crash timer is no throttle and 7 no gear), and the foot
// flag of the nearer one.
uint8_t lerp_state(uint8_t a, uint8_t b, double t) {
    uint8_t nearer = t < 0.5 ? a : b;
    if (((a & 7) == kStateCrashed) != ((b & 7) == kStateCrashed)) return nearer;
    // Rounds down, so going from gear 2 to 3 shows 2 until the end, while 3 to 2 shows 2 at once.
    // Two crashed frames keep 7, and the timer nibble comes from a.
    int gear = int(std::floor(lerp(a & 7, b & 7, t)));
    return uint8_t((a & 0xF0) | (nearer & kStateDab) | (gear & 7));
}

}  // namespace

void bike_frame_lerp(BikeFrame* out, const BikeFrame& fa, const BikeFrame& fb, float tf) {
    // An exact copy, which also keeps fa's live mark; a blend loses it below.
    if (tf == 0) {
        *out = fa;
        return;
    }
    double t = tf;
    const uint8_t* a = fa.bytes;
    const uint8_t* b = fb.bytes;
    // Built apart from out, so out may be the same frame as fa or fb.
    BikeFrame r;
    uint8_t* o = r.bytes;
    for (int i = 0; i < 3; i++) lerp_fraction(o + 3 * i, a + 3 * i, b + 3 * i, t, kU24, 3);
    lerp_quat(o + kOffQuat, a + kOffQuat, b + kOffQuat, t);
    // Steering, swingarm and fork are neighbouring one-byte fields, so one loop covers them.
    for (int i = kOffSteer; i <= kOffFork; i++) lerp_fraction(o + i, a + i, b + i, t, kU8, 1);
    for (int i = 0; i < 3; i++) lerp_fraction(o + kOffRider + 2 * i, a + kOffRider + 2 * i, b + kOffRider + 2 * i, t, kU16, 2);
    lerp_quat(o + kOffRiderQuat, a + kOffRiderQuat, b + kOffRiderQuat, t);
    lerp_wheel(o + kOffFrontWheel, a[kOffFrontWheel], b[kOffFrontWheel], t);
    lerp_wheel(o + kOffRearWheel, a[kOffRearWheel], b[kOffRearWheel], t);
    o[kOffState] = lerp_state(a[kOffState], b[kOffState], t);
    lerp_fraction(o + kOffRpm, a + kOffRpm, b + kOffRpm, t, kU16, 2);
    o[kBikeFrameLiveByte] &= uint8_t(~kBikeFrameLiveBit);
    *out = r;
}

void bike_frame_history_clear(BikeFrameHistory* h) {
    std::memset(h->frames, 0, sizeof h->frames);
    // A tick of -1 marks an empty slot; bike_frame_at_tick tests for negative ticks.
    for (int32_t& t : h->ticks) t = -1;
    h->newest = 0;
}

namespace {

// The live state of the slot's bike (zeros without one), not marked live.
void live_or_zero(const Bike* bike, BikeFrame* out) {
    if (bike)
        bike_frame_encode(bike, out);
    else
        std::memset(out->bytes, 0, sizeof out->bytes);
    out->bytes[kBikeFrameLiveByte] &= uint8_t(~kBikeFrameLiveBit);
}

}  // namespace

void bike_frame_at_tick(const BikeFrameHistory* h, const Bike* bike, BikeFrame* out, int32_t tick) {
    int newest = std::clamp<int32_t>(h->newest, 0, kFrameHistory - 1);
    int i = -1, back = 0;
    for (int k = 0; k < kFrameHistory; k++) {
        // Walks back from the newest slot; adding kFrameHistory first keeps the index from going
        // negative. It stops at the first slot older than tick, and an empty slot, at -1, counts
        // as older than any tick from 0 up.
        int idx = (newest - k + kFrameHistory) % kFrameHistory;
        if (h->ticks[idx] < tick) {
            i = idx;
            back = k;
            break;
        }
    }
    // Even the newest slot is older than tick, so there is nothing to blend towards: its frame is
    // held, or the live bike used if the slot is empty.
    if (i >= 0 && back == 0) {
        if (h->ticks[i] < 0)
            live_or_zero(bike, out);
        else {
            *out = h->frames[i];
            out->bytes[kBikeFrameLiveByte] &= uint8_t(~kBikeFrameLiveBit);
        }
        return;
    }
    int j = (i + 1) % kFrameHistory;
    // Either no slot is older than tick, or both neighbours are empty, so the live bike stands in.
    if (i < 0 || (h->ticks[i] < 0 && h->ticks[j] < 0)) {
        live_or_zero(bike, out);
        return;
    }
    int32_t ti = h->ticks[i], tj = h->ticks[j];
    // The search passed over j, so tj is not below tick, and failing tj > tick means an exact hit.
    // With slot i empty, j is the oldest frame recorded. Otherwise the two are blended: ticks 20
    // and 30 asked for 25 give 0.5.
    if (ti < 0 || !(tj > tick))
        *out = h->frames[j];
    else if (!(tj > ti) || !(tick > ti))
        *out = h->frames[i];
    else
        bike_frame_lerp(out, h->frames[i], h->frames[j], float(double(tick - ti) / double(tj - ti)));
}
