#pragma once
// ".shp" collision-shape files: the sphere count, then one sphere a line.
#include <string>
#include <vector>

struct ShapeSphereSpec {
    float x, y, z;  // centre in the body's frame, ft
    float radius;
    float mu, kp, kd;
};

std::string shp_encode(const std::vector<ShapeSphereSpec>& spheres);
