#include "bike/bike_crash.h"

void bike_rider_foot_points(const Bike* b, Vec3f feet[2]) {
    dBodyID frame = b->bodies[kBodyFrame];
    for (int i = 0; i < 2; i++) {
        dVector3 p;
        const Vec3f& peg = b->model.pegs[i];
        dBodyGetRelPointPos(frame, peg.x, peg.y, peg.z, p);
        feet[i] = phys_vec(p);
    }
}

void bike_crash_release(Bike* b) {
    dJointAttach(b->joints[kJointRider], nullptr, nullptr);
    Vec3f feet[2];
    bike_rider_foot_points(b, feet);
    Vec3f velocity[2];
    for (int i = 0; i < 2; i++) {
        dVector3 v;
        dBodyGetPointVel(b->bodies[kBodyRider], feet[i].x, feet[i].y, feet[i].z, v);
        velocity[i] = phys_vec(v);
    }
    b->left_foot = feet[0];
    b->left_foot_velocity = velocity[0];
    b->right_foot = feet[1];
    b->right_foot_velocity = velocity[1];
}

void bike_crash_start(Bike* b) {
    bike_crash_release(b);
    b->crash_timer = kCrashTicks;
}

void bike_crash_test_velocity(Bike*) {}
void bike_crash_step(Bike*) {}
void rider_feet_step(Bike*) {}
