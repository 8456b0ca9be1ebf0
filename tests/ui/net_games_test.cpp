// Two game processes race the default track online through the test peer,
// each ridden by its input script (one straight down the start, the other
// steering left for a moment). Each records a demo, which holds every rider's
// frames as that process saw them: the other rider, as this process saw it,
// must follow the path the other process recorded for its own rider.
#include "engine/vfs.h"
#include "race/demo_file.h"
#include "support/net_default_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Point {
    bool present = false;
    double x = 0, z = 0;  // feet
};

// One rider's frames of a demo, by frame (tick) index.
struct DemoRiders {
    bool ok = false;
    std::string why;
    std::vector<std::string> numbers;
    std::vector<std::vector<Point>> paths;  // [rider][frame]
};

uint32_t u24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

DemoRiders read_demo(const std::string& path, const BikeFrameSpace& space) {
    DemoRiders d;
    std::string bytes = read_file(path);
    if (bytes.empty()) {
        d.why = "no demo at " + path;
        return d;
    }
    auto h = demo_header_new();
    VfsFile* f = vfs_open_memory(bytes.data(), bytes.size(), 0);
    int ok = demo_read_header(f, h.get());
    vfs_fclose(f);
    if (!ok || h->version != 5) {
        d.why = "the demo's header does not read";
        return d;
    }
    size_t frame = size_t(demo_frame_size(h->version)), riders = size_t(h->riders);
    d.paths.resize(riders);
    for (size_t r = 0; r < riders; r++) d.numbers.push_back(h->rider[r].number);
    for (size_t at = size_t(h->frame_offset); riders > 0 && at + riders * frame <= bytes.size(); at += riders * frame)
        for (size_t r = 0; r < riders; r++) {
            const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at + r * frame;
            Point p;
            // A rider whose state was late is recorded without a position.
            p.present = u24(b) != 0 || u24(b + 3) != 0 || u24(b + 6) != 0;
            p.x = double(u24(b)) / 0xffffff * space.size;
            p.z = double(u24(b + 6)) / 0xffffff * space.size;
            d.paths[r].push_back(p);
        }
    d.ok = true;
    return d;
}

int rider_numbered(const DemoRiders& d, const std::string& number) {
    for (size_t r = 0; r < d.numbers.size(); r++)
        if (d.numbers[r] == number) return int(r);
    return -1;
}

// How well `seen` follows `own` at the best delay (seen frame k against own
// frame k - delay): mean and largest distance over the frames both hold.
struct Follow {
    int delay = 0;
    size_t frames = 0;
    double mean = 1e9, largest = 1e9;
};

Follow best_follow(const std::vector<Point>& own, const std::vector<Point>& seen) {
    Follow best;
    for (int delay = -128; delay <= 128; delay++) {
        Follow f;
        f.delay = delay;
        double sum = 0, largest = 0;
        for (size_t k = 0; k < seen.size(); k++) {
            long j = long(k) - delay;
            if (j < 0 || j >= long(own.size()) || !seen[k].present || !own[size_t(j)].present) continue;
            double d = std::hypot(seen[k].x - own[size_t(j)].x, seen[k].z - own[size_t(j)].z);
            sum += d;
            largest = std::max(largest, d);
            f.frames++;
        }
        if (f.frames < 200) continue;
        f.mean = sum / double(f.frames);
        f.largest = largest;
        if (f.mean < best.mean) best = f;
    }
    return best;
}

double travelled(const std::vector<Point>& path) {
    const Point* first = nullptr;
    const Point* last = nullptr;
    for (const Point& p : path)
        if (p.present) {
            if (!first) first = &p;
            last = &p;
        }
    return first ? std::hypot(last->x - first->x, last->z - first->z) : 0;
}

