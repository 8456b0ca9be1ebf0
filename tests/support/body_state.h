#pragma once
// The state of a bike's seven bodies as plain numbers, for tests that compare
// rides bit for bit: per body its position, linear and angular velocity and
// quaternion. Header only: for tests that link the bikes.
#include "bike/bike.h"

#include <vector>

inline void append_body_states(const Bike* b, std::vector<double>* out) {
    for (dBodyID body : b->bodies) {
        for (const dReal* v : {dBodyGetPosition(body), dBodyGetLinearVel(body), dBodyGetAngularVel(body)})
            out->insert(out->end(), v, v + 3);
        const dReal* q = dBodyGetQuaternion(body);
        out->insert(out->end(), q, q + 4);
    }
}
