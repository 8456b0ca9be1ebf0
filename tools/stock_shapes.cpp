// The stock shapes, laid out from the rest geometry: each sphere is placed at a
// point of the bike at rest (frame coordinates) and stored relative to its body.
#include "tools/stock_shapes.h"

#include <cmath>
#include <numbers>

namespace {

// Contact constants: parts are firm, the rider soft, tyres like the tyre model.
constexpr float kPartMu = 0.5f, kPartKp = 10000.0f, kPartKd = 500.0f;
constexpr float kRiderMu = 0.8f, kRiderKp = 2500.0f, kRiderKd = 250.0f;
constexpr float kTyreMu = 1.0f, kTyreKp = 25000.0f, kTyreKd = 2500.0f;
constexpr int kTyreSpheres = 16;

struct Builder {
    Vec3f body;
    float mu, kp, kd;
    std::vector<ShapeSphereSpec> spheres;
    // A sphere at a point of the bike at rest.
    void at(float x, float y, float z, float r) { spheres.push_back({x - body.x, y - body.y, z - body.z, r, mu, kp, kd}); }
    // A pair mirrored across the bike's middle.
    void pair(float x, float y, float z, float r) {
        at(-x, y, z, r);
        at(x, y, z, r);
    }
};

// The tyre as a ring of spheres around the axle (x), in the wheel's frame.
std::vector<ShapeSphereSpec> tyre_ring(float ring, float tube) {
    std::vector<ShapeSphereSpec> s;
    for (int i = 0; i < kTyreSpheres; i++) {
        double a = 2.0 * std::numbers::pi * i / kTyreSpheres;
        s.push_back({0.0f, float(ring * std::cos(a)), float(ring * std::sin(a)), tube, kTyreMu, kTyreKp, kTyreKd});
    }
    return s;
}

}  // namespace

std::vector<StockShape> stock_shapes() {
    std::vector<StockShape> out;

    // Frame: engine low between the wheels, tank, seat, rear fender, shrouds, pegs.
    Builder frame{kFramePos, kPartMu, kPartKp, kPartKd, {}};
    frame.at(0, 1.75f, 3.3f, 0.42f);   // engine
    frame.at(0, 1.85f, 3.95f, 0.35f);  // engine rear and shock
    frame.at(0, 2.6f, 2.9f, 0.42f);    // tank
    frame.at(0, 2.85f, 3.9f, 0.3f);    // seat
    frame.at(0, 2.95f, 4.7f, 0.3f);
    frame.at(0, 3.0f, 5.55f, 0.28f);   // rear fender
    frame.pair(0.5f, 2.35f, 2.6f, 0.3f);  // radiator shrouds
    frame.pair(0.6f, 1.55f, 4.18f, 0.15f);  // foot pegs
    out.push_back({"generic_frame.shp", kFramePos, frame.spheres, false});

    // Upper fork: steering head, handlebar to the grips, front number plate.
    Builder upper{kForkUpperPos, kPartMu, kPartKp, kPartKd, {}};
    upper.at(0, 2.95f, 2.2f, 0.3f);
    upper.at(0, 3.45f, 1.95f, 0.3f);
    upper.at(0, 3.95f, 2.8f, 0.22f);
    upper.pair(0.55f, 4.0f, 2.88f, 0.2f);
    upper.pair(1.05f, 4.04f, 2.91f, 0.2f);
    out.push_back({"generic_fork_upper.shp", kForkUpperPos, upper.spheres, false});

    // Lower fork: the two sliders from just above the axle along the fork.
    Builder lower{kForkLowerPos, kPartMu, kPartKp, kPartKd, {}};
    const float dy = kForkUpperPos.y - kForkLowerPos.y, dz = kForkUpperPos.z - kForkLowerPos.z;
    const float len = std::sqrt(dy * dy + dz * dz);
    for (float t : {0.45f, 0.85f, 1.25f})
        lower.pair(5.0f / 12, kFrontWheelPos.y + dy / len * t, kFrontWheelPos.z + dz / len * t, 0.13f);
    out.push_back({"generic_fork_lower.shp", kForkLowerPos, lower.spheres, false});

    // Swingarm: both arms from the pivot toward the rear axle.
    Builder arm{kSwingarmPos, kPartMu, kPartKp, kPartKd, {}};
    for (float t : {0.1f, 0.4f, 0.7f}) {
        float y = kSwingarmPivot.y + (kRearWheelPos.y - kSwingarmPivot.y) * t;
        float z = kSwingarmPivot.z + (kRearWheelPos.z - kSwingarmPivot.z) * t;
        arm.pair(0.35f, y + 0.1f, z, 0.15f);
    }
    out.push_back({"generic_swingarm.shp", kSwingarmPos, arm.spheres, false});

    out.push_back({"front_wheel.shp", kFrontWheelPos, tyre_ring(kFrontRing, kFrontTube), true});
    out.push_back({"rear_wheel.shp", kRearWheelPos, tyre_ring(kRearRing, kRearTube), true});

    // Rider: head, chest, back, hips, knees toward the pegs.
    Builder rider{kRiderPos, kRiderMu, kRiderKp, kRiderKd, {}};
    rider.at(0, 5.31f, 3.18f, 0.45f);  // head
    rider.at(0, 4.85f, 3.65f, 0.45f);  // chest
    rider.at(0, 4.4f, 4.2f, 0.45f);    // back
    rider.pair(0.27f, 3.95f, 4.75f, 0.35f);  // hips
    rider.pair(0.55f, 3.35f, 3.6f, 0.25f);   // knees
    out.push_back({"generic_rider.shp", kRiderPos, rider.spheres, false});
    return out;
}

void stock_shapes_write(DataSet* set) {
    for (const StockShape& s : stock_shapes()) data_add_member(set, s.file, shp_encode(s.spheres));
}
