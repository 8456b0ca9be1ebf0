/*
 * Gives each test its own physics world and a make_bike that keeps ownership, so tests must not
 * free bikes themselves. TearDown frees the bikes while their world still exists, then destroys
 * the world and closes physics last.
 */
#pragma once
// A physics world for one test, and the bikes made in it, freed in order.
#include "bike/bike.h"
#include "bike/phys_world.h"

#include <gtest/gtest.h>

#include <vector>

struct PhysFixture : ::testing::Test {
    PhysWorld* world = nullptr;
    std::vector<Bike*> bikes;

    void SetUp() override { world = phys_world_create(); }
    void TearDown() override {
        for (Bike* b : bikes) bike_free(b);
        bikes.clear();
        phys_world_destroy(world);
        phys_close();
    }
    Bike* make_bike(const char* model = "crf450(2013)", const char* number = "1") {
        Bike* b = bike_create(world, model, 0, number, nullptr, nullptr, nullptr, nullptr);
        bikes.push_back(b);
        return b;
    }
};

inline Vec3f body_pos(dBodyID b) {
    const dReal* p = dBodyGetPosition(b);
    return {float(p[0]), float(p[1]), float(p[2])};
}
