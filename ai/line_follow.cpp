/*
 * Locates the frame along the followed line from its position, forward axis and follow_index,
 * without changing the bike.
 */
#include "ai/line_follow.h"

#include "platform/vorn_array.h"

#include <algorithm>
#include <cmath>

double ai_line_nearest_point(const Bike* b) {
    const DynArray& line = b->followed_line;
    int count = line.count;
    if (count <= 0) return 0;
    const LinePoint* p = vorn_array_items<LinePoint>(&line);
    dBodyID frame = b->bodies[kBodyFrame];
    Vec3f at = phys_vec(dBodyGetPosition(frame));
    const dReal* r = dBodyGetRotation(frame);
    Vec3f forward = {-float(r[2]), -float(r[6]), -float(r[10])};
    auto ahead = [&](int i) { return vec_dot(Vec3f{p[i].x, p[i].y, p[i].z} - at, forward); };
    // The clamp keeps follow_index - 1 inside the line; -1 leaves nothing to walk back over and
    // yields 0.
    int i = std::clamp(b->follow_index - 1, -1, count - 1);
    while (i >= 0 && ahead(i) >= 0) i--;
    if (i < 0) return 0;
    if (i + 1 >= count) return count - 1;
    double di = ahead(i), dn = ahead(i + 1);
    if (dn <= 0) return i + 1;
    // With di = -2 and dn = 6 the share is 2 / 8, so i = 10 gives 11.25.
    return std::min((i + 1) + std::clamp(-di / (dn - di), 0.0, 1.0), double(count - 1));
}

int ai_line_nearest_index(const Bike* b) {
    if (b->followed_line.count <= 0) return 0;
    int k = int(std::floor(ai_line_nearest_point(b)));
    return std::clamp(k, 0, b->followed_line.count - 1);
}
