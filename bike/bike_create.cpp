/*
 * Builds a bike from a row of the model table, puts it back to its starting state, moves it as a
 * whole and frees it. Creation copies the row into the record, loads shapes, textures and models,
 * places the rigid bodies at their rest positions, gives them mass, joins them and ends with a
 * reset. The joints take their zero from the poses the bodies have when joined, so the bodies come
 * first and a reset returns to those same poses. The rider's joint is the exception: it is
 * attached again whenever the rider is seated or the bike is turned.
 */
#include "bike/bike.h"

#include "bike/bike_assets.h"
#include "bike/bike_setup.h"
#include "engine/message_log.h"
#include "engine/util_alloc.h"
#include "platform/vorn_error.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// At one point every quarter second, 256 points last 64 s.
constexpr int32_t kLineBufferRoom = 256;  // points of one riding-line recording

const char* first_row_containing(const char* pattern) {
    // The table ends at a null pointer. With no match the first row is taken, so the table needs
    // at least one row.
    for (int i = 0; g_bike_models[i]; i++)
        if (std::strstr(g_bike_models[i]->model_name, pattern)) return g_bike_models[i]->model_name;
    return g_bike_models[0]->model_name;
}

Vec3f body_rest_position(const BikeInfo& m, int body) {
    switch (body) {
    case kBodyFrame: return m.frame_position;
    case kBodyFrontWheel: return m.front.position;
    case kBodyRearWheel: return m.rear.position;
    case kBodyForkUpper: return m.fork_upper_position;
    case kBodyForkLower: return m.fork_lower_position;
    case kBodySwingarm: return m.swingarm_position;
    default: return m.rider_position;
    }
}

// Turns about the origin, so a mass moved off centre is carried round as well as having its
// inertia turned.
void rotate_about_x(dMass* m, double angle) {
    dMatrix3 r;
    dRFromAxisAndAngle(r, 1, 0, 0, angle);
    dMassRotate(m, r);
}

// Both fork legs: two cylinders along y beside each other, tilted to the steering axis.
void set_fork_mass(dBodyID body, const BikeInfo& m) {
    dMass legs, other;
    double spacing = m.fork_leg_spacing;
    // Each of the two fork bodies gets legs weighing fork_mass together; direction 2 is the
    // library's number for the y axis.
    dMassSetCylinderTotal(&legs, m.fork_mass / 2.0, 2, spacing / 8, m.fork_length * 2.0 / 3.0);
    other = legs;
    dMassTranslate(&legs, spacing / 2, 0, 0);
    dMassTranslate(&other, -spacing / 2, 0, 0);
    dMassAdd(&legs, &other);
    double dy = double(m.fork_lower_position.y) - m.fork_upper_position.y;
    double dz = double(m.fork_lower_position.z) - m.fork_upper_position.z;
    // With the lower body 2 down and 1 forward, dy = -2 and dz = -1 give atan(0.5), about 0.46
    // rad, which lays the y axis along the fork.
    rotate_about_x(&legs, std::atan(dz / dy));
    phys_body_set_mass(body, &legs);
}

// Two boxes beside the wheel, along the line from the pivot to the rear axle.
void set_swingarm_mass(dBodyID body, const BikeInfo& m) {
    double dy = double(m.rear.position.y) - m.swingarm_pivot.y;
    double dz = double(m.rear.position.z) - m.swingarm_pivot.z;
    double length = std::sqrt(dy * dy + dz * dz);
    double bx = m.frame_box.x;
    dMass arm, other;
    dMassSetBoxTotal(&arm, m.swingarm_half_mass, bx / 4, bx / 4, length);
    other = arm;
    dMassTranslate(&arm, bx / 2, 0, 0);
    dMassTranslate(&other, -bx / 2, 0, 0);
    dMassAdd(&arm, &other);
    // The minus sign comes from turning z about x: an axle 0.5 below and 2 behind the pivot gives
    // +0.245 rad, which points z down along the arm.
    rotate_about_x(&arm, -std::atan(dy / dz));
    phys_body_set_mass(body, &arm);
}

