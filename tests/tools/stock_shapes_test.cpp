// The stock shapes: readable by the game, and placed so that only the tyres
// reach flat ground, at rest and with the suspension anywhere in its travel.
#include "tools/stock_shapes.h"

#include "engine/scan.h"
#include "engine/shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct P2 {
    double y, z;
};

// The ground line under both tyres (in the y-z plane): unit normal n (upward)
// and offset d, with n . centre - radius = d for both wheels.
struct Ground {
    double ny, nz, d;
    double clearance(P2 c, double r) const { return ny * c.y + nz * c.z - r - d; }
};

Ground ground_under(P2 a, double ra, P2 b, double rb) {
    const double dz = a.z - b.z, dy = a.y - b.y, len = std::hypot(dz, dy);
    const double alpha = std::atan2(dy, dz), beta = std::acos((ra - rb) / len);
    Ground best{};
    for (double theta : {alpha + beta, alpha - beta}) {
        Ground g{std::sin(theta), std::cos(theta), 0};
        if (g.ny > best.ny) best = g;
    }
    best.d = best.ny * a.y + best.nz * a.z - ra;
    return best;
}

P2 rotate_about(P2 p, P2 pivot, double angle) {
    const double y = p.y - pivot.y, z = p.z - pivot.z;
    return {pivot.y + y * std::cos(angle) - z * std::sin(angle), pivot.z + y * std::sin(angle) + z * std::cos(angle)};
}

CollisionShape* parse(const StockShape& s) {
    std::string text = shp_encode(s.spheres);
    ScanMemory m = scan_memory(text);
    return shape_parse(s.file, scan_source_memory(&m));
}

TEST(StockShapes, SevenShapesTheGameCanRead) {
    std::vector<StockShape> shapes = stock_shapes();
    const char* names[] = {"generic_frame.shp", "generic_fork_upper.shp", "generic_fork_lower.shp",
                           "generic_swingarm.shp", "front_wheel.shp", "rear_wheel.shp", "generic_rider.shp"};
    ASSERT_EQ(shapes.size(), 7u);
    for (size_t i = 0; i < 7; i++) {
        EXPECT_STREQ(shapes[i].file, names[i]);
        CollisionShape* c = parse(shapes[i]);
        ASSERT_NE(c, nullptr) << names[i];
        EXPECT_EQ(size_t(c->count), shapes[i].spheres.size());
        EXPECT_GT(c->count, 0);
        EXPECT_NEAR(c->spheres[0].x, shapes[i].spheres[0].x, 1e-5);
        std::free(c);
    }
    DataSet set;
    stock_shapes_write(&set);
    EXPECT_TRUE(set.errors.empty());
    EXPECT_EQ(set.archive.size(), 7u);
}

TEST(StockShapes, OnlyTheTyresTouchFlatGround) {
    const P2 fork_axis{kForkUpperPos.y - kForkLowerPos.y, kForkUpperPos.z - kForkLowerPos.z};
    const double axis_len = std::hypot(fork_axis.y, fork_axis.z);
    const P2 pivot{kSwingarmPivot.y, kSwingarmPivot.z};
    const double front_r = kFrontRing + kFrontTube, rear_r = kRearRing + kRearTube;
    std::vector<StockShape> shapes = stock_shapes();
    for (double front : {0.0, 0.5, 1.0}) {
        for (double rear : {0.0, 0.5, 1.0}) {
            // In the frame's coordinates: the fork slides up its axis, the swingarm
            // turns up about its pivot (the wheel rises).
            const double slide = kForkTravel * front / axis_len;
            const double turn = -kSwingarmTravel * rear;
            auto place = [&](const StockShape& s, const ShapeSphereSpec& sp) {
                P2 c{s.body.y + sp.y, s.body.z + sp.z};
                if (std::string(s.file) == "generic_fork_lower.shp" || std::string(s.file) == "front_wheel.shp")
                    c = {c.y + fork_axis.y * slide, c.z + fork_axis.z * slide};
                if (std::string(s.file) == "generic_swingarm.shp" || std::string(s.file) == "rear_wheel.shp")
                    c = rotate_about(c, pivot, turn);
                return c;
            };
            const P2 fw = place(shapes[4], {0, 0, 0, 0, 0, 0, 0});
            const P2 rw = place(shapes[5], {0, 0, 0, 0, 0, 0, 0});
            const Ground g = ground_under(fw, front_r, rw, rear_r);
            ASSERT_GT(g.ny, 0.9);
            bool tyres_touch = false;
            for (const StockShape& s : shapes) {
                for (const ShapeSphereSpec& sp : s.spheres) {
                    double gap = g.clearance(place(s, sp), sp.radius);
                    if (s.tyre) {
                        tyres_touch = tyres_touch || gap < 0.05;  // a ring of spheres sags between them
                    } else {
                        EXPECT_GT(gap, 0.1) << s.file << " sphere at " << sp.y << "," << sp.z << " front " << front
                                            << " rear " << rear;
                    }
                }
            }
            EXPECT_TRUE(tyres_touch);
        }
    }
}

}  // namespace
