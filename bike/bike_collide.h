#pragma once
// The per-bike collision step that race control runs every tick before the
// world step: the wheels and the other parts against the ground, then against
// the placed models near the bike, with the two riding decisions made on the
// way (a crash, a mishap).
#include "bike/shape_contact.h"

// Part bits of the object test.
enum : int {
    kPartFrame = 0x01,
    kPartFrontWheel = 0x02,
    kPartRearWheel = 0x04,
    kPartForkUpper = 0x08,
    kPartForkLower = 0x10,
    kPartSwingarm = 0x20,
    kPartRider = 0x40,
};

// Statues are collided within this many feet of the frame.
constexpr float kStatueReach = 6;

// 1, or less in arcade mode for a leaning bike: down to 5/8 from a lean of pi/4.
float bike_friction_scale(const Bike* bike);

// Terrain, then the statues listed in the grid cells around the bike.
void bike_collide_world(Bike* bike);
// Wheels and parts against the bikes' ground. Nonzero when anything touches.
int bike_collide_terrain(Bike* bike);
// A bike that takes no contacts this tick (replayed riders). 0.
int bike_collide_none(Bike* bike);
// Every part of the bike against one object shape (object body none for a
// static object). With the front-end flag the front wheel and the forks only
// report. Returns the part bits of the bike that touched.
int bike_collide_object(Bike* bike, CollisionShape* shape, dBodyID body, const ShapePose& pose, int mode,
                        int front_end_flag);
// The same, trying only the wheels and parts whose bit in `near` is set: bit
// k stands for entry k of the bike's reach record (bike_reach_measure). A bit
// may be clear only where that entry's test (shape_within_reach with the
// entry's numbers and the shape's radius) fails for the pose's position.
int bike_collide_object_near(Bike* bike, CollisionShape* shape, dBodyID body, const ShapePose& pose, int mode,
                             int front_end_flag, uint32_t near);
// The object test with contact joints; a rider meeting the object hard enough crashes.
int bike_collide_object_crash(Bike* bike, CollisionShape* shape, dBodyID body, const ShapePose& pose);

// Bike against bike, before the world step: a's parts as objects met by
// bike b, in the order front wheel, rear wheel, frame, upper fork, lower fork,
// swingarm, rider. Joints at a bike's first meeting of the tick, spring forces
// after it. Online, b's front wheel and forks only report (b is then the
// remote rider). Sets the collision timers: head on both moving riders are
// held back (192 ticks); a front end ramming a moving bike holds the rammer
// back (256) and deepens the victim's protection when it has one. Every
// contact drops both bikes' held riding-line ids. Returns the part bits of b
// that touched a (0: none).
int bike_collide_bikes(Bike* a, Bike* b, int online);
// A pass of bike_collide_bikes calls in which no body moves: each bike's reach
// is measured once in it rather than at every pair. Every pass that is begun
// is ended before bodies move again.
void bike_pairs_begin();
void bike_pairs_end();

// A bike's frame body position (ft) and the radius (ft) around it within
// which all its shapes and wheel tori lie, as the pair test measures them.
struct BikePairReach {
    dReal frame[3];
    double reach;
};
// The bike's reach in the running pass (one is begun): the numbers
// bike_collide_bikes compares first.
BikePairReach bike_pair_reach(Bike* bike);

// The margin of the pair tests' reach checks over the part tests' own
// bounding tests: it covers their rounding of positions to single precision.
constexpr double kPairRejectMargin = 1.0 / 16;

// True when the ball of the given radius around p cannot reach any part of
// the bike whose frame body stands at q with reach q_reach.
inline bool bike_pair_out_of_reach(const dReal* p, double radius, const dReal* q, double q_reach) {
    double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    double reach = radius + q_reach + kPairRejectMargin;
    return dx * dx + dy * dy + dz * dz >= reach * reach;
}
// True when, in the pass these were measured in, bike_collide_bikes(a, b)
// returns 0 at once and changes nothing: the caller may skip the call.
inline bool bike_pair_apart(const BikePairReach& a, const BikePairReach& b) {
    return bike_pair_out_of_reach(a.frame, a.reach, b.frame, b.reach);
}

// The bike's wheels and shaped parts where they stand now, without the ball
// holding them (ball_usable false).
void bike_reach_measure(const Bike* b, BikeReach* r);
// Makes the ball holding r's reach balls from its positions and reaches.
void bike_reach_bound(BikeReach* r);
// The object test's first tests, each made as the test makes it, for an
// object of the given radius at `at`: false when every one fails, so the
// object test would touch nothing. The ball, where made, is tried first.
bool bike_may_meet(const BikeReach& r, Vec3f at, float radius);
// The entries of r whose first test passes (bit k for entry k), for
// bike_collide_object_near.
uint32_t bike_near_entries(const BikeReach& r, Vec3f at, float radius);

// The statues listed in the grid cells within kStatueReach of (x, z), each
// once, ascending; valid until the next call.
const DynArray* bike_statues_near(float x, float z);
// Creates the statue scratch lists (start-up; the first merge does it otherwise).
void bike_collide_init();
// Makes room in the scratch lists for a merge of this many statues, so that no
// later tick allocates (after each track load: the track's statue count).
void bike_collide_reserve(int32_t statues);
// Frees the statue scratch lists (shutdown and tests).
void bike_collide_release();