// Anchor and axis are in world coordinates and the library stores them relative to the attached
// bodies, so the joint must be attached and the bodies in place before this call.
void set_hinge(dJointID j, Vec3f anchor, Vec3f axis) {
    dJointSetHingeAnchor(j, anchor.x, anchor.y, anchor.z);
    dJointSetHingeAxis(j, axis.x, axis.y, axis.z);
}

void create_joints(Bike* b) {
    const BikeInfo& m = b->model;
    PhysWorld* world = b->world;
    dWorldID w = world->world;
    dBodyID* body = b->bodies;
    const Vec3f x_axis = {1, 0, 0};
    // Points from the lower fork body up to the upper one; it serves both as the axis the bars
    // turn about and as the line the fork slides along.
    const Vec3f steering_axis = m.fork_upper_position - m.fork_lower_position;
    const double quarter = std::numbers::pi / 4;
    // The extension stops sit a hair beyond the rest pose: a joint resting
    // exactly on its stop without any motion makes the library's solver give
    // up (an internal LCP error) and drop every force of the bike for the step.
    const double rest_gap = 1.0 / 1048576;

    dJointID j = b->joints[kJointFrontAxle] = phys_joint_made(world, dJointCreateHinge(w, nullptr));
    dJointAttach(j, body[kBodyForkLower], body[kBodyFrontWheel]);
    set_hinge(j, m.front.position, x_axis);
    // The axles' motors are the brakes: they always aim at rest, and the force
    // step sets only their strength.
    dJointSetHingeParam(j, dParamVel, 0);

    j = b->joints[kJointRearAxle] = phys_joint_made(world, dJointCreateHinge(w, nullptr));
    dJointAttach(j, body[kBodySwingarm], body[kBodyRearWheel]);
    set_hinge(j, m.rear.position, x_axis);
    dJointSetHingeParam(j, dParamVel, 0);

    j = b->joints[kJointSteering] = phys_joint_made(world, dJointCreateHinge(w, nullptr));
    dJointAttach(j, body[kBodyForkUpper], body[kBodyFrame]);
    set_hinge(j, m.fork_upper_position, steering_axis);
    dJointSetHingeParam(j, dParamLoStop, -quarter);
    dJointSetHingeParam(j, dParamHiStop, quarter);

    j = b->joints[kJointFork] = phys_joint_made(world, dJointCreateSlider(w, nullptr));
    dJointAttach(j, body[kBodyForkUpper], body[kBodyForkLower]);
    dJointSetSliderAxis(j, steering_axis.x, steering_axis.y, steering_axis.z);
    dJointSetSliderParam(j, dParamBounce, 0);
    // The slider reads 0 at the rest pose and goes negative as the fork is pressed in, so the
    // range is the full travel one way and next to nothing the other.
    dJointSetSliderParam(j, dParamLoStop, -m.fork_travel);
    dJointSetSliderParam(j, dParamHiStop, rest_gap);

    j = b->joints[kJointSwingarm] = phys_joint_made(world, dJointCreateHinge(w, nullptr));
    dJointAttach(j, body[kBodySwingarm], body[kBodyFrame]);
    set_hinge(j, m.swingarm_pivot, x_axis);
    dJointSetHingeParam(j, dParamBounce, 0);
    dJointSetHingeParam(j, dParamLoStop, -m.swingarm_travel);
    dJointSetHingeParam(j, dParamHiStop, rest_gap);

    // The far-ahead anchor turns the hinge-2 into a slide of the rider on the
    // seat along (0, 1, 1), sprung by its suspension.
    j = b->joints[kJointRider] = phys_joint_made(world, dJointCreateHinge2(w, nullptr));
    dJointAttach(j, body[kBodyRider], body[kBodyFrame]);
    dJointSetHinge2Anchor(j, 0, m.rider_position.y, -50);
    const dReal axis1[3] = {0, 1, 1}, axis2[3] = {1, 0, 0};
    dJointSetHinge2Axes(j, axis1, axis2);
    // Equal stops at 0 lock the turn about the first axis, so the rider cannot twist about it
    // against the frame.
    dJointSetHinge2Param(j, dParamLoStop, 0);
    dJointSetHinge2Param(j, dParamHiStop, 0);

    // The library keeps these pointers and writes through them on each step, so the joints have to
    // be gone before the bike's memory is freed.
    for (int i = 0; i < kBikeJoints; i++) dJointSetFeedback(b->joints[i], &b->joint_feedback[i]);
}

