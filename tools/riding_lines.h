#pragma once
// The robots' riding-line memory of a built track ("lines_novice",
// "lines_amateur", "lines_expert"), made from the course itself: lanes beside
// its centre line, ridden at a speed profile from its turns and obstacles,
// sampled every quarter of a second as the game records lines, and cut into
// course segments at the timing gates.
#include <string>
#include <vector>

struct TerrainRecord;

// One foot of the path a rider takes from the grid: first lap, then one
// normal lap and a little more.
struct RidePoint {
    float x, z;
    float dx, dz;          // heading, unit
    float radius;          // of the turn here, feet (0 on a straight); + turning toward +z
    float limit;           // the obstacles' speed limit here, ft/s (0: none)
    bool airborne;         // a rider at speed flies here (between the peaks of a double)
};

struct RidePath {
    std::vector<RidePoint> points;
    // Path index of each course segment's end, in race order: the first lap's
    // segments, then the normal lap's.
    std::vector<int> segment_ends;
    int first_lap_segments = 0, normal_lap_segments = 0;
};

// The memory file text of a skill (0 Novice, 1 Amateur, 2 Expert) for the
// path over the terrain; empty when the path cannot make lines of every segment.
std::string riding_lines_text(const RidePath& path, const TerrainRecord* terrain, int skill);
