// Riding the default track with the keys: key events on the toolkit's clock
// go through the main loop's ticks into the local rider's bike, which goes as
// the keys say.
#include "loop_fixture.h"
#include "race_fixture.h"

#include "bike/bike_settings.h"
#include "engine/settings.h"
#include "bike/phys_helpers.h"
#include "platform/vorn_events.h"
#include "platform/vorn_keys.h"

#include "support/fake_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct KeyRide : RaceWorld {
    FakeSystem sys{1000000};
    VornWindow* w = nullptr;
    MainLoop L;
    int64_t t0 = 0;
    float start_heading = 0;
    Vec3f start = {0, 0, 0};

    void SetUp() override {
        RaceWorld::SetUp();
        w = loop_open_window(&L);
        ASSERT_NE(w, nullptr);
        start_race();
    }
    // The local human alone at the starting gates, which drop half a second in.
    void start_race() {
        reset({kSlotLocalHuman});
        ASSERT_NE(g_race.bikes[0], nullptr);
        ASSERT_EQ(g_viewed_slot, 0);
        ASSERT_EQ(g_race.control_kind[0], 0) << "the local human's";
        g_race.start_tick = 64;
        t0 = sys.now_ms;
        pending.clear();
        start_heading = heading();
        start = position();
    }
    void TearDown() override {
        loop_close_window(w);
        RaceWorld::TearDown();
    }
    uint32_t key(const char* name) {
        uint32_t c = 0;
        EXPECT_TRUE(vorn_key_code(w, &c, name)) << name;
        return c;
    }
    // The key held from `from` to `to`, ms after the start. Its events reach the
    // window as the clock passes them: the last tick of a frame takes every
    // event already queued.
    struct KeyEvent {
        int64_t at;
        uint32_t code;
        int down;
    };
    std::vector<KeyEvent> pending;
    void hold(const char* name, int64_t from, int64_t to) {
        uint32_t c = key(name);
        pending.push_back({t0 + from, c, 1});
        pending.push_back({t0 + to, c, 0});
        std::stable_sort(pending.begin(), pending.end(), [](const KeyEvent& a, const KeyEvent& b) { return a.at < b.at; });
    }
    // Frames of 20 ms up to `until` ms after the start.
    void ride_until(int64_t until) {
        while (sys.now_ms - t0 < until) {
            int64_t end = sys.now_ms + 20;
            size_t n = 0;
            for (; n < pending.size() && pending[n].at <= end; n++) {
                const KeyEvent& e = pending[n];
                vorn_event_push_at(w, e.code, e.down, int32_t(e.at / 1000), int32_t(e.at % 1000) * 1000);
            }
            pending.erase(pending.begin(), pending.begin() + ptrdiff_t(n));
            sys.now_ms = end;
            ASSERT_TRUE(loop_frame(&L));
        }
    }
    Bike* bike() const { return g_race.bikes[0]; }
    Vec3f position() const { return frame_pos(0); }
    // The frame's heading: 0 facing -z, growing as it turns to the rider's left.
    float heading() const {
        const dReal* r = dBodyGetRotation(bike()->bodies[kBodyFrame]);
        return float(std::atan2(r[2], r[10]));
    }
    float speed() const { return bike_speed_mph(bike()) / 0.6818182f; }  // ft/s forward
    // Feet travelled from the start the way the bike faced there.
    float along() const {
        Vec3f p = position();
        return (p.x - start.x) * -std::sin(start_heading) + (p.z - start.z) * -std::cos(start_heading);
    }
    float lean() const { return std::fabs(phys_body_lean_angle(bike()->bodies[kBodyFrame])); }
};

float turned(float from, float to) { return std::remainder(to - from, 2 * std::numbers::pi_v<float>); }

TEST_F(KeyRide, ThrottleTakesItForwardAndTheBrakesStopIt) {
    // Standing at the gate until it has dropped: no key, no ride.
    ride_until(1000);
    EXPECT_LT(std::fabs(along()), 0.5f);

    // The throttle ("x") for a second, and one shift up ("up") on the way.
    hold("x", 1000, 2000);
    hold("up", 1600, 1700);
    ride_until(2000);
    EXPECT_GT(along(), 5) << "forward, the way the bike faced";
    EXPECT_GT(speed(), 12);
    EXPECT_EQ(bike()->gear, 1) << "one press, one gear";
    EXPECT_LT(lean(), 0.2f);
    EXPECT_LT(std::fabs(turned(start_heading, heading())), 0.1f) << "no steering, no turn";

    // Both brakes ("c", "v"): stopped within a second.
    hold("c", 2000, 3500);
    hold("v", 2000, 3500);
    ride_until(3000);
    EXPECT_LT(std::fabs(speed()), 1);
    float stopped = along();
    ride_until(3500);
    EXPECT_LT(std::fabs(along() - stopped), 0.5f) << "and stays stopped";
}

TEST_F(KeyRide, SteeringTurnsTheWayOfTheKey) {
    struct Case {
        const char* key;
        float sign;  // of the turn: + to the rider's left
    } cases[] = {{"left", +1}, {"right", -1}};
    for (const Case& c : cases) {
        start_race();
        hold("x", 1000, 2000);
        ride_until(2000);
        ASSERT_GT(speed(), 12) << c.key;
        float before = heading();
        hold(c.key, 2000, 2400);
        float worst_lean = 0;
        while (sys.now_ms - t0 < 3200) {
            ride_until(sys.now_ms - t0 + 20);
            worst_lean = std::fmax(worst_lean, lean());
        }
        EXPECT_GT(c.sign * turned(before, heading()), 0.25f) << c.key;
        EXPECT_LT(worst_lean, 0.8f) << c.key << ": leaning into the turn, not falling";
        EXPECT_GT(speed(), 8) << c.key << ": riding on";
    }
}

// The two rider options come from the settings records the file sets: the
// steer the "left" key gives, and whether a tap of Sit/Dab stays seated.
TEST_F(KeyRide, ReversedSteeringAndStickyDabFollowTheSettings) {
    struct Case {
        int reverse_steering, sticky_dab;  // option indices: 0 "No", 1 "Yes"
        float steer, sit_dab_after_tap;
    } cases[] = {{1, 0, -1, 0}, {0, 0, +1, 0}, {1, 1, -1, 1}};
    for (const Case& c : cases) {
        g_settings.reverse_steering.index = c.reverse_steering;
        g_settings.sticky_dab.index = c.sticky_dab;
        start_race();
        hold("left", 0, 200);
        ride_until(100);
        EXPECT_EQ(bike()->steer, c.steer) << c.reverse_steering;
        hold("right ctrl", 300, 340);
        ride_until(400);
        EXPECT_EQ(bike()->sit_dab, c.sit_dab_after_tap) << c.sticky_dab;
    }
    settings_reset_defaults();
}

}  // namespace