void array_init_or_die(DynArray* a, int32_t elem_size) {
    if (!vorn_array_init(a, elem_size)) vorn_fatal("Out of virtual memory");
}

// A texture name from outside that may not become a path falls back to the row's default.
const char* checked_texture_name(const char* name) { return bike_texture_name_ok(name) ? name : nullptr; }

void load_bike_models(Bike* b, const char* texture, int warn) {
    const char* const* names = b->model.assets;
    BikeAssets& a = b->assets;
    a.frame_model = bike_load_model_variant(names[kAssetFrameModel], texture, warn);
    a.fork_upper_model = bike_load_model_variant(names[kAssetForkUpperModel], texture, warn);
    a.fork_lower_model = bike_load_model_variant(names[kAssetForkLowerModel], texture, warn);
    a.swingarm_model = bike_load_model_variant(names[kAssetSwingarmModel], texture, warn);
    a.side_plates_model = bike_load_model_variant(names[kAssetSidePlatesModel], texture, warn);
    a.front_plate_model = bike_load_model_variant(names[kAssetFrontPlateModel], texture, warn);
}

void load_wheel_models(Bike* b, const char* texture) {
    const char* const* names = b->model.assets;
    b->assets.front_wheel_model = bike_load_model_variant(names[kAssetFrontWheelModel], texture, 1);
    b->assets.rear_wheel_model = bike_load_model_variant(names[kAssetRearWheelModel], texture, 1);
}

void load_rider_models(Bike* b, const char* texture) {
    const char* const* names = b->model.assets;
    b->assets.rider_model = bike_load_model_variant(names[kAssetRiderModel], texture, 1);
    // This model and the plate model pass 0 for warn and are not looked at by the fallback test in
    // load_assets, so a missing one does not bring in the default skin.
    b->assets.rider_first_person_model = bike_load_model_variant(names[kAssetRiderFirstPersonModel], texture, 0);
    b->assets.rider_plate_model = bike_load_model_variant(names[kAssetRiderPlateModel], texture, 0);
}

// Normal and specular maps of a chosen texture, falling back to those named after the row's default.
void load_maps(const char* chosen, const char* default_name, uint32_t* normal_map, uint32_t* specular_map) {
    char fallback[1024];
    const char* fb = bike_skin_variant_name(fallback, sizeof fallback, default_name, chosen, ".foo") ? fallback
                                                                                                      : default_name;
    *normal_map = bike_load_norm_variant(chosen, fb);
    *specular_map = bike_load_spec_variant(chosen, fb);
}

