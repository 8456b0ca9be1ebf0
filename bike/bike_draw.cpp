/*
 * Builds everything for one bike's picture in bike_draw and hands it to the model drawing, first
 * in a lit pass and then in an additive one. Parts sharing a texture set sit in a Group, so
 * textures and program are bound once per group and each part only brings its body's matrix. The
 * rider takes another path: a placement and a bone pose are worked out once and reused by the
 * body, the rider's plate and their reflections. The GL state is shared by all the helpers, and
 * those that bind extra units finish on unit 0, because the plain glBindTexture calls rely on
 * that.
 */
#include "bike/bike_draw.h"

#include "bike/phys_world.h"
#include "bike/rider_pose.h"
#include "bike/rider_skeleton.h"
#include "engine/gl_setup.h"
#include "engine/model_draw.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/shader.h"

#include <GL/gl.h>

#include <initializer_list>

namespace {

// Does nothing without multitexturing, so a bind that follows would land on the only unit there
// is. Callers that mean an extra unit test maps_on() first.
void active_unit(GLenum unit) {
    if (g_glf.glActiveTextureARB) g_glf.glActiveTextureARB(unit);
}

// A texture on an extra unit, or texturing off there when there is none.
void bind_on_unit(GLenum unit, uint32_t texture) {
    // Leaves this unit selected; the caller has to select unit 0 again before it binds a base
    // texture.
    active_unit(unit);
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// Both are needed: the programs read their maps from extra units, which cannot be selected without
// the entry point.
bool maps_on() { return g_render.shaders_in_use && g_glf.glActiveTextureARB; }

// A model at a body: matrix pushed, drawn rigid, popped. Returns the model
// when it was drawn, so the reflection pass knows which ones to repeat.
struct RigidItem {
    ModelPart* model;
    dBodyID body;
};

// A null model returns before the matrix is pushed, so push and pop stay paired. bike_draw uses
// null to leave a part out.
void draw_rigid(const RigidItem& it, const float eye[3]) {
    if (!it.model) return;
    float p[3], r[9];
    bike_push_body_transform(it.body, p, r);
    model_draw_simple(it.model, eye, p, r);
    glPopMatrix();
}

// Has no null test of its own; bike_draw calls it only for models that passed model_has_envmap.
void draw_rigid_envmap(const RigidItem& it, const float eye[3]) {
    float p[3], r[9];
    bike_push_body_transform(it.body, p, r);
    model_draw_envmap_simple(it.model, eye, p, r);
    glPopMatrix();
}

// Only the first count items are filled; the rest of the four stay null.
struct Group {
    RigidItem items[4];
    int count;
    uint32_t base, normal_map, specular_map;
};

// Axis j becomes column j of a row-major matrix, so rot[3] is axis[0].y and rot[1] is axis[1].x.
// Multiplying the matrix by (1, 0, 0) gives axis[0].
void rotation_rows(const RiderPlacement& r, float rot[9]) {
    for (int i = 0; i < 3; i++) {
        rot[3 * i + 0] = i == 0 ? r.axis[0].x : i == 1 ? r.axis[0].y : r.axis[0].z;
        rot[3 * i + 1] = i == 0 ? r.axis[1].x : i == 1 ? r.axis[1].y : r.axis[1].z;
        rot[3 * i + 2] = i == 0 ? r.axis[2].x : i == 1 ? r.axis[2].y : r.axis[2].z;
    }
}

void push_placement(const float p[3], const float r[9]) {
    // GL reads matrices column by column, so the row-major r is transposed here: the first four
    // numbers are r[0], r[3], r[6], 0, and the position fills the last column.
    const GLfloat m[16] = {r[0], r[3], r[6], 0, r[1], r[4], r[7], 0, r[2], r[5], r[8], 0, p[0], p[1], p[2], 1};
    glPushMatrix();
    glMultMatrixf(m);
}

// The bones in the model drawing's layout: centres, translations, rotations
// (each rotation's three axes one after another).
struct BoneArrays {
    // bones is set to the addresses of these arrays, so the struct must stay in place and outlive
    // each draw that uses it. A copy would still point into the original.
    float centres[3 * kRiderBones], translations[3 * kRiderBones], rotations[9 * kRiderBones];
    ModelBones bones;
};

void fill_bones(const RiderBonePose& pose, const RiderPoseTable* table, BoneArrays* out) {
    // The pivots have to belong to the rider's own skeleton; a bike without a table falls back to
    // the rest pose.
    const RiderPoseTable& t = table ? *table : g_rider_rest_pose;
    for (int i = 0; i < kRiderBones; i++) {
        const Vec3f c = t.pivot[i], p = pose.position[i];
        float* cc = out->centres + 3 * i;
        float* tt = out->translations + 3 * i;
        cc[0] = c.x, cc[1] = c.y, cc[2] = c.z;
        tt[0] = p.x, tt[1] = p.y, tt[2] = p.z;
        for (int a = 0; a < 3; a++) {
            float* rr = out->rotations + 9 * i + 3 * a;
            rr[0] = pose.axis[i][a].x, rr[1] = pose.axis[i][a].y, rr[2] = pose.axis[i][a].z;
        }
    }
    out->bones = {kRiderBones, out->centres, out->translations, out->rotations};
}

void draw_followed_line(const Bike* b) {
    const LinePoint* pts = static_cast<const LinePoint*>(b->followed_line.data);
    if (!pts || b->followed_line.count <= 0) return;
    // Plain colours need texturing and lighting off. Nothing is switched back here: the
    // glPopAttrib at the end of bike_draw restores it.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);
    for (int32_t i = 0; i < b->followed_line.count; i++) {
        const LinePoint& lp = pts[i];
        const float at[3] = {lp.x, lp.y, lp.z};
        static const float kWhite[3] = {1, 1, 1}, kGrey[3] = {0.5f, 0.5f, 0.5f}, kBlue[3] = {0.5f, 0.5f, 1};
        // The point being followed is white with its squares twice as far out; the others are blue
        // where the speed is negative and grey otherwise.
        if (i == b->follow_index)
            bike_draw_line_point(at, kWhite, 0.25f);
        else
            bike_draw_line_point(at, lp.speed >= 0 ? kGrey : kBlue, 0.125f);
    }
    glEnd();
}

// A horizontal square of half side s at height y, in both windings.
void square(float x, float y, float z, float s) {
    // With both windings the square shows from above and from below even when back faces are
    // culled.
    glVertex3f(x - s, y, z - s), glVertex3f(x - s, y, z + s), glVertex3f(x + s, y, z + s), glVertex3f(x + s, y, z - s);
    glVertex3f(x - s, y, z - s), glVertex3f(x + s, y, z - s), glVertex3f(x + s, y, z + s), glVertex3f(x - s, y, z + s);
}

}  // namespace

// ODE pads each row to four numbers, so element (1, 2) moves from r[6] to rotation[5]. The matrix
// stays pushed, and the caller must call glPopMatrix.
void bike_push_body_transform(dBodyID body, float position[3], float rotation[9]) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);  // 3 rows of 4
    for (int i = 0; i < 3; i++) {
        position[i] = float(p[i]);
        for (int j = 0; j < 3; j++) rotation[3 * i + j] = float(r[4 * i + j]);
    }
    push_placement(position, rotation);
}

