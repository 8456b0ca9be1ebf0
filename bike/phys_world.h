#pragma once
// The physics world every bike lives in, with its contact joint groups.
// Race control owns the race's one; tests make their own. The physics library
// is initialised and closed here and nowhere else. All contact and per-tick
// joints go into the groups through phys_contact_create / phys_group_joint_added,
// so the world always knows whether joints that point into bike records are pending.
#include "bike/vec3.h"
#include "engine/race_state.h"

#include <ode/ode.h>

#include <cstdint>

static_assert(sizeof(dReal) == sizeof(double), "the physics library must be built in double precision");

// Every world steps by the race's tick, kTick (engine/race_state.h).
constexpr double kGravity = 32.0;  // ft/s^2, toward -y

// Surface mode of every soft contact: soft ERP and CFM with the first
// friction approximation on both directions, the bits 0x3018. Older versions
// of the library called those friction bits dContactApprox1; since 0.16 that
// name also carries the rolling-friction bit, so the two are named here.
constexpr int kSoftContactMode = dContactApprox1_1 | dContactApprox1_2 | dContactSoftERP | dContactSoftCFM;
static_assert(kSoftContactMode == 0x3018);

// A tick's joints go into small groups, filled in order. Emptying a group
// walks every block of memory it ever held, so a group is kept to a few
// blocks and a tick empties only the groups it used. (The library would
// also empty a group of more than 1024 joints through a list it allocates.)
constexpr int kGroupJoints = 64;
constexpr int kMaxGroups = 512;  // the last one takes whatever comes beyond

struct PhysWorld {
    dWorldID world;
    // The tick's joint groups: joint i goes into group i / kGroupJoints.
    // group_count of them are made; more on demand. used_groups: groups
    // 0 .. used_groups - 1 were handed out since they were last emptied.
    dJointGroupID groups[kMaxGroups];
    int32_t group_count;
    int32_t used_groups;
    int32_t pending_joints;  // joints put into the groups since they were last emptied
    int32_t forced_empties;  // times a bike free found joints still pending
    // Bodies and lasting joints made through phys_body_create / phys_joint_made
    // and not yet destroyed: what a teardown leaves behind in the world, which the
    // library itself would free silently with the world.
    int32_t live_bodies;
    int32_t live_joints;
    int32_t reserved_bikes;  // the most bikes phys_world_reserve made room for
};

// Once per process: checks the library's precision, initialises it and routes
// its error and debug reports into the fatal-error pattern. Repeated calls do nothing.
void phys_init();
// Closes the library; every world must be destroyed first.
void phys_close();

// A world with gravity; initialises the library when needed.
PhysWorld* phys_world_create();
void phys_world_destroy(PhysWorld* w);

// A body of the world, counted in live_bodies until phys_body_destroy.
dBodyID phys_body_create(PhysWorld* w);
void phys_body_destroy(PhysWorld* w, dBodyID body);
// Counts a lasting joint (not one of the group) that the caller just made;
// returns it. phys_joint_destroy destroys it and takes it off the count.
dJointID phys_joint_made(PhysWorld* w, dJointID joint);
void phys_joint_destroy(PhysWorld* w, dJointID joint);

// One contact joint in the group, not yet attached.
dJointID phys_contact_create(PhysWorld* w, const dContact* contact);
// The group the next joint of the tick goes into; the caller creates it there
// and counts it with phys_group_joint_added (motors).
dJointGroupID phys_tick_group(PhysWorld* w);
// Counts a joint that the caller created in phys_tick_group itself.
void phys_group_joint_added(PhysWorld* w);
void phys_world_empty_contacts(PhysWorld* w);
// Makes room in the contact group and in the world step's working memory for
// a race of this many bikes (only ever more: a smaller race keeps the room),
// so that the peaks of contacts and physics islands that crashes and bikes
// meeting bring do not allocate during a race. Call it with the group empty.
void phys_world_reserve(PhysWorld* w, int bikes);
// One tick: the world step, then the group emptied.
void phys_world_step(PhysWorld* w);

// Spring kp (lbf/ft) and damper kd (lbf*s/ft) as the soft contact's ERP and CFM for one tick.
inline void phys_soft_contact(double kp, double kd, dReal* erp, dReal* cfm) {
    double hk = kTick * kp + kd;
    *erp = kTick * kp / hk;
    *cfm = 1.0 / hk;
}

// Sets every member of *c as a soft contact (mode kSoftContactMode, friction
// mu) at point, pushing the first body it is attached to along normal; kp + kd
// must be above 0. Inline and in place: a wheel's contact is made every tick,
// and the caller's own settings of the mode and direction then overwrite
// these stores rather than follow a copy. Every member is set one by one:
// clearing the whole record first becomes a string store that costs more
// than the contact's own numbers.
inline void phys_soft_contact_fill(dContact* c, Vec3f point, Vec3f normal, float depth, float mu, double kp,
                                   double kd) {
    dSurfaceParameters& s = c->surface;
    s.mode = kSoftContactMode;
    s.mu = mu;
    s.mu2 = s.rho = s.rho2 = s.rhoN = 0;
    s.bounce = s.bounce_vel = 0;
    phys_soft_contact(kp, kd, &s.soft_erp, &s.soft_cfm);
    s.motion1 = s.motion2 = s.motionN = 0;
    s.slip1 = s.slip2 = 0;
    dContactGeom& g = c->geom;
    g.pos[0] = point.x;
    g.pos[1] = point.y;
    g.pos[2] = point.z;
    g.pos[3] = 0;
    g.normal[0] = normal.x;
    g.normal[1] = normal.y;
    g.normal[2] = normal.z;
    g.normal[3] = 0;
    g.depth = depth;
    g.g1 = g.g2 = nullptr;
    g.side1 = g.side2 = 0;
    for (dReal& d : c->fdir1) d = 0;
}
// The same contact as a value.
inline dContact phys_soft_contact_at(Vec3f point, Vec3f normal, float depth, float mu, double kp, double kd) {
    dContact c;
    phys_soft_contact_fill(&c, point, normal, depth, mu, kp, kd);
    return c;
}

// A vector of the library rounded to single precision. Inline: called for
// every body read of a tick. The build's flags keep the rounding even where
// the result is widened again next to the original (as the wheel pose does):
// GCC 12's SLP vectorizer, which dropped it, is off.
inline Vec3f phys_vec(const dReal* v) { return {float(v[0]), float(v[1]), float(v[2])}; }

// Sets the body's mass; the centre of mass is put at the body's origin first
// (the library refuses any other, and the symmetric bike parts leave only rounding there).
void phys_body_set_mass(dBodyID body, dMass* m);
