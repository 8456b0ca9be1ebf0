// The earth mover: its bodies and motors, the blade, and what the blade does
// to the terrain's heights and tiles.
#include "editor/editor_dozer.h"

#include "bike/shape_contact.h"
#include "editor/editor_brush.h"
#include "editor/editor_tools.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/tileinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Feet. The wheels start at height 1, equal to kWheelContactRadius, so at the start pose they just
// touch ground at height 0; the larger kWheelRadius only goes into their mass.
constexpr float kTrack = 10, kLength = 10, kChassisHeight = 2;
constexpr float kBladeHalfWidth = 6, kBladeReach = 7;
constexpr float kWheelRadius = 1.5f, kWheelContactRadius = 1.0f;
constexpr dReal kMotorForce = 10000;

// Wheels come in pairs along z: pairs 0 to 3 stand at -5, -1.67, 1.67 and 5, so wheel 0 is at (-5,
// 1, -5) and wheel 7 at (5, 1, 5).
Vec3f start_position(int body) {
    if (body == kDozerChassis) return {0, kChassisHeight, 0};
    int pair = body / 2;
    float x = body % 2 == 0 ? -kTrack / 2 : kTrack / 2;
    return {x, 1, (float(pair) / 3.0f - 0.5f) * kLength};
}

// The force limit goes in with each speed because an ODE hinge motor has a limit of 0 by default
// and then does nothing. Speed 0 with this limit acts as a brake.
void set_motors(Dozer* d, float left, float right) {
    for (int i = 0; i < kDozerWheels; i++) {
        dJointSetHingeParam(d->hinges[i], dParamVel, i % 2 == 0 ? left : right);
        dJointSetHingeParam(d->hinges[i], dParamFMax, kMotorForce);
    }
}

// Outside the grid the nearest border height answers, so the ground seems to run on level past the
// edge; dozer_slide_material counts on this.
float sample(const TerrainRecord* t, int32_t x, int32_t z) {
    x = std::clamp(x, 0, t->n - 1);
    z = std::clamp(z, 0, t->n - 1);
    return t->heights[int64_t(z) * t->n + x];
}

// A tile covers two cells each way: 5 samples make 4 cells and 2 tiles.
int32_t tiles_per_side(const TerrainRecord* t) { return (t->n - 1) / 2; }

// An index outside the map gives the border tile, not an error, so a writer must ask tile_inside
// first or it would change the border.
uint8_t& tile_at(TerrainRecord* t, int32_t tx, int32_t tz) {
    int32_t m = tiles_per_side(t);
    return t->tile_map[int64_t(std::clamp(tz, 0, m - 1)) * m + std::clamp(tx, 0, m - 1)];
}

bool tile_inside(const TerrainRecord* t, int32_t tx, int32_t tz) {
    int32_t m = tiles_per_side(t);
    return tx >= 0 && tz >= 0 && tx < m && tz < m;
}

// Stores a tile type inside the map of a terrain that may change; the track
// must then be reloaded before a race, like any other change to the ground.
void store_tile(TerrainRecord* t, int32_t tx, int32_t tz, int32_t type) {
    if (!tile_inside(t, tx, tz) || t->read_only) return;
    tile_at(t, tx, tz) = uint8_t(type);
    t->modified = 1;
}

// A segment without length answers with a instead of dividing by zero.
Vec3f nearest_on_segment(Vec3f a, Vec3f b, Vec3f p) {
    Vec3f ab = b - a;
    float len2 = vec_dot(ab, ab);
    float u = len2 > 0 ? std::clamp(vec_dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * u;
}

// The mean of the 21 x 21 samples around (x, z), indices clamped.
float smoothed(const TerrainRecord* t, int32_t x, int32_t z) {
    double sum = 0;
    for (int dz = -10; dz <= 10; dz++)
        for (int dx = -10; dx <= 10; dx++) sum += sample(t, x + dx, z + dz);
    return float(sum / (21.0 * 21.0));
}

}  // namespace

