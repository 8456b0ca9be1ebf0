/*
 * Formats collision spheres as text, keeping their order.
 */
#include "tools/shape_writer.h"

#include <cstdio>

std::string shp_encode(const std::vector<ShapeSphereSpec>& spheres) {
    std::string out = std::to_string(spheres.size()) + "\n";
    for (const ShapeSphereSpec& s : spheres) {
        char line[256];
        // Six significant digits survive, so 1234.5678 becomes 1234.57; seven such numbers stay
        // well under 256 bytes.
        std::snprintf(line, sizeof line, "%.6g %.6g %.6g %.6g %.6g %.6g %.6g\n", double(s.x), double(s.y),
                      double(s.z), double(s.radius), double(s.mu), double(s.kp), double(s.kd));
        out += line;
    }
    return out;
}