void load_assets(Bike* b, const char* rider_tex, const char* helmet_tex, const char* bike_tex, const char* wheel_tex) {
    const char* const* names = b->model.assets;
    BikeAssets& a = b->assets;
    a.frame_shape = bike_shape_instance_new(names[kAssetFrameShape]);
    a.fork_upper_shape = bike_shape_instance_new(names[kAssetForkUpperShape]);
    a.fork_lower_shape = bike_shape_instance_new(names[kAssetForkLowerShape]);
    a.swingarm_shape = bike_shape_instance_new(names[kAssetSwingarmShape]);
    a.front_wheel_shape = bike_shape_instance_new(names[kAssetFrontWheelShape]);
    a.rear_wheel_shape = bike_shape_instance_new(names[kAssetRearWheelShape]);
    a.rider_shape = bike_shape_instance_new(names[kAssetRiderShape]);
    // A null name leaves the handle at the 0 that bike_create's clearing gave it, which the
    // fallback below takes as missing.
    if (bike_tex) a.bike_texture = bike_texture_load(bike_tex);
    if (wheel_tex) a.wheel_texture = bike_texture_load(wheel_tex);
    if (rider_tex) a.rider_texture = bike_texture_load(rider_tex);
    if (helmet_tex) a.helmet_texture = bike_texture_load(helmet_tex);

    load_bike_models(b, bike_tex, 1);
    load_wheel_models(b, wheel_tex);
    load_rider_models(b, rider_tex);
    a.helmet_model = bike_load_model_variant(names[kAssetHelmetModel], helmet_tex, 1);

    // Whatever is missing of a group falls back to the row's own skin.
    if (!a.bike_texture || !a.frame_model) {
        // The name changes along with the texture, because load_maps at the end picks the normal
        // and specular maps by it.
        bike_tex = names[kAssetBikeTexture];
        a.bike_texture = bike_texture_load(bike_tex);
        load_bike_models(b, bike_tex, 1);
    }
    if (!a.wheel_texture || !a.front_wheel_model || !a.rear_wheel_model) {
        wheel_tex = names[kAssetWheelTexture];
        a.wheel_texture = bike_texture_load(wheel_tex);
        load_wheel_models(b, wheel_tex);
    }
    if (!a.rider_texture || !a.rider_model) {
        rider_tex = names[kAssetRiderTexture];
        a.rider_texture = bike_texture_load(rider_tex);
        load_rider_models(b, rider_tex);
    }
    if (!a.helmet_texture || !a.helmet_model) {
        helmet_tex = names[kAssetHelmetTexture];
        a.helmet_texture = bike_texture_load(helmet_tex);
        a.helmet_model = bike_load_model_variant(names[kAssetHelmetModel], helmet_tex, 1);
    }

    // Number plate colours from the bike texture's tags.
    uint8_t background[3] = {255, 255, 255}, foreground[3] = {0, 0, 0};
    // Read after the fallback, so the colours come from the texture in use; white and black are
    // the starting values.
    const char* tags = bike_texture_tags(a.bike_texture);
    bike_plate_colour(tags, "[numberbackground:", background);
    bike_plate_colour(tags, "[numberforeground:", foreground);
    // Needs number_text, which bike_create therefore copies before it loads the assets.
    b->number_texture = bike_number_texture_make(b->number_text, background, foreground);

    load_maps(bike_tex, names[kAssetBikeTexture], &a.bike_normal_map, &a.bike_specular_map);
    load_maps(wheel_tex, names[kAssetWheelTexture], &a.wheel_normal_map, &a.wheel_specular_map);
    load_maps(rider_tex, names[kAssetRiderTexture], &a.rider_normal_map, &a.rider_specular_map);
    load_maps(helmet_tex, names[kAssetHelmetTexture], &a.helmet_normal_map, &a.helmet_specular_map);
}

void free_shapes(BikeAssets& a) {
    CollisionShape** shapes[] = {&a.frame_shape,       &a.fork_upper_shape, &a.fork_lower_shape, &a.swingarm_shape,
                                 &a.front_wheel_shape, &a.rear_wheel_shape, &a.rider_shape};
    // The same seven shapes that load_assets creates; one added there has to be listed here too.
    for (CollisionShape** s : shapes) {
        bike_shape_free(*s);
        *s = nullptr;
    }
}

}  // namespace

const BikeInfo* bike_model_for_create(const char* name) {
    if (const BikeInfo* row = bike_model_lookup(name)) return row;
    // An unknown "my125" looks for the first row with 125 in its name; other unknown names, null
    // included, look for 250f. If no row has the pattern, the table's first row is used.
    const char* pattern = name && std::strstr(name, "125") ? "125" : "250f";
    return bike_model_lookup(first_row_containing(pattern));
}

// Splits the rider's mass between the two bodies without changing their sum: a frame of 200 and a
// rider of 180 at a share of 1/3 give 320 and 60. The share must be above 0, as the library takes
// no massless body.
void bike_set_rider_share(Bike* b, double share) {
    const BikeInfo& m = b->model;
    dMass mass;
    dMassSetBoxTotal(&mass, m.frame_mass + (1 - share) * m.rider_mass, m.frame_box.x, m.frame_box.y, m.frame_box.z);
    phys_body_set_mass(b->bodies[kBodyFrame], &mass);
    dMassSetSphereTotal(&mass, share * m.rider_mass, 1);
    phys_body_set_mass(b->bodies[kBodyRider], &mass);
}

