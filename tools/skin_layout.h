#pragma once
// Where each part of a bike, wheel, riding-gear and helmet picture lies, in
// texture coordinates: u to the right, v down from the picture's top row, both
// 0..1. The models map their faces into these rectangles and the pictures
// paint them, so every skin variant fits every model of its kind.
//
// Each rectangle is painted to its edges with the same colour a little beyond
// (mip levels blend neighbours), so a face may use the whole rectangle.

struct SkinRect {
    float u0, v0, u1, v1;
};

// Bike graphics ("@<bike>.png" and its "-alt1", "-alt2" variants): 256 x 256.
namespace bike_skin {
constexpr int kSide = 256;
constexpr SkinRect kShroud = {0.0f, 0.0f, 1.0f, 0.25f};         // tank and radiator shrouds, both sides
constexpr SkinRect kSidePlate = {0.0f, 0.25f, 0.5f, 0.5f};      // side number plates (plate colour)
constexpr SkinRect kFrontPlate = {0.5f, 0.25f, 1.0f, 0.5f};     // front number board
constexpr SkinRect kFender = {0.0f, 0.5f, 0.5f, 0.625f};        // front and rear fenders
constexpr SkinRect kSeat = {0.5f, 0.5f, 1.0f, 0.625f};          // seat cover
constexpr SkinRect kFrame = {0.0f, 0.625f, 0.5f, 0.75f};        // frame tubes
constexpr SkinRect kSwingarm = {0.5f, 0.625f, 1.0f, 0.75f};     // swingarm
constexpr SkinRect kEngine = {0.0f, 0.75f, 0.5f, 0.875f};       // engine cases and cylinder fins
constexpr SkinRect kExhaust = {0.5f, 0.75f, 1.0f, 0.875f};      // head pipe and silencer
constexpr SkinRect kFork = {0.0f, 0.875f, 0.5f, 1.0f};          // fork tubes: upper half u, lower half u
constexpr SkinRect kBlackPlastic = {0.5f, 0.875f, 1.0f, 1.0f};  // grips, airbox, chain guard, handlebar
}  // namespace bike_skin

// Wheels ("@wheels.png" and "-alt1", "-alt2"): 128 x 128; u runs around the wheel.
namespace wheel_skin {
constexpr int kSide = 128;
constexpr SkinRect kTread = {0.0f, 0.0f, 1.0f, 0.25f};     // knobs across the tread, repeating along u
constexpr SkinRect kSidewall = {0.0f, 0.25f, 1.0f, 0.5f};  // tyre sidewall, rim side at the bottom
constexpr SkinRect kRim = {0.0f, 0.5f, 0.5f, 0.75f};
constexpr SkinRect kHub = {0.5f, 0.5f, 1.0f, 0.75f};
constexpr SkinRect kSpokes = {0.0f, 0.75f, 0.5f, 1.0f};
constexpr SkinRect kDisc = {0.5f, 0.75f, 1.0f, 1.0f};      // brake disc, centre in the middle
}  // namespace wheel_skin

// Riding gear ("@rider_body.png" and "-alt1" .. "-alt3"): 256 x 256.
namespace rider_skin {
constexpr int kSide = 256;
constexpr SkinRect kJerseyFront = {0.0f, 0.0f, 0.5f, 0.375f};
constexpr SkinRect kJerseyBack = {0.5f, 0.0f, 1.0f, 0.375f};  // the rider's number goes on its plate model
constexpr SkinRect kSleeve = {0.0f, 0.375f, 0.5f, 0.5f};      // shoulder (left) to cuff (right)
constexpr SkinRect kGlove = {0.5f, 0.375f, 1.0f, 0.5f};
constexpr SkinRect kPants = {0.0f, 0.5f, 0.75f, 0.75f};       // hip (top) to knee (bottom)
constexpr SkinRect kBelt = {0.75f, 0.5f, 1.0f, 0.75f};
constexpr SkinRect kBoot = {0.0f, 0.75f, 0.75f, 1.0f};        // knee (top) to sole (bottom)
constexpr SkinRect kSkin = {0.75f, 0.75f, 1.0f, 1.0f};        // neck
}  // namespace rider_skin

// Helmet ("@rider_head.png" and "-alt1" .. "-alt3"): 128 x 128.
namespace helmet_skin {
constexpr int kSide = 128;
constexpr SkinRect kShell = {0.0f, 0.0f, 1.0f, 0.5f};       // u around the head from the back, v crown to rim
constexpr SkinRect kPeak = {0.0f, 0.5f, 0.5f, 0.75f};       // the visor peak
constexpr SkinRect kChin = {0.5f, 0.5f, 1.0f, 0.75f};       // chin guard with its vents
constexpr SkinRect kLens = {0.0f, 0.75f, 0.5f, 1.0f};       // goggle lens
constexpr SkinRect kStrap = {0.5f, 0.75f, 1.0f, 1.0f};      // goggle frame and strap
}  // namespace helmet_skin
