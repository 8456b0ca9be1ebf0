#include "bike/phys_world.h"

#include "platform/vorn_error.h"
#include "platform/vorn_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

bool g_initialised = false;

// The library's own reports would abort the process; end it the program's way.
[[noreturn]] void report_fatal(const char* kind, int errnum, const char* msg, va_list ap) {
    char text[900];
    std::vsnprintf(text, sizeof text, msg ? msg : "", ap);
    vorn_fatal("ODE %s %d: %s", kind, errnum, text);
}

void on_error(int errnum, const char* msg, va_list ap) { report_fatal("error", errnum, msg, ap); }
void on_debug(int errnum, const char* msg, va_list ap) { report_fatal("internal error", errnum, msg, ap); }

void on_message(int errnum, const char* msg, va_list ap) {
    char text[900];
    std::vsnprintf(text, sizeof text, msg ? msg : "", ap);
    vorn_log("ODE message %d: %s\n", errnum, text);
}

void step_blocks_free();

}  // namespace

void phys_init() {
    if (g_initialised) return;
    dSetErrorHandler(on_error);
    dSetDebugHandler(on_debug);
    dSetMessageHandler(on_message);
    if (!dCheckConfiguration("ODE_double_precision"))
        vorn_fatal("The physics library is not built in double precision");
    if (!dInitODE2(0) || !dAllocateODEDataForThread(dAllocateMaskAll))
        vorn_fatal("Can't initialise the physics library");
    g_initialised = true;
}

void phys_close() {
    if (!g_initialised) return;
    dCloseODE();
    step_blocks_free();
    g_initialised = false;
}

// Room per bike of a race: contact and motor joints in the group at the peak
// of a tick (a crashed bike with its tethers and a neighbour's contacts) and
// bytes of the world step's working memory.
constexpr int kGroupJointsPerBike = 48;
constexpr int kReserveRound = 1024;
static_assert(kReserveRound % kGroupJoints == 0);
constexpr unsigned kStepBytesPerBike = 32 * 1024;

namespace {

// Blocks made ahead for the working memory of the world steps: the library
// asks for a larger block whenever an island needs more than the last one
// held, and gets one of these when it fits. The manager has no context of its
// own, so the blocks are shared by every world (a step holds two or three).
struct StepBlock {
    void* data;
    size_t size;
    bool used;
};
constexpr int kStepBlocks = 4;
StepBlock g_step_blocks[kStepBlocks];

void* step_alloc(dsizeint size) {
    for (StepBlock& b : g_step_blocks)
        if (!b.used && b.data && b.size >= size) {
            b.used = true;
            return b.data;
        }
    return std::malloc(size);
}

void step_free(void* p, dsizeint) {
    for (StepBlock& b : g_step_blocks)
        if (b.data == p) {
            b.used = false;
            return;
        }
    std::free(p);
}

void* step_shrink(void* p, dsizeint, dsizeint) { return p; }  // the head stays where it is

// Every block not in use is at least size bytes.
void step_blocks_reserve(size_t size) {
    for (StepBlock& b : g_step_blocks) {
        if (b.used || b.size >= size) continue;
        std::free(b.data);
        b.data = std::malloc(size);
        b.size = b.data ? size : 0;
    }
}

void step_blocks_free() {
    for (StepBlock& b : g_step_blocks)
        if (!b.used) {
            std::free(b.data);
            b = {};
        }
}

}  // namespace

PhysWorld* phys_world_create() {
    phys_init();
    auto* w = static_cast<PhysWorld*>(std::calloc(1, sizeof(PhysWorld)));
    if (!w) vorn_fatal("Out of virtual memory");
    w->world = dWorldCreate();
    dWorldSetGravity(w->world, 0, -kGravity, 0);
    dWorldStepMemoryFunctionsInfo memory{};
    memory.struct_size = sizeof memory;
    memory.alloc_block = step_alloc;
    memory.shrink_block = step_shrink;
    memory.free_block = step_free;
    dWorldSetStepMemoryManager(w->world, &memory);
    return w;
}

void phys_world_destroy(PhysWorld* w) {
    if (!w) return;
    for (int i = 0; i < w->group_count; i++) dJointGroupDestroy(w->groups[i]);
    dWorldDestroy(w->world);
    std::free(w);
}

dBodyID phys_body_create(PhysWorld* w) {
    w->live_bodies++;
    return dBodyCreate(w->world);
}

void phys_body_destroy(PhysWorld* w, dBodyID body) {
    if (!body) return;
    dBodyDestroy(body);
    w->live_bodies--;
}

dJointID phys_joint_made(PhysWorld* w, dJointID joint) {
    if (joint) w->live_joints++;
    return joint;
}

void phys_joint_destroy(PhysWorld* w, dJointID joint) {
    if (!joint) return;
    dJointDestroy(joint);
    w->live_joints--;
}

dJointGroupID phys_tick_group(PhysWorld* w) {
    int i = std::min(w->pending_joints / kGroupJoints, kMaxGroups - 1);
    while (w->group_count <= i) w->groups[w->group_count++] = dJointGroupCreate(0);
    w->used_groups = std::max(w->used_groups, i + 1);
    return w->groups[i];
}

dJointID phys_contact_create(PhysWorld* w, const dContact* contact) {
    dJointGroupID group = phys_tick_group(w);
    w->pending_joints++;
    return dJointCreateContact(w->world, group, contact);
}

void phys_group_joint_added(PhysWorld* w) { w->pending_joints++; }

void phys_world_empty_contacts(PhysWorld* w) {
    // The last joints first, as one group would destroy them. The groups
    // beyond the used ones hold nothing.
    for (int i = w->used_groups - 1; i >= 0; i--) dJointGroupEmpty(w->groups[i]);
    w->used_groups = 0;
    w->pending_joints = 0;
}

void phys_world_reserve(PhysWorld* w, int bikes) {
    if (bikes <= w->reserved_bikes || w->pending_joints != 0) return;
    w->reserved_bikes = bikes;
    // The library grows its step memory to what an island needs plus this
    // much; the reserve covers a pile of several bikes in one island.
    dWorldStepReserveInfo reserve{};
    reserve.struct_size = sizeof reserve;
    reserve.reserve_factor = 1.2f;
    reserve.reserve_minimum = unsigned(bikes) * kStepBytesPerBike;
    dWorldSetStepMemoryReservationPolicy(w->world, &reserve);
    step_blocks_reserve(size_t(reserve.reserve_minimum) * 2);
    // A group keeps the memory of its joints when emptied: groups filled now
    // and emptied leave the room for a tick's worth of joints. They are filled
    // with motors, the largest joints a tick makes, so that any mix fits. The
    // room is rounded up to whole kReserveRound joints, which leaves a small
    // race plenty to spare.
    int joints = (bikes * kGroupJointsPerBike + kReserveRound - 1) / kReserveRound * kReserveRound;
    int groups = std::min(joints / kGroupJoints, kMaxGroups);
    for (int i = 0; i < groups * kGroupJoints; i++) {
        dJointCreateAMotor(w->world, phys_tick_group(w));
        phys_group_joint_added(w);
    }
    phys_world_empty_contacts(w);
}

void phys_world_step(PhysWorld* w) {
    dWorldStep(w->world, kTick);
    phys_world_empty_contacts(w);
}

void phys_body_set_mass(dBodyID body, dMass* m) {
    m->c[0] = m->c[1] = m->c[2] = 0;
    dBodySetMass(body, m);
}
