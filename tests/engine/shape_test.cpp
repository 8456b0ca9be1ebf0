// Collision-shape files: parsing, the template cache and instances.
#include "engine/shape.h"
#include "engine/scan.h"

#include "data_dirs.h"

#include <gtest/gtest.h>

namespace {

// The template cache can outlive a single test, so it is reset before the data directory goes;
// otherwise a later test could be answered from an earlier one's file.
struct Shapes : DataDirs {
    void TearDown() override {
        shape_reset_for_tests();
        DataDirs::TearDown();
    }
};

TEST_F(Shapes, ReadsSpheresAndTheirBoundingRadius) {
    // A sphere count, then seven numbers a sphere: x, y, z, radius, mu, one the test leaves
    // unchecked, and kd. The second sphere sits at y = 1 with radius 0.5 and mu 0.6.
    write_data("two.shp", "2 0 0 0 1 0.5 2500 250 0 1 0 0.5 0.6 2500 250");
    CollisionShape* s = shape_load("@two.shp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 2);
    // The farthest reach from the origin: 0 + 1 for the first sphere, 1 + 0.5 for the second.
    EXPECT_FLOAT_EQ(shape_get_radius(s), 1.5f);
    EXPECT_STREQ(shape_get_name(s), "@two.shp");
    EXPECT_EQ(s->source, nullptr);
    EXPECT_FLOAT_EQ(s->spheres[1].y, 1.0f);
    EXPECT_FLOAT_EQ(s->spheres[1].mu, 0.6f);
    EXPECT_FLOAT_EQ(s->spheres[1].kd, 250.0f);
    EXPECT_EQ(shape_load("@two.shp"), s);  // cached

    write_data("none.shp", "0\n");
    CollisionShape* empty = shape_load("@none.shp");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(shape_get_radius(empty), 0.0f);
}

TEST_F(Shapes, BadFilesAreNotCached) {
    const char* bad[] = {
        "2 0 0 0 1 0.5 2500 250 0 1 0 0.5 0.6 2500",  // second sphere lacks kd
        "-1",
        "2147483647 0 0 0 1 1 1 1",  // a count far past any real shape: refused unread
        "1 0 0 0 1e39 0.5 2500 250",  // a radius beyond any float
        "x",
        "",
    };
    for (const char* text : bad) {
        write_data("bad.shp", text);
        EXPECT_EQ(shape_load("@bad.shp"), nullptr) << text;
    }
    // Mended on disk, the next request reads it.
    write_data("bad.shp", "1 0 0 0 1 1 1 1");
    // Proves the point of the loop: a failure remembered under this name would still give null
    // here.
    EXPECT_NE(shape_load("@bad.shp"), nullptr);
    EXPECT_EQ(shape_load("@missing.shp"), nullptr);
    EXPECT_EQ(shape_instance_new("@missing.shp"), nullptr);
}

TEST_F(Shapes, CacheMatchesNamesExactly) {
    write_data("a.shp", "1 0 0 0 1 1 1 1");
    // Needs a file system that tells a.shp from A.shp, since the two writes must leave two files.
    write_data("A.shp", "1 0 0 0 2 1 1 1");
    CollisionShape* lower = shape_load("@a.shp");
    CollisionShape* upper = shape_load("@A.shp");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_FLOAT_EQ(upper->radius, 2.0f);
}

TEST_F(Shapes, InstancesOwnTheirSpheres) {
    write_data("gate.shp", "2 1 0 0 0.5 1 2 3 -1 0 0 0.5 1 2 3");
    CollisionShape* a = shape_instance_new("@gate.shp");
    CollisionShape* b = shape_instance_new("@gate.shp");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CollisionShape* t = shape_load("@gate.shp");
    EXPECT_EQ(a->source, t);
    EXPECT_NE(a->spheres, b->spheres);
    EXPECT_NE(a->spheres, t->spheres);
    EXPECT_NE(a->name, t->name);
    EXPECT_STREQ(a->name, "@gate.shp");
    a->spheres[0].x = 100;
    EXPECT_FLOAT_EQ(b->spheres[0].x, 1.0f);
    EXPECT_FLOAT_EQ(t->spheres[0].x, 1.0f);
    // The radius is stored, not worked out from the spheres when read: it stays 1 + 0.5 although a
    // sphere now sits at x = 100.
    EXPECT_FLOAT_EQ(a->radius, 1.5f);
    shape_instance_free(a);
    shape_instance_free(b);
}

}  // namespace
