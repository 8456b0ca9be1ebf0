#include "bike/dab_assist.h"

#include "bike/bike_ground.h"
#include "bike/bike_hooks.h"
#include "bike/phys_helpers.h"
#include "bike/shape_contact.h"
#include "engine/race_state.h"
#include "world/timing_gates.h"

#include <cmath>
#include <numbers>

BikeRaceHooks g_bike_race_hooks;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = float(kTick);
// The uprighting push (lbf) at the frame point kPushPoint.
constexpr float kUprightForce = 400;
constexpr Vec3f kPushPoint = {0, 4, 0};

bool touches(const WheelContact& w) { return w.depth > 0; }

void raise_dab(Bike* b) { b->dab = std::fmin(1.0f, b->dab + 8 * kDt); }

Vec3f frame_position(const Bike* b) { return phys_vec(dBodyGetPosition(b->bodies[kBodyFrame])); }

Vec3f next_gate_position(const Bike* b) {
    const RaceState& r = g_race;
    if (r.gate_count <= 0 || !r.gates || !r.lap_entries || r.first_lap_count + r.normal_lap_count <= 0)
        return frame_position(b);
    int32_t entry = track_gate_sequence_entry(b->next_gate);
    if (entry >= kLapEntryNoSegment) entry -= kLapEntryNoSegment;
    if (entry < 0 || entry >= r.gate_count) return frame_position(b);
    const Gate& g = r.gates[entry];
    return {g.x, g.y, g.z};
}

// The course segment s wrapped into the first lap and then the laps after it; -1 without segments.
int wrap_segment(int s) {
    int f = g_race.first_lap_segments, n = g_race.normal_lap_segments;
    if (s < f) return s;
    if (n <= 0) return -1;
    return f + (s - f) % n;
}

// The segment's line with the earliest middle-gate time (slot 0 when none is better).
const LineSlot* best_line(int segment) {
    if (segment < 0 || !g_race.line_store) return nullptr;
    const LineSlot* slots = g_race.line_store + size_t(segment) * kLineSlotsPerSegment;
    int best = -1;
    for (int i = 0; i < kLineSlotsPerSegment; i++)
        if (slots[i].count > 0 && slots[i].points && (best < 0 || slots[i].middle_time < slots[best].middle_time))
            best = i;
    return &slots[best < 0 ? 0 : best];
}

Vec3f point_of(const LinePoint& p) { return {p.x, p.y, p.z}; }

// The lean range of the uprighting push: where the rider may lean without it.
float lean_range(const Bike* b, float v2) {
    float vmax = b->assists.max_dab_speed, limit = b->assists.roll_limit_angle;
    float vmax2 = vmax * vmax;
    if (v2 == 0) return 0;
    if (v2 >= vmax2) return 2 * kPi;
    if (v2 <= 225) return (1 - std::pow(1 - phys_clamp(v2 / vmax2, 0, 1), 32.0f)) * limit;
    return limit + (2 * kPi - limit) * phys_clamp((v2 - 225) / (vmax2 - 225), 0, 1);
}

// Turns a leaning, nearly stopped bike toward the course. True when the
// uprighting push is to follow.
bool pivot(Bike* b) {
    if (!(b->assist_flags & kAssistDabWhenStopped) || b->back_up > 0.125f) return true;
    dBodyID frame = b->bodies[kBodyFrame];
    float w = b->collision_timer < 0 ? kPi : kPi / 2;
    Vec3f d = bike_line_lookahead(b, 0) - frame_position(b);
    const dReal* r = dBodyGetRotation(frame);
    // The frame's z axis, which points backwards, in the ground plane.
    float hx = float(r[2]), hz = float(r[10]);
    float hh = hx * hx + hz * hz;
    if (!(hh > 1.0f / 1024)) return true;
    float inv = 1 / std::sqrt(hh);
    hx *= inv;
    hz *= inv;
    float ahead = d.x * hx + d.z * hz;  // negative: the target lies in front
    float side = hz * d.x - hx * d.z;
    float fmax = 320 * b->total_mass;
    float velocity = side < 0 ? w : -w;
    if (ahead < 0 && std::fabs(side) < -0.25f * ahead) {
        phys_amotor_for_tick(b->world, frame, 0, {0, 1, 0}, velocity, std::fabs(side / (0.25f * ahead)) * fmax);
        return true;
    }
    // Behind or far to the side: turn hard, each grounded wheel unweighted by the bike's weight.
    phys_amotor_for_tick(b->world, frame, 0, {0, 1, 0}, velocity, fmax);
    Vec3f lift = {0, 32 * b->total_mass, 0};
    if (touches(b->wheels[kWheelRear])) phys_add_force(b->bodies[kBodyRearWheel], lift);
    if (touches(b->wheels[kWheelFront])) phys_add_force(b->bodies[kBodyFrontWheel], lift);
    return false;
}

