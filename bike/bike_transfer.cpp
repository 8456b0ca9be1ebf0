/*
 * Moves all of a bike's bodies at once, either by one shared offset or from a flat array of
 * floats. Extrapolation shifts the last decoded positions and leaves rotations and velocities
 * alone. Export and import walk the bodies in the same order, so a pose written by one can be read
 * by the other.
 */
#include "bike/bike_transfer.h"

#include "bike/bike_ground.h"
#include "bike/bike_settings.h"
#include "bike/drivetrain.h"
#include "bike/rotation.h"
#include "engine/race_state.h"

#include <cmath>

void bike_extrapolate(Bike* b, float k) {
    dBodyID frame = b->bodies[kBodyFrame];
    const dReal* v = dBodyGetLinearVel(frame);
    double s = kTick * k;
    double off[3] = {v[0] * s, v[1] * s, v[2] * s};
    if (g_bike_ground) {
        dVector3 down;
        // The frame's own down direction, so the probe under the rear axle leans and pitches with
        // the bike.
        dBodyVectorToWorld(frame, 0, -b->model.rear.ring_radius, 0, down);
        const Vec3f& rear = b->last_positions[kBodyRearWheel];
        double probe[3] = {rear.x + off[0] + down[0], rear.y + off[1] + down[1], rear.z + off[2] + down[2]};
        double ground = ground_height(g_bike_ground, float(probe[0]), float(probe[2]));
        // The lift goes into the shared offset, so the bike keeps its shape: ground at 10.5 over a
        // probe at 10.2 raises every body by 0.3.
        if (ground > probe[1]) off[1] += ground - probe[1];
    }
    for (int i = 0; i < kBikeBodies; i++) {
        // Starting from the decoded position, not the body's present one, keeps repeated calls
        // from adding up.
        const Vec3f& p = b->last_positions[i];
        dBodySetPosition(b->bodies[i], p.x + off[0], p.y + off[1], p.z + off[2]);
    }
}

void bike_pose_export(const Bike* b, std::span<float, kBikePoseFloats> out) {
    float* o = out.data();
    for (dBodyID body : b->bodies) {
        const dReal* p = dBodyGetPosition(body);
        const dReal* q = dBodyGetQuaternion(body);
        for (int i = 0; i < 3; i++) *o++ = float(p[i]);
        for (int i = 0; i < 4; i++) *o++ = float(q[i]);
    }
    *o++ = b->throttle;
    *o = bike_engine_rpm(b);
}

int bike_pose_import(Bike* b, std::span<const float, kBikePoseFloats> in) {
    for (float v : in)
        if (!std::isfinite(v)) return 0;
    // The physics library cannot normalise a quaternion of no length.
    for (int i = 0; i < kBikeBodies; i++) {
        const float* q = in.data() + 7 * i + 3;
        if (!(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] > 1e-12f)) return 0;
    }
    const float* p = in.data();
    bool moving = g_race.tick > 0;
    for (dBodyID body : b->bodies) {
        if (moving) {
            // The velocities need the old pose, so they are worked out before the body is moved
            // below.
            const dReal* now = dBodyGetPosition(body);
            const dReal* q = dBodyGetQuaternion(body);
            Vec3d w = quat_angular_velocity({q[0], q[1], q[2], q[3]}, {p[3], p[4], p[5], p[6]});
            dBodySetLinearVel(body, (p[0] - now[0]) / kTick, (p[1] - now[1]) / kTick, (p[2] - now[2]) / kTick);
            dBodySetAngularVel(body, w[0], w[1], w[2]);
        }
        dBodySetPosition(body, p[0], p[1], p[2]);
        dQuaternion q = {p[3], p[4], p[5], p[6]};
        dBodySetQuaternion(body, q);
        p += 7;
    }
    // Seven bodies of 7 floats have moved p on by 49, leaving throttle and rpm.
    bike_set_throttle(b, p[0]);
    b->engine_speed = p[1] / kRadPerSecToRpm;
    return 1;
}
