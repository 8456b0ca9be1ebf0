#include "ai/robot_start.h"

#include "ai/robot.h"
#include "bike/bike_settings.h"
#include "engine/rng.h"

#include <algorithm>

namespace {

// A draw of the race's generator in [0, 1): its low 31 bits over 2^31.
float draw() { return float(double(rng_next() & 0x7fffffffu) / 2147483648.0); }

bool crashed(const Bike* b) { return b->crash_timer >= 1; }

int has_second_gear(const Bike* b) { return b->model.gear_ratios[1] > 0; }

// Shifting by hand in second gear (first when the bike has no second).
void manual_second(Bike* b) {
    bike_set_auto_shift(b, 0);
    b->gear = has_second_gear(b) ? 1 : 0;
}

// Held behind the gate: clutch out, brakes on, upright, a foot ready.
void hold(Bike* b, float throttle) {
    bike_set_clutch(b, 0);
    bike_set_front_brake(b, 1);
    bike_set_rear_brake(b, 1);
    bike_set_steer(b, 0);
    bike_set_sit_dab(b, crashed(b) ? 0 : 1);
    manual_second(b);
    bike_set_throttle(b, crashed(b) ? 0 : throttle);
}

}  // namespace

void ai_launch(Bike* b, float t) {
    float a = std::clamp(4 * t, 0.0f, 1.0f);
    bike_set_clutch(b, a);
    bike_set_throttle(b, crashed(b) ? 0 : 1);
    bike_set_sit_dab(b, crashed(b) ? 0 : 1 - a);
    bike_set_front_brake(b, 0);
    bike_set_rear_brake(b, 0);
    bike_set_steer(b, 0);
    if (a >= 0.75f)
        bike_set_auto_shift(b, 1);
    else
        manual_second(b);
}

int ai_start_control(Bike* b) {
    const float now = float(g_race.tick) * float(kTick);
    const float five = float(g_race.span_5s) * float(kTick);
    const float drop = float(g_race.start_tick) * float(kTick);
    float& lv = b->launch_value;
    if (lv == 0) lv = 2 * draw();

    if (now < five) {
        // Blips of 0.25 to 0.75 s between quiet pauses of 2 to 2.5 s.
        if (lv < 0) {
            hold(b, 1);
            if (now > -lv) lv = std::min(now + 2 + 0.5f * draw(), five);
        } else {
            hold(b, 0);
            if (now > lv) lv = -(now + 0.25f + 0.5f * draw());
        }
        return 1;
    }
    if (lv <= five) lv = five + 0.125f + 0.375f * draw();
    if (lv < drop) {
        if (lv > now) {
            hold(b, 0);
            return 1;
        }
        const AiPersonality& who = kAiPersonalities[std::clamp(b->personality, 0, kAiPersonalityRows - 1)];
        lv = drop + who.reaction_min + draw() * (who.reaction_max - who.reaction_min);
    }
    if (now < lv) {
        hold(b, 1);
        return 1;
    }
    if (now >= lv + 2) return 0;
    ai_launch(b, now - lv);
    return 1;
}
