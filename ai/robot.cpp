#include "ai/robot.h"

#include "ai/line_pick.h"
#include "ai/line_store.h"
#include "ai/robot_drive.h"
#include "ai/robot_start.h"
#include "bike/bike_settings.h"
#include "platform/vorn_array.h"
#include "platform/vorn_log.h"

#include <cmath>
#include <cstring>

const AiPersonality kAiPersonalities[kAiPersonalityRows] = {
    {"empty", 0, 0, 0.0f, 0.0f, 0.0f},  {"tolo", 0, 0, 1.0f, 0.2f, 0.4f},   {"vexa", 2, 1, 10.0f, 0.2f, 0.4f},
    {"quen", 1, 0, 10.0f, 0.0f, 0.1f},  {"tester", 3, 3, 1.0f, 0.2f, 0.4f},
};

namespace {

// The auto pilot's assists: no wheelie torque, the front brake let go in a
// wheelie, anti-lock brakes and automatic shifting.
constexpr uint8_t kRobotAssists = kAssistWheelieTorqueCut | kAssistWheelieFrontBrakeRelease | kAssistFrontAbs |
                                  kAssistRearAbs | kAssistAutoShift;

void stop(Bike* b) {
    bike_set_throttle(b, 0);
    bike_set_clutch(b, 0);
    bike_set_front_brake(b, 1);
    bike_set_rear_brake(b, 1);
    bike_set_steer(b, 0);
    bike_set_sit_dab(b, 1);
}

// The target point moves on once the robot is within reach of it, unless the
// line there runs against the robot's heading (it has not got there yet).
void advance(Bike* b) {
    DynArray& line = b->followed_line;
    const int i = b->follow_index;
    if (i < 0 || i >= line.count) return;
    const LinePoint* p = vorn_array_items<LinePoint>(&line);
    dBodyID frame = b->bodies[kBodyFrame];
    const dReal* at = dBodyGetPosition(frame);
    float dx = p[i].x - float(at[0]), dz = p[i].z - float(at[2]);
    float d2 = dx * dx + dz * dz;
    float reach = b->careful_level == 3 ? 30.0f : 60.0f;
    if (!(d2 < reach * reach)) return;
    if (d2 > 16 && i > 0) {
        float lx = p[i].x - p[i - 1].x, lz = p[i].z - p[i - 1].z;
        const dReal* r = dBodyGetRotation(frame);
        float forward = lx * -float(r[2]) + lz * -float(r[10]);
        if (lx * lx + lz * lz > 1 && forward < 0) return;
    }
    b->follow_index = i + 1;
    b->last_advance = g_race.tick;
    if (b->follow_index >= line.count) {
        line.count = 0;
        b->follow_index = 0;
    }
    if (b->careful_level > 0) b->careful_level--;
}

}  // namespace

void ai_set_personality(Bike* b, const char* name) {
    for (int row = 1; row < kAiPersonalityRows; row++)
        if (name && std::strcmp(name, kAiPersonalities[row].name) == 0) {
            b->personality = row;
            return;
        }
    vorn_log("auto pilot personality '%s' not found\n", name ? name : "");
    b->personality = 1;
}

void ai_control_tick(Bike* b) {
    if (!b || b->personality == 0) return;
    b->assist_flags |= kRobotAssists;
    advance(b);
    if (b->follow_index >= b->followed_line.count - 10 && g_race.line_store && !b->finished) {
        const LineSlot* slots = ai_line_group_slots(ai_line_group(b->pick_segment));
        bool any = false;
        for (int i = 0; slots && i < kLineSlotsPerSegment && !any; i++) any = slots[i].count > 0 && slots[i].points;
        if (any) ai_pick_line(b);
    }
    if (b->follow_index < 0 || b->follow_index >= b->followed_line.count) {
        stop(b);
        return;
    }
    if (g_race.tick < g_race.start_tick + g_race.span_5s && ai_start_control(b)) return;
    if (b->careful_level != 0)
        ai_drive_careful(b);
    else
        ai_drive(b);
}

void ai_control_warm_record(const Bike* b) {
    // The bodies and joints, the wheels' contacts, the controls, the race and
    // driver state, the crash timer and the assists, in the record's order.
    const void* lines[] = {&b->bodies,         &b->joints[kBikeJoints - 1], &b->wheels[0],  &b->wheels[1],
                           &b->throttle,       &b->gear,                    &b->next_gate,  &b->followed_line,
                           &b->personality,    &b->crash_timer,             &b->assist_flags};
    for (const void* p : lines) __builtin_prefetch(p);
}

void ai_control_warm_reads(const Bike* b) {
    if (b->personality == 0) return;
    dBodyID frame = b->bodies[kBodyFrame];
    __builtin_prefetch(dBodyGetPosition(frame));
    __builtin_prefetch(dBodyGetRotation(frame));
    __builtin_prefetch(dBodyGetLinearVel(frame));
    __builtin_prefetch(dBodyGetAngularVel(frame));
    // The target point, the one before it and the stretch ahead the drivers look along.
    const DynArray& line = b->followed_line;
    const int i = b->follow_index;
    if (i < 1 || i >= line.count) return;
    const char* p = static_cast<const char*>(line.data) + size_t(i - 1) * sizeof(LinePoint);
    for (int k = 0; k < 3; k++) __builtin_prefetch(p + 64 * k);
}
