#pragma once
// EditorState: the one track editor of the process, started for each track
// load in editor mode and stopped at track free. It edits the loaded terrain
// and the track's object arrays in place.
#include "platform/vorn_array.h"

#include <cstddef>
#include <cstdint>

struct TerrainRecord;

// The current tool, in the order of the panel's tool buttons.
enum EditorTool : int32_t {
    kToolRaise,
    kToolLower,
    kToolSmooth,
    kToolSmudge,
    kToolSnap,
    kToolLinearPaint,
    kToolLinearAdd,
    kToolRadialPaint,
    kToolRadialAdd,
    kToolGradientPlacement,
    kToolGradientEdit,
    kToolTimingGate,
    kToolBillboards,
    kToolStatues,
    kToolTilemap,
    kToolDecals,
    kEditorTools
};
extern const char* const kEditorToolNames[kEditorTools];

constexpr int kUndoLevels = 8;
// The editor keeps eight full copies of the ground (heights, shading and the
// ground normal image, 10 bytes a sample), so it edits terrains of up to 2049
// samples a side: 8 x 2049^2 x 10 bytes is 320 MiB. Larger terrains (which
// no real track needs) are refused with a message.
constexpr int kEditorMaxExponent = 10;
// Button held: a panel widget's index plus this while the widget is pressed.
constexpr int32_t kHeldWidget = 0x10000;
constexpr int32_t kHeldStroke = 1;

// Bounds on what "edinfo" may hold: far beyond any real track, so that every
// gradient computation stays finite and the file cannot make the editor
// allocate without bound.
constexpr int kEditorMaxGradients = 1000;
constexpr int kEditorMaxProfilePoints = 8192;
constexpr float kEditorMaxCoordinate = 1.0e6f;  // feet, |value| of any edinfo number

// One point of a gradient's height profile.
struct ProfilePoint {
    float d;  // distance from the gradient's start, feet (strictly increasing along the profile)
    float h;  // height, feet
};
enum SegmentType : uint8_t { kSegmentLine = 0, kSegmentCurve = 1 };

// A straight line on the map with a height profile along it.
struct Gradient {
    float sx, sz, ex, ez;  // start and end, map feet
    DynArray points;       // ProfilePoint
    DynArray types;        // uint8_t SegmentType of the segment that begins at each point
};

// One snapshot of the ground.
struct UndoLevel {
    uint8_t* shading;  // S x S x 3
    uint8_t* normals;  // S x S x 3, only when the terrain has a ground normal image
    float* heights;    // S x S
};

// A brush or snap pass in progress. A pass over a large brush is spread over
// the ticks that follow it, a few rows a tick, so that no tick runs longer
// than its share of the frame; a small brush finishes in its first tick.
struct BrushPass {
    int32_t active;      // rows remain
    int32_t tool;
    float cx, cz;        // brush centre, map feet
    float radius, inner; // R and Ri, feet
    float strength;      // A = 2^Strength
    int32_t submode;     // 0 Assign, 1 Raise Only, 2 Lower Only
    float ux, uz;        // smudge: unit vector from the pointer towards the anchor
    int32_t x0, x1, z0, z1;        // vertex range
    int32_t shade_x0, shade_x1, shade_z0, shade_z1;  // reshaded when the pass is done
    int32_t next_row;    // first row not yet done
    int32_t next_shade_row;
    int32_t smooth_radius;  // I, cells
    int32_t snap_level;     // L: blocks of 2^L cells
    int32_t cost_per_vertex;
};

struct EditorState {
    int32_t hovered;            // panel widget under the pointer, -1 none
    char status_buffer[112];    // "Pressed 0x%02x ..." texts
    int32_t hover_x, hover_y;   // pointer at the last hover test
    TerrainRecord* terrain;     // NULL: the editor is not started
    float* start_heights;       // S x S heights at the last undo push: the newest snapshot's
    int32_t modified;           // the ground changed since the last undo push
    float view_x, view_z;       // map point in the middle of the view
    int32_t held;               // 0, kHeldStroke, or widget + kHeldWidget
    int32_t panning;
    int32_t tick;               // update ticks of the current press
    float pan_x, pan_y;         // pointer at the last pan step
    int32_t tool;               // EditorTool
    int32_t gate;               // selected timing gate, -1 none
    int32_t drag;               // 0 none, 1 moving, 2 turning or resizing
    float smudge_x, smudge_z;   // one foot behind the pointer during a smudge
    DynArray gradients;         // Gradient
    int32_t point;              // selected profile point, -1 none
    int32_t gradient;           // selected gradient, -1 none
    int32_t billboard;          // copied by billboard painting
    int32_t last_billboard;     // -1 none
    int32_t statue;
    int32_t decal;
    UndoLevel undo[kUndoLevels];
    int32_t undo_pos;           // slot the next push writes, 0..7
    int32_t undo_count;         // valid snapshots, 0..8
    const char* status;         // the panel's status line

    BrushPass pass;
    int32_t push_after_pass;    // the release's undo push waits for the pass
    int32_t folder_ok;          // the track folder name may be spliced into paths
    int32_t dragged;            // the gradient placement moved the gradient since the press
    // The Tilemap Edit panel's picture of a tile that has only a CPU image
    // (software ground pages): that image uploaded once, deleted at stop.
    const uint8_t* tile_picture_image;
    uint32_t tile_picture_texture;
};

extern EditorState g_editor;

inline bool edit_started() { return g_editor.terrain != nullptr; }
inline Gradient* edit_gradient_at(int32_t i) { return static_cast<Gradient*>(vorn_array_at(&g_editor.gradients, i)); }
// The selected gradient, or NULL when the selection is not a gradient.
Gradient* edit_selected_gradient();

// Bytes of the undo ring (eight levels) for a terrain of n samples a side,
// with or without a ground normal image; 0 when it would not fit a size_t.
size_t edit_undo_ring_bytes(int64_t n, bool normals);

// Sets the status line to one of the fixed texts.
inline void edit_status(const char* text) { g_editor.status = text; }

// Whether a track folder name is safe to splice into the editor's "@" paths:
// relative, no ".." component, no backslash or control character.
bool edit_folder_name_ok(const char* folder);

// Everything of the editor back to its stopped state (tests, the run's reset).
void edit_reset_run_state();