void upright(Bike* b, float lean, float v2) {
    dBodyID frame = b->bodies[kBodyFrame];
    dVector3 wl;
    const dReal* wv = dBodyGetAngularVel(frame);
    dBodyVectorFromWorld(frame, wv[0], wv[1], wv[2], wl);
    float roll_rate = float(wl[2]);
    float a = std::fabs(lean);
    float r = lean >= 0 ? -kPi / 8 : kPi / 8;
    if ((b->assist_flags & kAssistDabWhenStopped) && b->collision_timer < 0) r *= 3;
    if (a < kPi / 16) r *= a * 16 / kPi;
    float f = 0;
    if (r > 0 && r > roll_rate) f = -kUprightForce;
    if (r < 0 && r < roll_rate) f = kUprightForce;
    if (a < kPi / 32) f *= a * 32 / kPi;
    // No push stays none: the fading below only scales it by a finite factor.
    if (f == 0) return;

    if (b->back_up < 0.125f) {
        // Within the allowed lean range the push fades unless the rider steers hard into the lean.
        float m = 1.25f * lean_range(b, v2);
        float s = r >= 0 ? -b->steer : b->steer;
        float k = phys_clamp(2 * (s - 0.5f), 0, 1);
        float g = phys_clamp((a - m) * 4, 0, 1);
        f *= g + (1 - g) * k;
    }
    f = phys_force(f);
    if (f == 0) return;
    const dReal* rot = dBodyGetRotation(frame);
    const Vec3f& p = kPushPoint;
    if (rot[5] >= 0.707) {
        dBodyAddForceAtRelPos(frame, 0, std::fabs(f) / 8, 0, p.x, p.y, p.z);
        dBodyAddRelForceAtRelPos(frame, f, 0, 0, p.x, p.y, p.z);
    } else {
        // Lying more than 45 degrees over: only lifted.
        dBodyAddForceAtRelPos(frame, 0, std::fabs(f), 0, p.x, p.y, p.z);
    }
}

}  // namespace

Vec3f bike_line_lookahead(const Bike* b, int depth) {
    Vec3f at = frame_position(b);
    if (b->personality != 0) {
        const DynArray& line = b->followed_line;
        int i = b->follow_index < 0 ? 0 : b->follow_index;
        if (i >= line.count) return next_gate_position(b);
        return point_of(vorn_array_items<LinePoint>(&line)[i]);
    }
    if (depth > 1) return next_gate_position(b);
    int segment = wrap_segment(track_segments_before_gate(b->next_gate) + depth);
    const LineSlot* line = best_line(segment);
    if (!line || line->count < 2 || !line->points) return next_gate_position(b);
    int nearest = 0;
    float best = INFINITY;
    for (int i = 0; i < line->count; i++) {
        float d = vec_length2(point_of(line->points[i]) - at);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest == line->count - 1) return bike_line_lookahead(b, depth + 1);
    int ahead = nearest + 4;
    if (ahead < line->count) return point_of(line->points[ahead]);
    const LineSlot* next = best_line(wrap_segment(track_segments_before_gate(b->next_gate) + depth + 1));
    if (!next || next->count <= 0 || !next->points) return point_of(line->points[nearest]);
    int i = ahead - line->count;
    return point_of(next->points[i < next->count - 1 ? i : next->count - 1]);
}

void bike_dab_assist(Bike* b) {
    if (b->crash_timer > 0) {
        raise_dab(b);
        return;
    }
    if (b->sit_dab == 0) return;
    const BikeInfo& m = b->model;
    dBodyID frame = b->bodies[kBodyFrame];
    float v2 = vec_length2(phys_vec(dBodyGetLinearVel(frame)));
    float vmax = b->assists.max_dab_speed;
    if (b->collision_timer <= -512) vmax = std::fmax(vmax, 75.0f);
    if (!(v2 <= vmax * vmax)) return;
    if (!touches(b->wheels[kWheelFront])) {
        // Faster than 15 ft/s the foot needs both wheels down (below).
        if (v2 > 225) return;
        // Airborne at the front: only with the ground within reach of the foot.
        Vec3f p, n;
        float d;
        Vec3f rider = phys_vec(dBodyGetPosition(b->bodies[kBodyRider]));
        if (!contact_sphere_terrain(g_bike_ground, rider, m.rider_position.y + 1, &p, &n, &d)) return;
    }
    float lean = phys_body_lean_angle(frame);
    if (v2 > 225 && !(touches(b->wheels[kWheelFront]) && touches(b->wheels[kWheelRear]) &&
                      std::fabs(lean) >= 3 * kPi / 16))
        return;
    raise_dab(b);
    if ((b->assist_flags & kAssistArcade) || b->collision_timer > 0) return;

    float a = std::fabs(lean);
    if (v2 < 25 && a > kPi / 8 && a < 0.35f * kPi && g_race.gate_count > 0 && b->next_gate > 0 && !b->finished) {
        bool finished = g_bike_race_hooks.check_finished(b) != 0;
        if (finished) b->finished = 1;
        if (!finished && !pivot(b)) return;
    }
    upright(b, lean, v2);
}