void bike_wheel_set_mass(dBodyID wheel, const BikeWheelInfo& info) {
    dMass total, sphere;
    dMassSetSphereTotal(&total, info.hub_mass, info.hub_radius);
    dMatrix3 step;
    dRFromAxisAndAngle(step, 1, 0, 0, std::numbers::pi / 8);
    // Sixteen tube spheres around the ring: each added at the top, then the
    // whole turned on by an eighth of half a turn.
    for (int i = 0; i < 16; i++) {
        dMassSetSphereTotal(&sphere, info.tyre_mass / 16.0, info.tube_radius);
        dMassTranslate(&sphere, 0, info.ring_radius, 0);
        dMassAdd(&total, &sphere);
        // Sixteen steps of pi/8 make a full turn, so the spheres end evenly spaced and the centre
        // of mass comes back to the axle; the hub, a centred sphere, is not changed by turning.
        dMassRotate(&total, step);
    }
    phys_body_set_mass(wheel, &total);
}

// The caller owns the bike returned and gives it back to bike_free. An unknown model name is
// replaced with a message, a rejected texture name by the row's own.
Bike* bike_create(PhysWorld* world, const char* model_name, int32_t rider_slot, const char* number_text,
                  const char* rider_texture, const char* helmet_texture, const char* bike_texture,
                  const char* wheel_texture) {
    const BikeInfo* row = bike_model_for_create(model_name);
    if (!bike_model_lookup(model_name))
        util_printf_message("bike info for '%.20s' not found using '%.20s' instead", model_name ? model_name : "",
                     row->model_name);

    auto* b = static_cast<Bike*>(util_xmalloc(sizeof(Bike)));
    std::memset(b, 0, sizeof(Bike));
    b->world = world;
    // The row first: every later step reads the bike's own copy.
    b->model = *row;
    if (number_text) std::snprintf(b->number_text, sizeof b->number_text, "%s", number_text);

    load_assets(b, checked_texture_name(rider_texture), checked_texture_name(helmet_texture),
                checked_texture_name(bike_texture), checked_texture_name(wheel_texture));

    const BikeInfo& m = b->model;
    b->engine_inertia = m.engine_inertia;

    for (int i = 0; i < kBikeBodies; i++) {
        b->bodies[i] = phys_body_create(world);
        Vec3f p = body_rest_position(m, i);
        dBodySetPosition(b->bodies[i], p.x, p.y, p.z);
    }
    // The wheels spin fast, and the library's finite rotation mode follows a quick spin more
    // exactly than its default, at some extra cost.
    dBodySetFiniteRotationMode(b->bodies[kBodyFrontWheel], 1);
    dBodySetFiniteRotationMode(b->bodies[kBodyRearWheel], 1);

    bike_set_rider_share(b, 1.0 / 3.0);
    bike_wheel_set_mass(b->bodies[kBodyFrontWheel], m.front);
    bike_wheel_set_mass(b->bodies[kBodyRearWheel], m.rear);
    set_fork_mass(b->bodies[kBodyForkUpper], m);
    set_fork_mass(b->bodies[kBodyForkLower], m);
    set_swingarm_mass(b->bodies[kBodySwingarm], m);

    const BikeWheelInfo* wheel_info[2] = {&m.front, &m.rear};
    const int wheel_body[2] = {kBodyFrontWheel, kBodyRearWheel};
    for (int w = 0; w < 2; w++) {
        WheelContact& c = b->wheels[w];
        c.body = b->bodies[wheel_body[w]];
        c.axle = {1, 0, 0};
        c.ring_radius = wheel_info[w]->ring_radius;
        c.tube_radius = wheel_info[w]->tube_radius;
    }

    create_joints(b);

    array_init_or_die(&b->gate_ticks, sizeof(int32_t));
    array_init_or_die(&b->recorded_line, sizeof(LinePoint));
    array_init_or_die(&b->previous_line, sizeof(LinePoint));
    array_init_or_die(&b->followed_line, sizeof(LinePoint));
    // The riding-line recorder takes a point every 1/4 s: room for a minute
    // between switch points, and in the followed line for the rest of one
    // picked line and the next, keeps a race tick from growing them.
    if (!vorn_array_reserve(&b->recorded_line, kLineBufferRoom) || !vorn_array_reserve(&b->previous_line, kLineBufferRoom) ||
        !vorn_array_reserve(&b->followed_line, 2 * kLineBufferRoom))
        vorn_fatal("Out of virtual memory");

    bike_setup_defaults(b);
    double total = 0;
    for (int i = 0; i < kBikeBodies; i++) {
        dMass mass;
        // Summed from the bodies themselves, so the figure matches the masses the solver works
        // with, both fork bodies and both rider shares included.
        dBodyGetMass(b->bodies[i], &mass);
        total += mass.mass;
    }
    b->total_mass = float(total);
    bike_reset(b);
    b->rider_slot = rider_slot;
    return b;
}

