// Ruts: the tyres' pushes on the ground, recorded as marks and dug once the
// bike has left them behind.
#include "bike/bike_ground.h"
#include "bike/phys_helpers.h"
#include "bike/roost.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "world/terrain_query.h"

#include <cmath>

namespace {

// Marks within this horizontal distance of the frame wait: the bike is still on them.
constexpr float kRutWait = 10;
constexpr int kRutsPerTick = 4;

// t held within 0..1 over lo..hi; a step at hi when the two are equal.
float ramp(float v, float lo, float hi) {
    if (hi != lo) return phys_clamp((v - lo) / (hi - lo), 0, 1);
    return v >= hi ? 1.0f : 0.0f;
}

const float* erosion_at(float x, float z) { return ground_tile_at(g_bike_ground, x, z)->erosion; }

}  // namespace

void rut_record(Bike* b, const WheelContact* w) {
    if (!(w->depth > 0) || !g_bike_ground) return;
    int next = (b->rut_write + 1) % kRutRing;
    if (next == b->rut_read) return;  // full
    const float* e = erosion_at(w->point.x, w->point.z);
    float speed = vec_length(phys_vec(dBodyGetLinearVel(w->body)));
    float f = ramp(speed, e[kErodeOffSpeed], e[kErodeOnSpeed]);
    RutMark& m = b->ruts[b->rut_write];
    m = {w->point.x, w->point.z, f * float(w->feedback.f1[0]), f * float(w->feedback.f1[2])};
    float ff = m.force_x * m.force_x + m.force_z * m.force_z;
    float lower = e[kErodeLower];
    if (ff > lower * lower && ff > 1.0f / 1024 && std::isfinite(ff)) b->rut_write = next;
}

void rut_apply(Bike* b) {
    rut_record(b, &b->wheels[kWheelFront]);
    rut_record(b, &b->wheels[kWheelRear]);
    TerrainRecord* t = g_race.terrain;
    const GroundCells* g = g_bike_ground;
    if (!t || !g) return;
    Vec3f frame = phys_vec(dBodyGetPosition(b->bodies[kBodyFrame]));
    for (int k = 0; k < kRutsPerTick && b->rut_read != b->rut_write; k++) {
        const RutMark m = b->ruts[b->rut_read];
        float dx = m.x - frame.x, dz = m.z - frame.z;
        if (dx * dx + dz * dz <= kRutWait * kRutWait) break;
        b->rut_read = (b->rut_read + 1) % kRutRing;
        const float* e = erosion_at(m.x, m.z);
        float force = std::sqrt(m.force_x * m.force_x + m.force_z * m.force_z);
        if (!(force > 0) || !std::isfinite(force)) continue;
        float shift = ramp(force, e[kErodeLower], e[kErodeUpper]) * e[kErodeDisplacement];
        // The dirt moves against the tyre's push.
        float qx = m.x - shift * m.force_x / force, qz = m.z - shift * m.force_z / force;
        if (!(ground_height(g, qx, qz) - ground_height(g, m.x, m.z) <= shift * e[kErodeMaxSlope])) continue;
        // Held to a depth and reach no track needs, so that no tile's values
        // can drive the heights out of range or make one mark rework the whole ground.
        float depth = phys_clamp(g_render.erode_strength / 2048 * e[kErodeDepth], -kRutMaxDepth, kRutMaxDepth);
        float radius = phys_clamp(e[kErodeRadius], 0, kRutMaxRadius);
        terrain_deform(t, m.x, m.z, radius, -depth);
        terrain_deform(t, qx, qz, radius, depth);
    }
}
