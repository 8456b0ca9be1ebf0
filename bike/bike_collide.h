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
