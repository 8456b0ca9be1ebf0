// ".shp": the sphere count, then seven numbers per sphere (centre x y z, radius,
// mu, kp, kd). One allocation holds the record, its spheres and its name.
#include "engine/shape.h"

#include "engine/scan.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"
#include "platform/vorn_array.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

DynArray g_cache;  // CollisionShape* templates, in load order
bool g_cache_made = false;

// A block for count spheres and the name; fields point into it.
CollisionShape* alloc_block(const char* name, int32_t count) {
    const size_t name_len = std::strlen(name) + 1;
    const size_t bytes = sizeof(CollisionShape) + sizeof(ShapeSphere) * size_t(count) + name_len;
    auto* s = static_cast<CollisionShape*>(util_xmalloc(bytes));
    s->spheres = reinterpret_cast<ShapeSphere*>(s + 1);
    s->name = reinterpret_cast<char*>(s->spheres + count);
    std::memcpy(s->name, name, name_len);
    s->count = count;
    s->source = nullptr;
    s->radius = 0;
    s->posed = 0;
    return s;
}

bool finite_sphere(const ShapeSphere& p) {
    for (float v : {p.x, p.y, p.z, p.radius, p.mu, p.kp, p.kd})
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

CollisionShape* shape_parse(const char* name, const ScanSource& src) {
    int count = 0;
    if (scan_from(src, "%d", &count) != 1 || count < 0 || count > kShapeMaxSpheres) return nullptr;
    CollisionShape* s = alloc_block(name, count);
    for (int32_t i = 0; i < count; i++) {
        ShapeSphere& p = s->spheres[i];
        // A number too large for a float reads as infinite, which no contact can use.
        if (scan_from(src, "%f %f %f %f %f %f %f", &p.x, &p.y, &p.z, &p.radius, &p.mu, &p.kp, &p.kd) != 7 ||
            !finite_sphere(p)) {
            std::free(s);
            return nullptr;
        }
        float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) + p.radius;
        if (r > s->radius) s->radius = r;
    }
    return s;
}

CollisionShape* shape_load(const char* name) {
    if (!g_cache_made) {
        vorn_array_init(&g_cache, sizeof(CollisionShape*));
        g_cache_made = true;
    }
    auto** items = vorn_array_items<CollisionShape*>(&g_cache);
    for (int32_t i = 0; i < g_cache.count; i++)
        if (std::strcmp(items[i]->name, name) == 0) return items[i];
    VfsFile* f = vfs_fopen(name, "rb");
    if (!f) return nullptr;
    CollisionShape* s = shape_parse(name, scan_source_vfs(f));
    vfs_fclose(f);
    if (s) vorn_array_append(&g_cache, &s);
    return s;
}

CollisionShape* shape_instance_new(const char* name) {
    const CollisionShape* t = shape_load(name);
    if (!t) return nullptr;
    CollisionShape* s = alloc_block(t->name, t->count);
    std::memcpy(s->spheres, t->spheres, sizeof(ShapeSphere) * size_t(t->count));
    s->radius = t->radius;
    s->source = const_cast<CollisionShape*>(t);
    return s;
}

void shape_instance_free(CollisionShape* shape) { std::free(shape); }
const char* shape_get_name(const CollisionShape* shape) { return shape->name; }
float shape_get_radius(const CollisionShape* shape) { return shape->radius; }

void shape_reset_for_tests() {
    if (!g_cache_made) return;
    auto** items = vorn_array_items<CollisionShape*>(&g_cache);
    for (int32_t i = 0; i < g_cache.count; i++) std::free(items[i]);
    vorn_array_free(&g_cache);
    g_cache_made = false;
}