Dozer* dozer_create(PhysWorld* world) {
    Dozer* d = static_cast<Dozer*>(std::calloc(1, sizeof(Dozer)));
    if (!d || !world) {
        std::free(d);
        return nullptr;
    }
    d->world = world;
    for (int i = 0; i <= kDozerWheels; i++) {
        d->bodies[i] = phys_body_create(world);
        dMass m;
        if (i == kDozerChassis)
            dMassSetBoxTotal(&m, 7.8125, 10, 5, 10);
        else
            dMassSetSphereTotal(&m, 1.25, kWheelRadius);
        phys_body_set_mass(d->bodies[i], &m);
    }
    // Bodies are placed before the hinges are made: ODE stores a hinge's anchor and axis relative
    // to where its bodies are at that moment.
    for (int i = 0; i < kDozerWheels; i++) {
        Vec3f p = start_position(i);
        dBodySetPosition(d->bodies[i], p.x, p.y, p.z);
    }
    dBodySetPosition(d->bodies[kDozerChassis], 0, kChassisHeight, 0);
    for (int i = 0; i < kDozerWheels; i++) {
        d->hinges[i] = phys_joint_made(world, dJointCreateHinge(world->world, nullptr));
        // Attaching comes before anchor and axis, which ODE converts into the frames of the
        // attached bodies.
        dJointAttach(d->hinges[i], d->bodies[i], d->bodies[kDozerChassis]);
        Vec3f p = start_position(i);
        dJointSetHingeAnchor(d->hinges[i], p.x, p.y, p.z);
        dJointSetHingeAxis(d->hinges[i], 1, 0, 0);
    }
    dozer_reset(d);
    return d;
}

// The joints go before the bodies they connect. The world stays, as the record does not own it.
void dozer_destroy(Dozer* d) {
    if (!d) return;
    for (dJointID j : d->hinges) phys_joint_destroy(d->world, j);
    for (dBodyID b : d->bodies) phys_body_destroy(d->world, b);
    std::free(d);
}

void dozer_reset(Dozer* d) {
    dMatrix3 identity;
    dRSetIdentity(identity);
    // All nine bodies return together, with rotation and speed cleared; moving only some would
    // leave the hinges pulled apart and the solver would jerk them back.
    for (int i = 0; i <= kDozerWheels; i++) {
        Vec3f p = start_position(i);
        dBodySetPosition(d->bodies[i], p.x, p.y, p.z);
        dBodySetRotation(d->bodies[i], identity);
        dBodySetLinearVel(d->bodies[i], 0, 0, 0);
        dBodySetAngularVel(d->bodies[i], 0, 0, 0);
    }
    d->turn_rate = 0;
    d->blade_level = d->blade_target = 0.5f;
    d->blade_rate = 0;
    d->blade_mode = kDozerCutCarry;
    set_motors(d, 0, 0);
}

// One offset for every body keeps the hinges aligned; rotations and velocities stay as they are.
void dozer_translate(Dozer* d, float dx, float dy, float dz) {
    for (dBodyID b : d->bodies) {
        const dReal* p = dBodyGetPosition(b);
        dBodySetPosition(b, p[0] + dx, p[1] + dy, p[2] + dz);
    }
}

dBodyID dozer_get_chassis(const Dozer* d) { return d->bodies[kDozerChassis]; }

// This replaces the wheel speeds at once, forward drive included, so call dozer_set_drive
// afterwards to have both: turn 2, then drive 10, gives left 8 and right 12.
void dozer_set_turn(Dozer* d, float rate) {
    d->turn_rate = rate;
    set_motors(d, -rate, rate);
}
void dozer_set_blade_gain(Dozer* d, float target) { d->blade_target = target; }
void dozer_set_blade_rate(Dozer* d, float rate) { d->blade_rate = rate; }
void dozer_set_mode(Dozer* d, int32_t mode) { d->blade_mode = mode; }
void dozer_set_drive(Dozer* d, float speed) { set_motors(d, speed - d->turn_rate, speed + d->turn_rate); }

void dozer_update_blade(Dozer* d) {
    const dReal* v = dBodyGetLinearVel(d->bodies[kDozerChassis]);
    // Feet the chassis moved in this tick, vertical movement included.
    float s = float(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) * kTick);
    // The drift goes by distance, not time: starting from 0 the blade reaches its target after 14
    // feet. With target 0.5, a move of 1.4 feet changes the level by 0.05.
    float step = s * d->blade_target / 14.0f;
    float level = d->blade_level + step;
    // Stops the step from passing the target: 0.48 + 0.05 with target 0.5 ends at 0.5.
    if ((step >= 0 && level > d->blade_target) || (step < 0 && level < d->blade_target)) level = d->blade_target;
    d->blade_level = level;
    // The manual rate is added after the drift and also works at a standstill.
    if (d->blade_rate != 0)
        d->blade_level = std::clamp(d->blade_level + d->blade_rate * float(kTick), -1.0f, 1.0f);
}

