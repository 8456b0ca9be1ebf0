// Robots racing on the generated default track through whole race ticks:
// they leave the gate at the drop, follow the default riding lines round the
// lap and finish.
#include "race_fixture.h"

#include "ai/robot.h"
#include "ai/robot_drive.h"
#include "bike/rider_progress.h"
#include "race/lineup.h"
#include "world/terrain_query.h"

#include <cstdio>
#include <cmath>
#include <vector>

namespace {

TEST_F(RaceWorld, ExploreOneRobot) {
    reset({kSlotRobot, kSlotRobot, kSlotRobot});
    Bike* b = g_race.bikes[0];
    ASSERT_NE(b, nullptr);
    std::printf("personality %d start %d lines %d\n", b->personality, g_race.start_tick, g_race.line_store[0].count);
    int last = -1;
    for (int t = 0; t < 128 * 260 && !b->finished; t++) {
        race_tick();
        if ((t % 256 == 0 && (b->careful_level || b->crash_timer)) || race_gates_passed(b) != last) {
            last = race_gates_passed(b);
            Vec3f p = frame_pos(0);
            float v = vec_length(phys_vec(dBodyGetLinearVel(b->bodies[kBodyFrame])));
            std::printf("t=%.1f gates=%d pos=%.0f %.1f %.0f v=%.1f idx=%d/%d careful=%d crash=%d seg=%d thr=%.2f st=%.2f gear=%d\n",
                        g_race.tick / 128.0, last, p.x, p.y - terrain_height_of(g_race.terrain, p.x, p.z), p.z, v,
                        b->follow_index, b->followed_line.count, b->careful_level, b->crash_timer, b->pick_segment,
                        b->throttle, b->steer, b->gear);
        }
    }
}

}  // namespace
