// The rider's limbs, torso and helmet posed from the bodies for drawing.
// Nothing here writes a physics body: the lean-back tilts a copy of the rider
// body's placement, so drawing cannot change the simulation.
#include "bike/phys_helpers.h"
#include "bike/rider_pose.h"

#include <algorithm>
#include <cmath>

namespace {

Vec3f normalized(Vec3f v, Vec3f fallback = {0, 1, 0}) { return vec_normalize_or(v, fallback); }

// Any unit vector at right angles to u.
Vec3f perpendicular(Vec3f u) {
    // Crossing with x is avoided once u lies close to it, as the product would shrink toward zero.
    // Below 0.9 its length stays above about 0.43; for u = (1, 0, 0) the y axis is taken and gives
    // (0, 0, 1).
    Vec3f other = std::fabs(u.x) < 0.9f ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0};
    return normalized(vec_cross(u, other));
}

Vec3f rider_vector(const RiderPlacement& r, Vec3f v) { return r.axis[0] * v.x + r.axis[1] * v.y + r.axis[2] * v.z; }

void set_bone(RiderBonePose* pose, int bone, Vec3f at, Vec3f a0, Vec3f a1, Vec3f a2) {
    pose->position[bone] = at;
    pose->axis[bone][0] = a0;
    pose->axis[bone][1] = a1;
    pose->axis[bone][2] = a2;
}

}  // namespace

