#pragma once
// The seven stock collision shapes every bike model uses: frame, upper fork,
// lower fork, swingarm, both wheels and the rider.
#include "bike/vec3.h"
#include "tools/data_set.h"
#include "tools/shape_writer.h"

#include <string>
#include <vector>

// Rest geometry shared by every bike model (feet; x right, y up, z backwards).
constexpr Vec3f kFrontWheelPos{0, 1.09f, 1.11f};
constexpr float kFrontRing = 5.0f / 6, kFrontTube = 1.0f / 3;
constexpr Vec3f kRearWheelPos{0, 1.04f, 6.0f};
constexpr float kRearRing = 0.75f, kRearTube = 1.0f / 3;
constexpr Vec3f kFramePos{0, 1.98f, 3.6f};
constexpr Vec3f kForkUpperPos{0, 2.9f, 2.16f};
constexpr Vec3f kSwingarmPos{0, 1.34f, 4.99f};
constexpr Vec3f kSwingarmPivot{0, 1.58f, 4.17f};
constexpr Vec3f kForkLowerPos{0, 1.77f, 1.59f};
constexpr Vec3f kRiderPos{0, 4.5f, 4.12f};
constexpr float kForkTravel = 1.0f;       // slider travel, ft
constexpr float kSwingarmTravel = 0.55f;  // rad below the rest angle

struct StockShape {
    const char* file;  // archive member, read as "@" + file
    Vec3f body;        // rest position of the body it belongs to
    std::vector<ShapeSphereSpec> spheres;  // body-local
    bool tyre;         // the wheel shapes: the only ones meant to touch the ground
};

// The seven shapes, in the order of the stock-shape digest.
std::vector<StockShape> stock_shapes();
void stock_shapes_write(DataSet* set);
