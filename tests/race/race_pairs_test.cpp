// The tick's bike pairs: whatever the layout, the pair test is called for
// exactly the pairs, and in the order, of the plain loop over every pair of
// the speed list (faster bike first) whose reach balls are not apart.
#include "race_fixture.h"

#include "bike/bike_collide.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

namespace {

using Pair = std::pair<int, int>;  // slots, the faster first

std::vector<Pair> g_met;
BikePairReach g_reach[kRiderSlots];  // as the tick measured them
std::vector<double> g_saved;         // bodies' positions and velocities

void save_bodies(int n) {
    g_saved.clear();
    for (int s = 0; s < n; s++)
        for (dBodyID body : g_race.bikes[s]->bodies) {
            const dReal* p = dBodyGetPosition(body);
            const dReal* v = dBodyGetLinearVel(body);
            g_saved.insert(g_saved.end(), {p[0], p[1], p[2], v[0], v[1], v[2]});
        }
}
void restore_bodies(int n) {
    size_t k = 0;
    for (int s = 0; s < n; s++)
        for (dBodyID body : g_race.bikes[s]->bodies) {
            dBodySetPosition(body, g_saved[k], g_saved[k + 1], g_saved[k + 2]);
            dBodySetLinearVel(body, g_saved[k + 3], g_saved[k + 4], g_saved[k + 5]);
            k += 6;
        }
}

// Moves all of the bike's bodies together, its frame body to exactly (x, y, z).
void place(int slot, double x, double y, double z) {
    Bike* b = g_race.bikes[slot];
    const dReal* f = dBodyGetPosition(b->bodies[kBodyFrame]);
    double d[3] = {x - f[0], y - f[1], z - f[2]};
    for (dBodyID body : b->bodies) {
        if (body == b->bodies[kBodyFrame]) continue;
        const dReal* p = dBodyGetPosition(body);
        dBodySetPosition(body, p[0] + d[0], p[1] + d[1], p[2] + d[2]);
    }
    dBodySetPosition(b->bodies[kBodyFrame], x, y, z);
}

BikePairReach measured(int slot) {
    bike_pairs_begin();
    BikePairReach r = bike_pair_reach(g_race.bikes[slot]);
    bike_pairs_end();
    return r;
}

// Slot b put beside slot a along the axis (0 x, 2 z) at its reach sum from
// it, plus `ulps` steps of the double: moving a bike changes its reach by a
// rounding, so the placing is repeated until it stands.
void place_at_reach(int a, int b, int ulps, int axis) {
    const BikePairReach at = measured(a);
    for (int round = 0; round < 20; round++) {
        double p[3] = {at.frame[0], at.frame[1], at.frame[2]};
        p[axis] += measured(a).reach + measured(b).reach + kPairRejectMargin;
        if (ulps != 0) p[axis] = std::nextafter(p[axis], ulps * INFINITY);
        if (measured(b).frame[axis] == p[axis]) return;
        place(b, p[0], p[1], p[2]);
    }
}

// Pairs of bikes, each just at its reach sum along the axis, a step of the
// double either side: one above another (so the distance is exactly the
// sum), or one after another along the axis (so that the window matters).
// With `long_ones`, one bike of each pair (the first or the second in turn)
// has its front wheel lifted 3 feet, a reach well above the other's.
std::function<void(int)> pairs_at_the_edge(int axis, bool along, bool long_ones = false) {
    return [axis, along, long_ones](int n) {
        for (int k = 0; 2 * k + 1 < n; k++) {
            double p[3] = {0, along ? 40 : 1000.0 * k, 0};
            if (along) p[axis] = 3000.0 * k;
            place(2 * k, p[0], p[1], p[2]);
            p[axis] += 5;
            place(2 * k + 1, p[0], p[1], p[2]);
            if (long_ones) {
                dBodyID wheel = g_race.bikes[2 * k + k % 2]->bodies[kBodyFrontWheel];
                const dReal* w = dBodyGetPosition(wheel);
                dBodySetPosition(wheel, w[0], w[1] + 3, w[2]);
            }
            place_at_reach(2 * k, 2 * k + 1, k % 3 - 1, axis);
        }
    };
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Layout {
    const char* name;
    int riders;
    std::function<void(int n)> lay;
    int exact_edge = -1;  // the axis the pairs stand exactly at the edge along
};

// Speeds all different, in an order unlike the slots' and the positions'.
double speed_of(int slot) { return 1 + (slot * 37) % kRiderSlots; }

const Layout kLayouts[] = {
    {"all at one spot", 24, [](int n) { for (int s = 0; s < n; s++) place(s, 10, 40, 10); }},
    {"one x, spread along z", 24, [](int n) { for (int s = 0; s < n; s++) place(s, 10, 40, 3.0 * s); }},
    {"widely spread", 40, [](int n) { for (int s = 0; s < n; s++) place(s, 60.0 * s, 40, 25.0 * (s % 3)); }},
    {"clusters", 40,
     [](int n) {
         for (int s = 0; s < n; s++) place(s, (s * 7919 % 23) * 2.5, 40 + (s % 2), (s * 104729 % 11) * 1.75);
     }},
    {"pairs at the edge along x", 24, pairs_at_the_edge(0, false), 0},
    {"pairs at the edge along z", 24, pairs_at_the_edge(2, false), 2},
    {"pairs at the edge along x, one of each long", 24, pairs_at_the_edge(0, false, true), 0},
    {"pairs at the edge, one after another along z, one of each long", 40, pairs_at_the_edge(2, true, true)},
    {"pairs at the edge, few", 6, pairs_at_the_edge(0, false), 0},
    {"pairs at the edge, one after another along x", 40, pairs_at_the_edge(0, true)},
    {"pairs at the edge, one after another along z", 40, pairs_at_the_edge(2, true)},
    // Numbers not finite: a bike with one meets every bike in the plain loop.
    {"not finite", 40,
     [](int n) {
         for (int s = 0; s < n; s++) place(s, 200.0 * s, 40, 0);
         place(3, kNaN, 40, 0);
         place(7, 400, kNaN, 0);
         place(11, kInf, 40, 0);
         place(12, -kInf, 40, 0);
         place(20, 2200, 40, kInf);
         Bike* b = g_race.bikes[30];  // a wheel off at infinity: a reach of infinity
         const dReal* w = dBodyGetPosition(b->bodies[kBodyFrontWheel]);
         dBodySetPosition(b->bodies[kBodyFrontWheel], kInf, w[1], w[2]);
     }},
    {"not finite, few", 8,
     [](int n) {
         for (int s = 0; s < n; s++) place(s, 200.0 * s, 40, 0);
         place(2, kNaN, 40, 0);
         place(5, 800, kInf, 0);
     }},
    {"a full field in a line", kRiderSlots,
     [](int n) { for (int s = 0; s < n; s++) place(s, 4.0 * (s * 61 % n), 40, 2.0 * (s % 4)); }},
};

struct RacePairs : RaceWorld {
    static void spy(int n) {
        g_met.clear();
        RaceOps& op = g_race_ops;
        op = RaceOps{};
        op.collide_world = [](Bike* b) { g_reach[b->rider_slot] = bike_pair_reach(b); };
        op.collide_bikes = [](Bike* a, Bike* b, int) {
            g_met.push_back({a->rider_slot, b->rider_slot});
            return 0;
        };
        // After the collisions the bikes stand where they stood before the
        // layout, so the rest of the tick sees sound numbers.
        static int riders;
        riders = n;
        op.step_begun = [](int step) {
            if (step == kTickRoost) restore_bodies(riders);
        };
        op.emit_roost = [](Bike*, int) {};
        op.step_world = [](PhysWorld*) {};
        op.cut_ruts = [](Bike*) {};
        op.drive_robot = [](Bike*) {};
        op.step_bike = [](Bike*, int) {};
        op.gates_and_lines = [](Bike*) {};
        op.update_roost = [] {};
    }
    // The plain loop over the reaches the tick measured.
    static std::vector<Pair> plain_loop(int n) {
        std::vector<int> order(static_cast<size_t>(n));
        for (int s = 0; s < n; s++) order[size_t(s)] = s;
        std::sort(order.begin(), order.end(), [](int a, int b) { return speed_of(a) > speed_of(b); });
        std::vector<Pair> met;
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) {
                int a = order[size_t(i)], b = order[size_t(j)];
                if (!bike_pair_apart(g_reach[a], g_reach[b])) met.push_back({a, b});
            }
        return met;
    }
};

TEST_F(RacePairs, EveryLayoutMeetsThePairsOfThePlainLoopInItsOrder) {
    int reset_for = -1;
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        int n = l.riders;
        if (n != reset_for) {
            reset(std::vector<RiderSlotKind>(size_t(n), kSlotRobot));
            ASSERT_EQ(bikes(), n);
            reset_for = n;
        }
        save_bodies(n);
        l.lay(n);
        for (int s = 0; s < n; s++) dBodySetLinearVel(g_race.bikes[s]->bodies[kBodyFrame], 0, 0, speed_of(s));
        spy(n);
        // Twice: the second tick starts from the order the first one left.
        for (int tick = 0; tick < 2; tick++) {
            if (tick == 1) {
                l.lay(n);
                for (int s = 0; s < n; s++) dBodySetLinearVel(g_race.bikes[s]->bodies[kBodyFrame], 0, 0, speed_of(s));
            }
            g_met.clear();
            race_tick();
            EXPECT_EQ(g_met, plain_loop(n)) << "tick " << tick;
        }
        if (l.exact_edge >= 0) {
            // The layout is what it says: each pair at exactly its reach sum
            // plus its steps, and the nearer ones meet.
            int near = 0;
            for (int k = 0; 2 * k + 1 < n; k++) {
                const BikePairReach &a = g_reach[2 * k], &b = g_reach[2 * k + 1];
                double sum = a.reach + b.reach + kPairRejectMargin;
                double d = b.frame[l.exact_edge] - a.frame[l.exact_edge];
                int steps = k % 3 - 1;
                EXPECT_EQ(d, steps == 0 ? sum : std::nextafter(sum, steps * kInf)) << "pair " << k;
                near += !bike_pair_apart(a, b);
            }
            EXPECT_GT(near, 0);
        }
        restore_bodies(n);
        g_race_ops = RaceOps{};
    }
}

}  // namespace