void bike_bind_textures(uint32_t base, uint32_t normal_map, uint32_t specular_map) {
    if (maps_on()) {
        // A specular map counts only together with a normal map; alone it is ignored and
        // kShaderLit is chosen. The units are set from 2 down to 0 so that the base texture below
        // goes to unit 0.
        bind_on_unit(GL_TEXTURE2_ARB, normal_map && specular_map ? specular_map : 0);
        bind_on_unit(GL_TEXTURE1_ARB, normal_map);
        active_unit(GL_TEXTURE0_ARB);
        shader_use(normal_map && specular_map ? kShaderNormSpecLit : normal_map ? kShaderNormLit : kShaderLit);
    }
    glBindTexture(GL_TEXTURE_2D, base);
}

// Unit 0 is left as it is, since bike_draw has already bound the sky map there for the whole
// reflection pass.
void bike_bind_extra_texture(uint32_t normal_map) {
    if (!maps_on()) return;
    bind_on_unit(GL_TEXTURE1_ARB, normal_map);
    active_unit(GL_TEXTURE0_ARB);
    shader_use(normal_map ? kShaderNormEnv : kShaderEnv);
}

void bike_draw_line_point(const float p[3], const float colour[3], float offset) {
    // The coloured squares lie on either side of the black one and are smaller, so from above or
    // below the sign has a black border half a foot wide.
    glColor3f(0, 0, 0);
    square(p[0], p[1], p[2], 1.5f);
    glColor3fv(colour);
    square(p[0], p[1] + offset, p[2], 1);
    square(p[0], p[1] - offset, p[2], 1);
}

