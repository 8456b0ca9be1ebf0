// ".shp" collision shapes: a shape or nothing, never a huge allocation, and a
// bounding radius that covers every sphere.
#include "engine/scan.h"
#include "engine/shape.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanMemory m = scan_memory(std::string_view(reinterpret_cast<const char*>(data), size));
    CollisionShape* s = shape_parse("@fuzz.shp", scan_source_memory(&m));
    if (!s) return 0;
    if (s->count < 0 || s->count > kShapeMaxSpheres) __builtin_trap();
    for (int32_t i = 0; i < s->count; i++) {
        const ShapeSphere& p = s->spheres[i];
        float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) + p.radius;
        if (r > s->radius && std::isfinite(r)) __builtin_trap();
    }
    std::free(s);
    return 0;
}
