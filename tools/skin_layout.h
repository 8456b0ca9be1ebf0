#pragma once
// Where the data set's models take their colours from: each model textures
// its surfaces from fixed rectangles (regions) of the texture it is drawn
// with, so a texture painted to this layout dresses every model that uses it.
// All four skins are square; a region is a quarter-by-quarter cell or a block
// of cells, kept a little inside its cell so that mipmaps do not bleed.
#include "tools/mesh.h"

#include <cstdint>

// A cell block: columns c0..c1 and rows r0..r1 of the 4 x 4 grid (inclusive).
constexpr UvRect skin_cells(int c0, int r0, int c1, int r1) {
    constexpr float kInset = 1.0f / 64;
    return UvRect{c0 * 0.25f + kInset, r0 * 0.25f + kInset, (c1 + 1) * 0.25f - kInset, (r1 + 1) * 0.25f - kInset};
}

// The bike texture (frame, forks, swingarm; "crf450v2013.png" and its kin).
namespace bike_skin {
constexpr UvRect kPlastic = skin_cells(0, 0, 1, 1);   // the bike's colour: fenders, shrouds, guards
constexpr UvRect kGraphics = skin_cells(2, 0, 3, 1);  // shroud and tank decals, seen from the side
constexpr UvRect kSeat = skin_cells(0, 2, 0, 2);
constexpr UvRect kFrame = skin_cells(1, 2, 1, 2);
constexpr UvRect kEngine = skin_cells(2, 2, 2, 2);
constexpr UvRect kChrome = skin_cells(3, 2, 3, 2);    // fork tubes, exhaust, bars
constexpr UvRect kRubber = skin_cells(0, 3, 0, 3);    // grips, chain, pegs, black parts
constexpr UvRect kAnodised = skin_cells(1, 3, 1, 3);  // fork legs, clamps, hubs' trim, spring
constexpr UvRect kMuffler = skin_cells(2, 3, 2, 3);
constexpr UvRect kRadiator = skin_cells(3, 3, 3, 3);
}  // namespace bike_skin

// The wheel texture ("wheels.png").
namespace wheel_skin {
constexpr UvRect kTread = skin_cells(0, 0, 1, 1);     // knobs across, around the tyre down
constexpr UvRect kSidewall = skin_cells(2, 0, 3, 1);  // around across, bead to tread down
constexpr UvRect kRim = skin_cells(0, 2, 0, 2);
constexpr UvRect kSpoke = skin_cells(1, 2, 1, 2);
constexpr UvRect kHub = skin_cells(2, 2, 2, 2);
constexpr UvRect kDisc = skin_cells(3, 2, 3, 2);
constexpr UvRect kSprocket = skin_cells(0, 3, 0, 3);
constexpr UvRect kKnob = skin_cells(1, 3, 1, 3);
}  // namespace wheel_skin

// The riding gear ("rider_body.png").
namespace gear_skin {
constexpr UvRect kJersey = skin_cells(0, 0, 1, 1);    // the body: front left half, back right half
constexpr UvRect kSleeve = skin_cells(2, 0, 3, 0);
constexpr UvRect kGlove = skin_cells(2, 1, 2, 1);
constexpr UvRect kNeckBrace = skin_cells(3, 1, 3, 1);
constexpr UvRect kPants = skin_cells(0, 2, 1, 2);
constexpr UvRect kKneeGuard = skin_cells(2, 2, 2, 2);
constexpr UvRect kBoot = skin_cells(3, 2, 3, 2);
constexpr UvRect kSole = skin_cells(0, 3, 0, 3);
constexpr UvRect kBelt = skin_cells(1, 3, 1, 3);
constexpr UvRect kBuckle = skin_cells(2, 3, 2, 3);
}  // namespace gear_skin

// The helmet ("rider_head.png").
namespace helmet_skin {
constexpr UvRect kShell = skin_cells(0, 0, 1, 1);     // around the shell across, crown to rim down
constexpr UvRect kPeak = skin_cells(2, 0, 3, 0);
constexpr UvRect kChin = skin_cells(2, 1, 3, 1);
constexpr UvRect kLens = skin_cells(0, 2, 0, 2);
constexpr UvRect kGoggleFrame = skin_cells(1, 2, 1, 2);
constexpr UvRect kStrap = skin_cells(2, 2, 3, 2);
constexpr UvRect kVent = skin_cells(0, 3, 1, 3);
constexpr UvRect kLining = skin_cells(2, 3, 3, 3);
}  // namespace helmet_skin

// A number plate texture is the plate's face: the whole image, upright.
constexpr UvRect kPlateFace{0, 0, 1, 1};
// A texel of the plate's background for its back and edges.
constexpr UvRect kPlateEdge{0.02f, 0.02f, 0.03f, 0.03f};