void bike_draw(Bike* b, int view_kind, const float eye[3], float alpha) {
    if (!b) return;
    const BikeAssets& a = b->assets;
    // The rider's own eye rides inside the bike: what lies behind it (the
    // swingarm, the rear wheel) is left out while riding, and shown again
    // once a crash throws the eye clear.
    const bool first_person = (view_kind == kBikeViewRiderHidden || view_kind == kBikeViewFirstPerson) &&
                              b->crash_timer == 0;

    // This one placement serves the body, the head and the rider's plate, which keeps them
    // together.
    RiderPlacement rider = rider_placement(b);
    rider_lean_back(b, &rider);

    // Saves the enables, blending, lighting with material, and current colour. Texture bindings
    // and the texture environment are not in these groups and stay changed after the pop.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glEnable(GL_LIGHTING);
    const GLfloat material[4] = {1, 1, 1, alpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
    glColor4fv(material);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    Group bike_parts = {{{a.frame_model, b->bodies[kBodyFrame]},
                         {a.fork_upper_model, b->bodies[kBodyForkUpper]},
                         {a.fork_lower_model, b->bodies[kBodyForkLower]},
                         {first_person ? nullptr : a.swingarm_model, b->bodies[kBodySwingarm]}},
                        4, a.bike_texture, a.bike_normal_map, a.bike_specular_map};
    Group wheels = {{{a.front_wheel_model, b->bodies[kBodyFrontWheel]},
                     {first_person ? nullptr : a.rear_wheel_model, b->bodies[kBodyRearWheel]}},
                    2, a.wheel_texture, a.wheel_normal_map, a.wheel_specular_map};
    // The front plate hangs on the upper fork and so turns with the steering, while the side
    // plates follow the frame.
    Group plates = {{{a.front_plate_model, b->bodies[kBodyForkUpper]}, {a.side_plates_model, b->bodies[kBodyFrame]}},
                    2, b->number_texture, 0, 0};
    for (const Group* g : {&bike_parts, &wheels}) {
        bike_bind_textures(g->base, g->normal_map, g->specular_map);
        for (int i = 0; i < g->count; i++) draw_rigid(g->items[i], eye);
    }

    // The rider, skinned by the pose.
    ModelPart* rider_model = a.rider_model;
    if (view_kind == kBikeViewFirstPerson && a.rider_first_person_model) rider_model = a.rider_first_person_model;
    const bool draw_rider = view_kind != kBikeViewRiderHidden && rider_model;
    float rider_p[3] = {rider.position.x, rider.position.y, rider.position.z}, rider_r[9];
    rotation_rows(rider, rider_r);
    // Filled only when draw_rider is true. Every later use tests draw_rider or draw_rider_plate,
    // which implies it.
    BoneArrays bones;
    if (draw_rider) {
        RiderBonePose pose;
        rider_pose_bones(b, rider, &pose);
        fill_bones(pose, b->model.pose_table, &bones);
        bike_bind_textures(a.rider_texture, a.rider_normal_map, a.rider_specular_map);
        model_draw(rider_model, eye, rider_p, rider_r, &bones.bones);
    }

    // The helmet looks where the bike is going.
    const bool draw_head = view_kind == kBikeViewNormal && a.helmet_model;
    // Also set only under draw_head, and kept for the helmet's reflection below.
    float head_p[3], head_r[9];
    if (draw_head) {
        Vec3f at;
        rider_pose_head(b, rider, &at, head_r);
        head_p[0] = at.x, head_p[1] = at.y, head_p[2] = at.z;
        bike_bind_textures(a.helmet_texture, a.helmet_normal_map, a.helmet_specular_map);
        push_placement(head_p, head_r);
        model_draw_simple(a.helmet_model, eye, head_p, head_r);
        glPopMatrix();
    }

    // Number plates: the base texture only.
    bike_bind_textures(b->number_texture, 0, 0);
    for (int i = 0; i < plates.count; i++) draw_rigid(plates.items[i], eye);
    // This plate is skinned with the rider's bones, so it needs draw_rider as well as its own
    // model.
    const bool draw_rider_plate = view_kind == kBikeViewNormal && a.rider_plate_model && draw_rider;
    if (draw_rider_plate) model_draw(a.rider_plate_model, eye, rider_p, rider_r, &bones.bones);

    // Reflections, added on top.
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE);
    // bike_bind_extra_texture sets only unit 1, so unit 2 is turned off here for the whole pass,
    // and unit 0 is selected to receive the sky map.
    if (maps_on()) bind_on_unit(GL_TEXTURE2_ARB, 0), active_unit(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, g_race.sky_env_texture);
    // Done after the lit pass, so in first person these two parts are still drawn but get no
    // reflection.
    if (first_person) {
        bike_parts.items[2].model = nullptr;  // the lower fork
        wheels.items[0].model = nullptr;      // the front wheel
    }
    for (const Group* g : {&bike_parts, &wheels}) {
        // Binding waits for the first reflective part, so a group without one changes no state.
        bool bound = false;
        for (int i = 0; i < g->count; i++) {
            if (!model_has_envmap(g->items[i].model)) continue;
            if (!bound) bike_bind_extra_texture(g->normal_map), bound = true;
            draw_rigid_envmap(g->items[i], eye);
        }
    }
    if (draw_rider && model_has_envmap(rider_model)) {
        bike_bind_extra_texture(a.rider_normal_map);
        model_draw_envmap(rider_model, eye, rider_p, rider_r, &bones.bones);
    }
    if (draw_head && model_has_envmap(a.helmet_model)) {
        bike_bind_extra_texture(a.helmet_normal_map);
        push_placement(head_p, head_r);
        model_draw_envmap_simple(a.helmet_model, eye, head_p, head_r);
        glPopMatrix();
    }
    bool plates_bound = false;
    for (int i = 0; i < plates.count; i++) {
        if (!model_has_envmap(plates.items[i].model)) continue;
        // The flag carries over to the rider's plate, which needs the same state: no normal map.
        if (!plates_bound) bike_bind_extra_texture(0), plates_bound = true;
        draw_rigid_envmap(plates.items[i], eye);
    }
    if (draw_rider_plate && model_has_envmap(a.rider_plate_model)) {
        if (!plates_bound) bike_bind_extra_texture(0);
        model_draw_envmap(a.rider_plate_model, eye, rider_p, rider_r, &bones.bones);
    }
    // Hands the context on with unit 1 off, unit 0 selected and the fixed program in use, as the
    // sign drawing and later code may use plain GL.
    if (maps_on()) {
        bind_on_unit(GL_TEXTURE1_ARB, 0);
        active_unit(GL_TEXTURE0_ARB);
        shader_use(kShaderFixed);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (g_render.debug_level >= 2) draw_followed_line(b);
    glPopAttrib();
}