void dozer_work_terrain(Dozer* d, TerrainRecord* t, const GroundCells* ground) {
    for (int i = 0; i < kDozerWheels; i++) {
        Vec3f c = phys_vec(dBodyGetPosition(d->bodies[i]));
        const dReal* r = dBodyGetRotation(d->bodies[i]);
        // The wheel's own x axis, negated: the first column of ODE's row-major 3 x 4 matrix, at
        // indices 0, 4 and 8. It turns with the wheel, so the contact's friction direction follows
        // the steering.
        Vec3f axle = {float(-r[0]), float(-r[4]), float(-r[8])};
        if (ground) contact_sphere_terrain_joint_fdir(d->world, ground, c, kWheelContactRadius, 1.0f, 0.25f, axle,
                                                      d->bodies[i]);
    }
    if (!t || !t->heights) return;

    dBodyID chassis = d->bodies[kDozerChassis];
    const dReal* r = dBodyGetRotation(chassis);
    // The chassis faces its own -z, so forward is the negated third column; its vertical part is
    // dropped to get a heading on the map.
    float fx = float(-r[2]), fz = float(-r[10]);
    float flat = std::sqrt(fx * fx + fz * fz);
    if (!(flat > 0)) return;  // facing straight up or down: no forward direction
    fx /= flat, fz /= flat;
    // The level tilts the reach. At 0.5 the vector (fx, 0.5, fz) has length 1.118, so the edge's
    // centre lies 6.26 feet ahead of the base and 3.13 above it.
    Vec3f b = vec_normalize_or(Vec3f{fx, d->blade_level, fz}, Vec3f{fx, 0, fz});
    dVector3 base;
    dBodyGetRelPointPos(chassis, 0, -kChassisHeight, 0, base);
    Vec3f centre = phys_vec(base) + b * kBladeReach;
    // Without a vertical part the blade's edge stays level even when the chassis rolls, so q.y
    // below is the same for each sample.
    Vec3f side = Vec3f{b.z, 0, -b.x} * kBladeHalfWidth;
    Vec3f e0 = centre + side, e1 = centre - side;
    // One test covers six numbers, since a NaN or infinity in any of them makes the sum
    // non-finite. It must come before the conversions to int32_t.
    if (!std::isfinite(e0.x + e0.y + e0.z + e1.x + e1.y + e1.z)) return;

    const float cell = t->cell_size, tile = t->tile_size;
    // A blade far off the terrain touches nothing there: keep the walk bounded.
    const float limit = t->world_size + 2 * tile;
    if (std::fabs(centre.x) > 2 * limit || std::fabs(centre.z) > 2 * limit) return;
    // The edge's bounding box, widened by a tile because a cut reaches that far sideways. It may
    // run off the grid: sample clamps and edit_write_height ignores such vertices.
    int32_t x0 = int32_t(std::floor((std::min(e0.x, e1.x) - tile) / cell));
    int32_t x1 = int32_t(std::ceil((std::max(e0.x, e1.x) + tile) / cell));
    int32_t z0 = int32_t(std::floor((std::min(e0.z, e1.z) - tile) / cell));
    int32_t z1 = int32_t(std::ceil((std::max(e0.z, e1.z) + tile) / cell));
    bool worked = false;
    for (int32_t z = z0; z <= z1; z++) {
        for (int32_t x = x0; x <= x1; x++) {
            float h = sample(t, x, z);
            // The sample is lowered by a tile so that the cut formula below gives a round trough
            // whose lowest line is the blade's edge.
            Vec3f s = {float(x) * cell, h - tile, float(z) * cell};
            Vec3f q = nearest_on_segment(e0, e1, s);
            float d2 = (q.x - s.x) * (q.x - s.x) + (q.z - s.z) * (q.z - s.z);
            float dy = q.y - s.y;
            switch (d->blade_mode) {
            case kDozerCutCarry:
            case kDozerCut: {
                float room = tile * tile - d2;
                if (room <= 0) break;
                // The new height h - c comes to q.y + tile - sqrt(tile * tile - d2). With a tile
                // of 10, ground under the edge drops to q.y and ground 6 feet aside to q.y + 2.
                float c = std::sqrt(room) - dy;
                // Ground already below the trough is left alone; a cut never raises it.
                if (!(c > 0)) break;
                worked = true;
                bool inside = x >= 0 && z >= 0 && x < t->n && z < t->n && !t->read_only;
                edit_write_height(t, x, z, h - c);
                dozer_paint_tile(t, x / 2, z / 2, 0);
                // Only material actually cut is carried: none is made from nothing.
                if (d->blade_mode == kDozerCutCarry && inside)
                    dozer_slide_material(t, x, z, s.x - q.x, s.z - q.z, c, 1);
                break;
            }
            case kDozerPush:
                // Squared feet: only samples within half a foot of the edge, seen from above, are
                // worked.
                if (d2 > 0.25f) break;
                worked = true;
                // Pushing fills: with the edge at 3 and the ground at 1, 2 feet of material are
                // let go here and may run on downhill.
                if (q.y - h >= 0) {
                    dozer_slide_material(t, x, z, q.x - s.x, q.z - s.z, q.y - h, 0);
                    dozer_paint_tile(t, x / 2, z / 2, 0);
                }
                break;
            case kDozerSmooth:
                if (d2 > 0.25f) break;
                worked = true;
                edit_write_height(t, x, z, smoothed(t, x, z));
                break;
            default: break;
            }
        }
    }
    // Shading is redone once for the whole box, not per sample, and the corners are clamped
    // because the walk may leave the grid.
    if (worked) {
        terrain_reshade_rect(t, std::clamp(x0, 0, t->n - 1), std::clamp(z0, 0, t->n - 1), std::clamp(x1, 0, t->n - 1),
                             std::clamp(z1, 0, t->n - 1));
        t->version++;
    }
}

