#pragma once
// The physics world every bike lives in, with its one contact joint group.
// Race control owns the race's one; tests make their own. The physics library
// is initialised and closed here and nowhere else. All contact and per-tick
// joints go into the group through phys_contact_create / phys_group_joint_added,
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

struct PhysWorld {
    dWorldID world;
    dJointGroupID contacts;
    int32_t pending_joints;  // joints put into the group since it was last emptied
    int32_t forced_empties;  // times a bike free found joints still pending
    // Bodies and lasting joints made through phys_body_create / phys_joint_made
    // and not yet destroyed: what a teardown leaves behind in the world, which the
    // library itself would free silently with the world.
    int32_t live_bodies;
    int32_t live_joints;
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
// Counts a joint that the caller created in the group itself (motors).
void phys_group_joint_added(PhysWorld* w);
void phys_world_empty_contacts(PhysWorld* w);
// One tick: the world step, then the group emptied.
void phys_world_step(PhysWorld* w);

// Spring kp (lbf/ft) and damper kd (lbf*s/ft) as the soft contact's ERP and CFM for one tick.
void phys_soft_contact(double kp, double kd, dReal* erp, dReal* cfm);
// A soft contact (mode kSoftContactMode, friction mu) at point, pushing the
// first body it is attached to along normal; kp + kd must be above 0.
dContact phys_soft_contact_at(Vec3f point, Vec3f normal, float depth, float mu, double kp, double kd);

// A vector of the library rounded to single precision. Kept out of line: GCC 12
// at -O2 (its SLP vectorizer) drops the rounding of an inlined copy when the
// result is widened again next to the original, as the wheel pose does.
Vec3f phys_vec(const dReal* v);

// Sets the body's mass; the centre of mass is put at the body's origin first
// (the library refuses any other, and the symmetric bike parts leave only rounding there).
void phys_body_set_mass(dBodyID body, dMass* m);