// Model, assets and rider_slot stay as they are. The joints other than the rider's need no new
// attachment, since the bodies return to the pose they were joined in.
void bike_reset(Bike* b) {
    const BikeInfo& m = b->model;
    for (int i = 0; i < kBikeBodies; i++) {
        dBodyID body = b->bodies[i];
        Vec3f p = body_rest_position(m, i);
        dMatrix3 identity;
        dRSetIdentity(identity);
        dBodySetPosition(body, p.x, p.y, p.z);
        dBodySetRotation(body, identity);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        // Forces gathered since the last step would otherwise still act in the next one.
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
    }

    b->next_gate = 0;
    b->gear = 0;
    b->last_shift = 0;
    // Only the counts go to 0; the room reserved at creation is kept, so recording need not
    // allocate it again.
    b->gate_ticks.count = 0;
    b->recorded_line.count = 0;
    b->previous_line.count = 0;
    b->followed_line.count = 0;
    b->line_state = 0;
    b->pick_segment = 0;
    b->follow_index = 0;
    b->last_advance = 0;
    b->careful_level = 0;
    b->personality = 0;
    b->launch_value = 0;
    b->smoothed_throttle = 0;
    b->lean_limit_tick = -1000000;
    for (int32_t& id : b->held_line_ids) id = 0;
    b->throttle = b->clutch = b->front_brake = b->rear_brake = b->steer = 0;
    b->sit_dab = b->dab = b->back_up = b->lean = 0;
    b->crank_angle = 0;
    b->engine_speed = 0;
    b->collision_timer = 0;
    b->finished = 0;
    b->mishap = 0;
    b->crash_timer = 0;
    for (Vec3f& v : b->rider_velocity_ring) v = {0, 0, 0};
    b->last_bike_contact_tick = -1;
    b->landing_factor = 1;

    // A crash may have left the rider's joint detached, and with crash_timer back at 0 the rider
    // has to be joined again.
    bike_rider_seat(b);

    // Taken after the seating, since that sets the rider's position once more.
    for (int i = 0; i < kBikeBodies; i++) {
        const dReal* p = dBodyGetPosition(b->bodies[i]);
        b->last_positions[i] = {float(p[0]), float(p[1]), float(p[2])};
    }
    // Clears forces measured before the reset, so none is taken for one of the new run.
    std::memset(b->joint_feedback, 0, sizeof b->joint_feedback);
    std::memset(b->ruts, 0, sizeof b->ruts);
    b->rut_read = b->rut_write = 0;
}

void bike_rider_seat(Bike* b) {
    // The joint takes its anchors from the rider's pose when attached, so the
    // rider goes to its place on the frame first.
    const BikeInfo& m = b->model;
    dBodyID frame = b->bodies[kBodyFrame], rider = b->bodies[kBodyRider];
    Vec3f seat = m.rider_position - m.frame_position;
    dVector3 at;
    // The seat offset is in the frame's own axes, so this finds the seat of a tilted or fallen
    // frame too. The rider's velocity is not changed here.
    dBodyGetRelPointPos(frame, seat.x, seat.y, seat.z, at);
    dBodySetPosition(rider, at[0], at[1], at[2]);
    dBodySetRotation(rider, dBodyGetRotation(frame));
    dJointAttach(b->joints[kJointRider], rider, frame);
}