void dozer_slide_material(TerrainRecord* t, int32_t x, int32_t z, float dx, float dz, float amount, int carry) {
    if (!t || !t->heights || !std::isfinite(amount)) return;
    const int32_t sx = dx >= 0 ? 1 : -1, sz = dz >= 0 ? 1 : -1;
    const float cell = t->cell_size;
    // The lower of the two neighbours in the slide's direction; on a tie the step goes along z.
    auto next = [&](int32_t* nx, int32_t* nz) {
        bool along_x = sample(t, x + sx, z) < sample(t, x, z + sz);
        *nx = along_x ? x + sx : x;
        *nz = along_x ? z : z + sz;
    };
    int32_t nx, nz;
    // Cut material starts at the neighbour, or it would fill the hole it came from.
    if (carry) {
        next(&nx, &nz);
        x = nx, z = nz;
    }
    // The path only moves outward, so it leaves the grid within 2n steps; off
    // the grid each step drops half a cell of material. The bound ends a slide
    // of an absurd amount there rather than stepping on for ever.
    for (int64_t steps = 0; steps < 4 * int64_t(t->n) + 1024; steps++) {
        next(&nx, &nz);
        float h = sample(t, x, z), hn = sample(t, nx, nz);
        float e = h + amount;
        // The rest stays here once the slope down to the next sample is at most 1 in 2.
        if ((e - hn) / cell <= 0.5f) {
            edit_write_height(t, x, z, e);
            return;
        }
        // With 4-foot cells on flat ground, 5 feet leave 2, then 2, then 1. Taking at least h
        // means ground that is already steeper is not lowered and passes the whole amount on.
        float v = std::max(hn + cell / 2, h);
        edit_write_height(t, x, z, v);
        amount -= v - h;
        x = nx, z = nz;
    }
}

void dozer_paint_tile(TerrainRecord* t, int32_t tx, int32_t tz, int32_t type) {
    if (!t || !t->tile_map || type < 0 || type >= t->tiles.count) return;
    // Four samples share a tile, so this spares refitting the neighbours again for each of them.
    if (tile_at(t, tx, tz) == type) return;
    store_tile(t, tx, tz, type);
    // In each neighbour the corners that touch the painted tile.
    static const int kMasks[3][3] = {{1, 3, 2}, {5, 0, 10}, {4, 12, 8}};
    // The tile at (-1, 0) touches with its two +x corners, 1 + 4 = 5; the one at (-1, -1) only
    // with its +x +z corner, 1.
    for (int dz = -1; dz <= 1; dz++)
        for (int dx = -1; dx <= 1; dx++)
            if (dx || dz) dozer_refit_tile_cell(t, tx + dx, tz + dz, type, kMasks[dz + 1][dx + 1]);
}

void dozer_refit_tile_cell(TerrainRecord* t, int32_t tx, int32_t tz, int32_t type, int32_t mask) {
    edit_tilemap_set_corner(t, tx, tz, type, mask);
}