TEST(NetGames, EachSeesTheOtherRiderAlongThePathTheOtherRode) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("CI")) FAIL() << "no display: run the tests under xvfb-run";
        GTEST_SKIP() << "no display";
    }
    NetTwoGames net;
    std::string why;
    TrackProbe track = net_start_on_default_track(&net, {"--laps", "2"}, &why);
    ASSERT_TRUE(track.ok) << why;
    ASSERT_GT(track.space.size, 0);

    // The gate drops a quarter second into the race; the throttle goes on well
    // after it has swung open (a bike pressing on a gate holds it).
    const std::string numbers[2] = {"11", "22"};
    const std::string scripts[2] = {
        "wait 2 laps\nsleep 1.5\ndown x\n",
        "wait 2 laps\nsleep 1.5\ndown x\nsleep 0.5\ndown Left\nsleep 0.8\nup Left\n",
    };
    for (int g = 0; g < 2; g++) {
        NetGameSpec spec;
        spec.config = "record=Yes\nnumber=" + numbers[g] + "\nname=Rider" + numbers[g] + "\n";
        spec.script = scripts[g];
        ASSERT_EQ(net.start_game(spec), g) << net.report();
    }
    ASSERT_TRUE(net.wait_for_peer_log("race clock started", 300)) << net.report();
    for (int g = 0; g < 2; g++) ASSERT_TRUE(net.wait_for_game_log(g, "2 laps", 60)) << g << "\n" << net.report();
    // Six seconds of race time each (however slow the machine); the demos
    // run 127 ticks behind the race.
    for (int slot = 0; slot < 2; slot++)
        ASSERT_TRUE(net.wait_for_peer_log("rider " + std::to_string(slot) + " at tick 768", 120)) << net.report();
    for (int g = 0; g < 2; g++) EXPECT_EQ(net.stop_game(g), 0) << g << "\n" << net.report();
    net.stop_all();

    DemoRiders demo[2];
    for (int g = 0; g < 2; g++) {
        demo[g] = read_demo(net.home(g) + "/Skarvo/demos/default.qvdemo", track.space);
        ASSERT_TRUE(demo[g].ok) << g << ": " << demo[g].why << "\n" << net.report();
        ASSERT_EQ(demo[g].paths.size(), 2u) << g;
    }
    double worst_seen = 0;
    for (int g = 0; g < 2; g++) {
        int other = 1 - g;
        int own_rider = rider_numbered(demo[g], numbers[g]);
        int seen_rider = rider_numbered(demo[other], numbers[g]);
        ASSERT_GE(own_rider, 0) << g;
        ASSERT_GE(seen_rider, 0) << g;
        const std::vector<Point>& own = demo[g].paths[size_t(own_rider)];
        const std::vector<Point>& seen = demo[other].paths[size_t(seen_rider)];
        EXPECT_GT(travelled(own), 15.0) << "game " << g << " rode its bike";
        Follow f = best_follow(own, seen);
        std::printf("game %d rode %.1f ft; game %d saw it over %zu frames, %d frames behind, %.3f ft off on average, "
                    "%.3f ft at most\n",
                    g, travelled(own), other, f.frames, f.delay, f.mean, f.largest);
        EXPECT_GE(f.frames, 200u) << "game " << other << " saw game " << g << "'s rider";
        EXPECT_LT(f.mean, 1.0) << "game " << g << " seen by game " << other << ", delay " << f.delay;
        EXPECT_LT(f.largest, 4.0) << "game " << g << " seen by game " << other << ", delay " << f.delay;
        EXPECT_LE(std::abs(f.delay), 64) << g;
        worst_seen = std::max(worst_seen, f.largest);
    }
    // The two rode different paths, so the comparison above tells them apart:
    // the other rider's own path stays well further off than what was seen of it.
    // (How far apart the paths come depends on how each ride went, so the bound
    // follows what was seen rather than a fixed distance.)
    int a = rider_numbered(demo[0], numbers[0]), b = rider_numbered(demo[1], numbers[1]);
    Follow cross = best_follow(demo[0].paths[size_t(a)], demo[1].paths[size_t(b)]);
    EXPECT_GT(cross.largest, std::max(1.0, 4 * worst_seen)) << "the riders' paths differ";
}

}  // namespace
