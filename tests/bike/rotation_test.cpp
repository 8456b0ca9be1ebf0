// The angular velocity between two orientations one tick apart.
#include "bike/rotation.h"
#include "engine/race_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(Rotation, AngularVelocityOfATurnInOneTick) {
    const double pi = std::numbers::pi;
    struct Case {
        Vec3d axis;
        double angle;  // turned in the tick
    } cases[] = {
        {{1, 0, 0}, 1e-9},  {{0, 1, 0}, 0.01},      {{0, 0, -1}, 0.3},  {{1, 1, 0}, 0.4899},
        {{1, 1, 0}, 0.4901}, {{-2, 1, 3}, 1.2},     {{0, 1, 0}, pi - 1e-6}, {{3, -1, 2}, -0.2},
    };
    // From a few starting orientations: the velocity is the world's, whatever the start.
    const Quatd starts[] = {{1, 0, 0, 0}, quat_from_axis_angle({0, 1, 0}, 2.0), quat_from_axis_angle({1, 2, 3}, -0.7)};
    for (const Case& c : cases) {
        double len = std::sqrt(vec3d_dot(c.axis, c.axis));
        for (const Quatd& start : starts) {
            Quatd next = quat_multiply(quat_from_axis_angle(c.axis, c.angle), start);
            Vec3d w = quat_angular_velocity(start, next);
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(w[size_t(i)], c.axis[size_t(i)] / len * c.angle / kTick, 1e-6 * (1 + std::fabs(c.angle) / kTick))
                    << "angle " << c.angle << " component " << i;
        }
    }
    // The same orientation, also written as its negative: no turn.
    Quatd q = quat_from_axis_angle({1, 0, 1}, 0.5);
    for (double v : quat_angular_velocity(q, q)) EXPECT_EQ(v, 0);
    for (double v : quat_angular_velocity(q, {-q[0], -q[1], -q[2], -q[3]})) EXPECT_NEAR(v, 0, 1e-9);
    // More than half a turn is the shorter turn the other way.
    Vec3d w = quat_angular_velocity({1, 0, 0, 0}, quat_from_axis_angle({0, 0, 1}, 1.5 * pi));
    EXPECT_NEAR(w[2], -0.5 * pi / kTick, 1e-6);
}

}  // namespace
