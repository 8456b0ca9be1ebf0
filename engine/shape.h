#pragma once
// Collision shapes: a named list of spheres read from a ".shp" text file.
// Files are read once into templates, cached by exact name for the life of the
// program; every body gets an instance, a private copy whose centres the contact
// code moves into world coordinates each tick.
#include <cstdint>

struct VfsFile;
struct ScanSource;

struct ShapeSphere {
    float x, y, z;  // centre, ft (body-local in a template)
    float radius;
    float mu;  // friction coefficient
    float kp;  // spring constant
    float kd;  // damping constant
};

struct CollisionShape {
    char* name;               // in the same block
    int32_t count;            // spheres
    ShapeSphere* spheres;     // in the same block
    CollisionShape* source;   // NULL for a cached template, else the template
    float radius;             // largest |centre| + radius; 0 without spheres
    // An instance's spheres as the contact code last moved them: the pose
    // (position, then rotation rows) and, once measured, the reach of the
    // moved spheres round that position. posed 0: not moved since made.
    int32_t posed;            // 0 none, 1 moved, 2 moved and its reach measured
    float posed_at[12];
    double posed_reach;
};

// Most spheres a ".shp" file may hold; larger counts are refused unread.
constexpr int32_t kShapeMaxSpheres = 4096;

// The cached template of a stream name (e.g. "@startgate.shp"), or NULL; a file
// that fails to open or parse is not cached, so a later call tries again.
CollisionShape* shape_load(const char* name);
// A new instance of the named shape (loading the template first), or NULL.
// Free it with shape_instance_free (or free()).
CollisionShape* shape_instance_new(const char* name);
void shape_instance_free(CollisionShape* shape);
const char* shape_get_name(const CollisionShape* shape);
float shape_get_radius(const CollisionShape* shape);

// Parses ".shp" text into a new template block (not cached), or NULL.
CollisionShape* shape_parse(const char* name, const ScanSource& src);
// Forgets the cache (tests only; the templates are freed).
void shape_reset_for_tests();