RiderPlacement rider_placement(const Bike* b) {
    dBodyID rider = b->bodies[kBodyRider];
    RiderPlacement r;
    r.position = phys_vec(dBodyGetPosition(rider));
    for (int i = 0; i < 3; i++) {
        Vec3f e = {i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
        r.axis[i] = body_vector_world(rider, e);
    }
    r.velocity = phys_vec(dBodyGetLinearVel(rider));
    return r;
}

Vec3f rider_point(const RiderPlacement& r, Vec3f p) { return r.position + rider_vector(r, p); }

int rider_lean_back(const Bike* b, RiderPlacement* r) {
    const BikeInfo& m = b->model;
    Vec3f shoulders = rider_point(*r, {0, m.shoulders[0].y, m.shoulders[0].z});
    Vec3f grips = body_point_world(b->bodies[kBodyForkUpper], {0, m.grips[0].y, m.grips[0].z});
    // The tilt grows from 0 at 1.25 ft to full at 0.25 ft or nearer: 0.75 ft gives w = 0.5.
    float w = phys_clamp(1.25f - vec_length(shoulders - grips), 0, 1);
    if (!(w > 0)) return 0;
    Vec3f hip = rider_point(*r, m.hips[0]);
    Vec3f x = r->axis[0];
    // The z axis points backward, so adding it to the up axis leans the rider back, by a slope of
    // 0.375 (about 21 degrees) at w = 1.
    Vec3f y = normalized(r->axis[1] + r->axis[2] * (0.375f * w), r->axis[1]);
    Vec3f z = vec_cross(x, y);
    y = vec_cross(z, x);
    r->axis[1] = y;
    r->axis[2] = z;
    // The hip was measured before the axes changed. Here rider_point uses the new axes with the
    // old position, so the difference is how far the tilt moved the hip, and adding it puts the
    // hip back.
    r->position = r->position + hip - rider_point(*r, m.hips[0]);
    return 1;
}

Vec3f ik_two_bone_solve(Vec3f root, float a, Vec3f target, float b, Vec3f pole) {
    Vec3f d = target - root;
    float f = vec_length(d);
    Vec3f u = normalized(d, {0, -1, 0});
    // Only the distance is shortened, not the direction, which keeps the joint from locking
    // straight: a = b = 1 with a target 3 away solves for f = 1.9.
    f = std::min(f, 0.95f * (a + b));
    Vec3f p = pole - root;
    p = p - u * vec_dot(p, u);
    // Taking out the part along u leaves the pole's sideways pull, which is the direction the
    // joint bends in.
    p = vec_length2(p) > 1e-12f ? normalized(p) : perpendicular(u);
    if (!(f > 1e-6f)) return root + p * a;  // target on the root: the limb folds sideways
    // A target nearer than |a - b| has no triangle: the limb folds fully.
    float x = std::clamp((a * a + f * f - b * b) / (2 * f), -a, a);
    // x is the joint's distance along the limb's line by the law of cosines and h its height off
    // that line: a = b = f = 1 gives x = 0.5 and h = 0.866. The max keeps rounding from putting a
    // negative number under the root.
    float h = std::sqrt(std::max(a * a - x * x, 0.0f));
    return root + u * x + p * h;
}

void rider_pose_arms(const Bike* b, const RiderPlacement& r, RiderBonePose* pose) {
    const BikeInfo& m = b->model;
    dBodyID fork = b->bodies[kBodyForkUpper];
    const Vec3f ls = m.shoulders[0], rs = m.shoulders[1];
    Vec3f spine = rider_vector(r, {0, ls.y - m.hips[0].y, ls.z - m.hips[0].z});
    Vec3f sl = rider_point(r, ls), sr = rider_point(r, rs);
    Vec3f gl = body_point_world(fork, m.grips[0]), gr = body_point_world(fork, m.grips[1]);
    Vec3f sd = sr - sl, gd = gr - gl;

    // The pole lies outward, below and behind the left shoulder, and gd pushes it further outward.
    // When the right shoulder is the higher one, sd.y is positive and the left elbow drops more.
    Vec3f pole = rider_point(r, {ls.x - 0.5f, ls.y - (std::max(sd.y, 0.0f) * 1.5f + 1), ls.z + 2}) - gd;
    Vec3f el = ik_two_bone_solve(sl, m.upper_arm, gl, m.forearm, pole);
    Vec3f a0 = normalized(sl - el, {1, 0, 0});
    Vec3f a2 = normalized(vec_cross(a0, spine), {0, 0, 1});
    set_bone(pose, kBoneLeftUpperArm, sl, a0, vec_cross(a2, a0), a2);
    a0 = normalized(el - gl, {1, 0, 0});
    // The left arm's bones have x running from hand to shoulder, the right arm's from shoulder to
    // hand. The grip line is therefore reversed here, so that y comes out upward on both forearms
    // when the arms reach forward.
    Vec3f a1 = normalized(vec_cross(gl - gr, a0));
    set_bone(pose, kBoneLeftForearm, el, a0, a1, vec_cross(a0, a1));

    // The throttle hand's elbow drops as the throttle opens.
    pole = rider_point(r, {rs.x + 0.5f, rs.y - (b->throttle * 0.125f + std::max(-sd.y, 0.0f) * 1.5f + 0.9f), rs.z + 2}) +
           gd;
    Vec3f er = ik_two_bone_solve(sr, m.upper_arm, gr, m.forearm, pole);
    a0 = normalized(er - sr, {1, 0, 0});
    a2 = normalized(vec_cross(a0, spine), {0, 0, 1});
    set_bone(pose, kBoneRightUpperArm, sr, a0, vec_cross(a2, a0), a2);
    a0 = normalized(gr - er, {1, 0, 0});
    a1 = normalized(vec_cross(gd, a0));
    set_bone(pose, kBoneRightForearm, er, a0, a1, vec_cross(a0, a1));
}

void rider_pose_legs(const Bike* b, const RiderPlacement& r, RiderBonePose* pose) {
    const BikeInfo& m = b->model;
    Vec3f hl = rider_point(r, m.hips[0]), hr = rider_point(r, m.hips[1]);
    Vec3f hd = hr - hl;
    Vec3f foot[2];
    float weight[2];
    // The feet come from the physics bodies, not from r, so a leaned-back placement moves the hips
    // below but not the feet.
    rider_pose_body(b, &foot[0], &foot[1], &weight[0], &weight[1]);
    const Vec3f hip[2] = {hl, hr};
    const float side[2] = {-0.5f, 0.5f};
    const int thigh_bone[2] = {kBoneLeftThigh, kBoneRightThigh}, shin_bone[2] = {kBoneLeftShin, kBoneRightShin};
    for (int s = 0; s < 2; s++) {
        const Vec3f h = m.hips[s];
        // The pole is 2 ft ahead of the hip and half a foot outward, so the knees bend forward and
        // slightly apart.
        Vec3f pole = rider_point(r, {h.x + side[s], h.y, h.z - 2});
        Vec3f knee = ik_two_bone_solve(hip[s], m.thigh, foot[s], m.shin, pole);
        Vec3f a1 = normalized(hip[s] - knee);
        Vec3f a2 = normalized(vec_cross(hd, a1), {0, 0, 1});
        set_bone(pose, thigh_bone[s], hip[s], vec_cross(a1, a2), a1, a2);
        a1 = normalized(knee - foot[s]);
        // A planted foot turns the shin toward the leg's own plane.
        Vec3f n = vec_cross(hip[s] - knee, foot[s] - knee);
        // Weight 0 hinges the shin about the hip line, weight 1 about the normal of the
        // hip-knee-foot plane. A nearly straight leg has too short a normal to give a direction,
        // so the hip line is used alone.
        Vec3f ref = vec_length2(n) >= 0.001f ? hd + (n - hd) * weight[s] : hd;
        a2 = normalized(vec_cross(ref, a1), {0, 0, 1});
        set_bone(pose, shin_bone[s], knee, vec_cross(a1, a2), a1, a2);
    }
}

void rider_pose_torso(const Bike* b, const RiderPlacement& r, RiderBonePose* pose) {
    const BikeInfo& m = b->model;
    Vec3f hips = rider_point(r, {0, m.hips[0].y, m.hips[0].z});
    Vec3f shoulders = rider_point(r, {0, m.shoulders[0].y, m.shoulders[0].z});
    Vec3f a0 = r.axis[0];
    Vec3f a1 = normalized(shoulders - hips, r.axis[1]);
    // Both points have local x = 0, so a1 is already at right angles to a0 and the cross product
    // needs no normalizing.
    set_bone(pose, kBoneTorso, hips, a0, a1, vec_cross(a0, a1));
}

void rider_pose_bones(const Bike* b, const RiderPlacement& r, RiderBonePose* pose) {
    rider_pose_arms(b, r, pose);
    rider_pose_legs(b, r, pose);
    rider_pose_torso(b, r, pose);
}

void rider_pose_head(const Bike* b, const RiderPlacement& r, Vec3f* point, float rot[9]) {
    *point = rider_point(r, b->model.head_point);
    const Vec3f y = r.axis[1], z = r.axis[2];
    Vec3f v = r.velocity;
    float back = vec_dot(z, v);
    // Motion toward the rider's back is taken out, so the head doesn't turn round when the bike
    // rolls backward.
    if (back >= 0) v = v - z * back;
    Vec3f look = z - v;
    float len2 = vec_length2(look);
    // The look vector points out of the back of the head, hence z minus v. Below a length of 32
    // the velocity counts for less, so slow drifting barely turns the head; at 32 the factor
    // reaches 1 and the two cases join without a jump.
    if (len2 < 1024) look = z - v * (std::sqrt(len2) / 32);
    // The face tips toward the ground ahead, most at about 30 ft/s.
    float h = std::sqrt(look.x * look.x + look.z * look.z);
    // The vertical part is replaced, not added to; as look points backward, a positive y tips the
    // face down. h = 30 gives 5.25 + 7.5 = 12.75, and from 60 on only h / 4 is left.
    look.y = std::max(h * (60 - h) * 7 / 1200, 0.0f) + h / 4;
    look = normalized(look, z);

    constexpr float kUnit = 0.5547002f;  // 1 / sqrt(3.25)
    const Vec3f a1 = (y * 1.5f - z) * kUnit, a2 = (y * 1.5f + z) * kUnit;
    Vec3f up = {0, 1, 0};
    float du = vec_length(up - a1);
    // The helmet's up direction stays within 0.5 of a1, a unit vector tilted forward from the
    // rider's up axis.
    if (du > 0.5f) up = a1 + (up - a1) * (0.5f / du);
    // The part along a1 is tripled before the distance limit and cut to a third after it, so the
    // limit is tighter along a1, while a direction within the limit comes out unchanged.
    Vec3f bl = look + a1 * (2 * vec_dot(look, a1));
    float db = vec_length(bl - a2);
    if (db > 0.75f) bl = a2 + (bl - a2) * (0.75f / db);
    bl = bl - a1 * ((2.0f / 3) * vec_dot(bl, a1));

    Vec3f side = vec_cross(up, bl);
    Vec3f cx = normalized(side, r.axis[0]);
    // bl keeps its direction and up gives way: y is rebuilt from bl and side so that the three
    // columns are at right angles.
    Vec3f cy = normalized(vec_cross(bl, side), y);
    Vec3f cz = normalized(bl, z);
    const Vec3f col[3] = {cx, cy, cz};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) rot[3 * i + j] = i == 0 ? col[j].x : i == 1 ? col[j].y : col[j].z;
    }
}
