#pragma once
// RaceState: the one race and world record shared by every layer above the
// engine. The view part is written by the main loop and the projection set-up,
// the track part by the track loader, the race part by race control.
#include <cstdint>

struct TerrainRecord;
struct Gate;
struct Bike;

constexpr int kRiderSlots = 160;        // a slot index of kRiderSlots means "none"
constexpr int kMaxStartingGates = 160;
constexpr double kTick = 1.0 / 128.0;   // seconds per simulation tick
constexpr int kMaxGates = 256;          // checkpoints of a track
constexpr int kMaxLapEntries = 256;     // entries of each lap list
constexpr int kLineSlotsPerSegment = 45;
constexpr int32_t kLapEntryNoSegment = 100000;  // added to a lap entry that ends no course segment
constexpr int32_t kNoLineTime = 1000000;

// One point of a recorded riding line.
struct LinePoint {
    float x, y, z;
    float speed;  // feet per second; negative when airborne
    float lean;   // radians
};

// One stored riding line of one course segment (the auto pilot's line store).
struct LineSlot {
    LinePoint* points;  // owned; NULL when free
    int32_t count;      // 0 = free slot
    int32_t middle_time, end_time;
    int32_t uses;
    int32_t best_middle, best_end;
    int32_t sum_middle, sum_end;
    int32_t failures;
    int32_t last_picked;
    int32_t id;         // 0 for a free slot
};

struct RaceState {
    // View part.
    int32_t frame_width = 0, frame_height = 0;  // window client size in pixels
    int32_t pointer_x = 0, pointer_y = 0;       // pointer position in window pixels
    float frustum_hx = 0, frustum_hy = 0;       // frustum half extents at distance 1

    // Track part (filled by the track loader, emptied by the track free).
    TerrainRecord* terrain = nullptr;
    char* track_folder = nullptr;   // loaded track folder name; NULL = no track loaded
    char* track_name = nullptr;     // display name
    uint8_t track_hash[20] = {};    // TrackHash
    uint32_t sky_textures[5] = {};  // north, east, south, west, up
    uint32_t sky_env_texture = 0;
    uint32_t map_texture = 0;
    float fog_colour[3] = {};
    float fog_density = 0;
    int32_t first_editable_statue = 0, first_editable_billboard = 0;

    Gate* gates = nullptr;
    int32_t gate_count = 0;
    int32_t* lap_entries = nullptr;   // first lap's entries, then the normal lap's; + 100000: no segment end
    LineSlot* line_store = nullptr;   // 45 slots per course segment
    int32_t* plan_table = nullptr;    // three rows of course segments
    int32_t line_id_counter = 0;
    int32_t first_lap_count = 0, normal_lap_count = 0;
    int32_t first_lap_segments = 0, normal_lap_segments = 0;
    float start_gate_pos[kMaxStartingGates][3] = {};
    float start_gate_angle[kMaxStartingGates] = {};
    float start_gate_fall[kMaxStartingGates] = {};  // 1.0 = closed
    int32_t start_gate_statue[kMaxStartingGates] = {};
    int32_t start_gate_count = 0;

    // Race part.
    int32_t tick = 0;
    int32_t span_5s = 640;
    int32_t start_tick = 0;
    int32_t time_limit = 0;  // ticks; 0 = a race over laps
    int32_t laps = 0;
    int32_t half_race_lap = 0;
    int32_t finish_lap = 0;
    Bike* bikes[kRiderSlots] = {};
    int32_t control_kind[kRiderSlots] = {};  // 0 local human, 1 replayed, 2 robot
};

extern RaceState g_race;