void bike_translate(Bike* b, double dx, double dy, double dz) {
    for (dBodyID body : b->bodies) {
        const dReal* p = dBodyGetPosition(body);
        // The bodies all move by the same amount, so the joints see no change and need no new
        // attachment.
        dBodySetPosition(body, p[0] + dx, p[1] + dy, p[2] + dz);
    }
}

// Turns about the world's origin, not the bike's own centre: a bike at (100, 0, 0) turned a
// quarter about y lands at (0, 0, -100). To turn on the spot it has to be at the origin first.
// Velocities keep their direction.
void bike_rotate(Bike* b, double ax, double ay, double az, double angle) {
    dMatrix3 r;
    dRFromAxisAndAngle(r, ax, ay, az, angle);
    for (dBodyID body : b->bodies) {
        const dReal* p = dBodyGetPosition(body);
        dVector3 q;
        // Written to a separate vector, because p points into the body and the product cannot be
        // formed in place.
        dMultiply0_331(q, r, p);
        dBodySetPosition(body, q[0], q[1], q[2]);
        dMatrix3 turned;
        dMultiply0_333(turned, r, dBodyGetRotation(body));
        dBodySetRotation(body, turned);
    }
    // The rider's joint takes its anchors from the bodies' poses when attached.
    dJointAttach(b->joints[kJointRider], b->bodies[kBodyRider], b->bodies[kBodyFrame]);
}

void bike_save_velocities(Bike* b) {
    for (int i = 0; i < kBikeBodies; i++) {
        b->kept_linear_velocities[i] = phys_vec(dBodyGetLinearVel(b->bodies[i]));
        b->kept_angular_velocities[i] = phys_vec(dBodyGetAngularVel(b->bodies[i]));
    }
}

void bike_restore_velocities(Bike* b) {
    for (int i = 0; i < kBikeBodies; i++) {
        const Vec3f& v = b->kept_linear_velocities[i];
        const Vec3f& w = b->kept_angular_velocities[i];
        dBodySetLinearVel(b->bodies[i], v.x, v.y, v.z);
        dBodySetAngularVel(b->bodies[i], w.x, w.y, w.z);
    }
}

void bike_disable(Bike* b) {
    // Disabled bodies are left out of the world step but keep their velocities, so bike_enable
    // resumes the motion.
    for (dBodyID body : b->bodies) dBodyDisable(body);
}

void bike_enable(Bike* b) {
    for (dBodyID body : b->bodies) dBodyEnable(body);
    // The crash test compares with the last ticks' rider velocities; a bike that
    // was not stepped must not compare against stale ones.
    const dReal* v = dBodyGetLinearVel(b->bodies[kBodyRider]);
    // With every slot at the present velocity the change reads 0, and the test sees just the added
    // 32 ft/s^2 against its limit of 1376.
    for (Vec3f& slot : b->rider_velocity_ring) slot = {float(v[0]), float(v[1]), float(v[2])};
}

void bike_free(Bike* b) {
    if (!b) return;
    // Contacts of this tick hold feedback pointers into the record.
    if (b->world->pending_joints > 0) b->world->forced_empties++;
    // Empties the contacts of the whole world, so other bikes lose theirs for this tick too; the
    // line above counts the times this happened with joints waiting.
    phys_world_empty_contacts(b->world);
    // Joints go before the bodies they connect, and both before the record that the joints'
    // feedback points into.
    for (dJointID j : b->joints) phys_joint_destroy(b->world, j);
    for (dBodyID body : b->bodies) phys_body_destroy(b->world, body);
    vorn_array_free(&b->gate_ticks);
    vorn_array_free(&b->recorded_line);
    vorn_array_free(&b->previous_line);
    vorn_array_free(&b->followed_line);
    bike_texture_delete(b->number_texture);
    free_shapes(b->assets);
    std::free(b);
}
