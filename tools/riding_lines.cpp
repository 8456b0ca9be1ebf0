#include "tools/riding_lines.h"

#include "world/terrain_query.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Each skill rides the same lanes, the better ones faster: side grip in the
// turns (ft/s^2), top speed, braking and pulling away (ft/s^2).
struct SkillPace {
    float side_grip, top_speed, braking, pulling, obstacle_share;
};
constexpr SkillPace kPaces[3] = {
    {11, 42, 10, 7, 0.8f},
    {13, 48, 11, 8, 0.9f},
    {15, 54, 12, 9, 1.0f},
};

// Three lanes across the bed, 6 ft apart: robots side by side each take one.
constexpr float kLanes[] = {-6, 0, 6};
constexpr float kFrameHeight = 2.0f;   // the frame body above the ground, feet
constexpr float kSampleSeconds = 0.25f;  // as the game records lines
constexpr float kStartSpeed = 12;      // ft/s: off the gate
constexpr int kUses = 5;               // enough for every plan mode

struct Sample {
    float x, y, z, speed, lean;
    float time;  // seconds from the grid
};

std::string fmt(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0,
                double f = 0, double g = 0, double h = 0, double i = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e, f, g, h, i);
    return buf;
}

}  // namespace

std::string riding_lines_text(const RidePath& path, const TerrainRecord* terrain, int skill) {
    const SkillPace& pace = kPaces[std::clamp(skill, 0, 2)];
    const int n = int(path.points.size());
    const int segments = path.first_lap_segments + path.normal_lap_segments;
    if (n < 2 || int(path.segment_ends.size()) != segments || segments < 1) return "";

    // Lines per group: one per lane.
    std::vector<std::vector<std::vector<Sample>>> lines(size_t(segments),
                                                        std::vector<std::vector<Sample>>(std::size(kLanes)));
    for (size_t li = 0; li < std::size(kLanes); li++) {
        const float lane = kLanes[li];
        // The lane's points, a foot apart along the centre line, and the speed
        // it can be ridden at there.
        const size_t m = path.points.size();
        std::vector<float> x(m), z(m), v(m), r(m);
        for (int i = 0; i < n; i++) {
            const RidePoint& p = path.points[size_t(i)];
            x[size_t(i)] = p.x - p.dz * lane;  // + lane: toward +z of the heading's left
            z[size_t(i)] = p.z + p.dx * lane;
            float limit = pace.top_speed;
            if (p.radius != 0) {
                // The centre of a turn toward +z lies on the lane's + side.
                float radius = std::fabs(p.radius) - (p.radius > 0 ? lane : -lane);
                r[size_t(i)] = p.radius > 0 ? radius : -radius;
                limit = std::min(limit, std::sqrt(pace.side_grip * radius));
            }
            if (p.limit > 0) limit = std::min(limit, p.limit * pace.obstacle_share);
            v[size_t(i)] = limit;
        }
        // Braking before what is slower, pulling away after it.
        for (int i = n - 2; i >= 0; i--)
            v[size_t(i)] = std::min(v[size_t(i)], std::sqrt(v[size_t(i) + 1] * v[size_t(i) + 1] + 2 * pace.braking));
        v[0] = std::min(v[0], kStartSpeed);
        for (int i = 1; i < n; i++)
            v[size_t(i)] = std::min(v[size_t(i)], std::sqrt(v[size_t(i) - 1] * v[size_t(i) - 1] + 2 * pace.pulling));

        // A sample every quarter of a second of riding, each in the segment
        // whose stretch of path holds it.
        float time = 0, next = 0;
        int segment = 0;
        for (int i = 0; i < n; i++) {
            while (segment < segments && i > path.segment_ends[size_t(segment)]) segment++;
            if (segment >= segments) break;
            if (time >= next) {
                const RidePoint& p = path.points[size_t(i)];
                float speed = v[size_t(i)];
                float lean = r[size_t(i)] != 0 ? std::atan2(-speed * speed / r[size_t(i)], 32.0f) : 0.0f;
                float y = terrain_height_of(terrain, x[size_t(i)], z[size_t(i)]) + kFrameHeight;
                if (p.airborne) speed = -speed;
                lines[size_t(segment)][li].push_back({x[size_t(i)], y, z[size_t(i)], speed, lean, time});
                next += kSampleSeconds;
            }
            time += 1.0f / std::max(v[size_t(i)], 1.0f);
        }
    }

    // Segment times from the samples: middle = the segment's own, end = with the next one's.
    auto ticks = [](float seconds) { return int(std::lround(seconds * 128)); };
    std::vector<float> span(size_t(segments), 0);
    for (int s = 0; s < segments; s++) {
        for (const std::vector<Sample>& l : lines[size_t(s)])
            if (l.size() < 3) return "";
        const std::vector<Sample>& l = lines[size_t(s)][0];
        float end = s + 1 < segments ? lines[size_t(s) + 1][0].front().time : l.back().time + kSampleSeconds;
        span[size_t(s)] = end - l.front().time;
    }
    std::string out = fmt("ct03 %g\n", segments);
    for (int s = 0; s < segments; s++) {
        int group_next = s + 1 < segments ? s + 1 : path.first_lap_segments;
        int middle = ticks(span[size_t(s)]);
        int end = middle + ticks(span[size_t(group_next)]);
        out += fmt("%g\n", double(lines[size_t(s)].size()));
        for (const std::vector<Sample>& l : lines[size_t(s)]) {
            out += fmt("%g %g %g %g %g %g %g %g %g\n", double(l.size()), middle, end, kUses, middle, end,
                       double(middle) * kUses, double(end) * kUses, 0);
            for (const Sample& p : l) out += fmt("[%f %f %f] %f %f\n", p.x, p.y, p.z, p.speed, p.lean);
        }
    }
    return out;
}
