#pragma once
// Bike frames: the packed state of one bike for one tick, as demo files and
// the online protocol carry it. 39 bytes, little-endian, read and written
// byte by byte (26 bytes in demo files of version 4, which carry no rider
// orientation). Positions are fractions of the track's square, so every
// reader must use the same terrain size and base height: those of the
// terrain as it was loaded.
//
// Layout (offset: size field):
//   0: 3 frame x, 3: 3 frame y, 6: 3 frame z      u24 fractions of the track square
//   9: 8 frame quaternion w, x, y, z              u16 fractions of (q + 1) / 2
//  17: 1 steering angle                           u8 fraction of -pi/4..pi/4
//  18: 1 swingarm angle, bit 0 the live flag      u8 fraction of -travel..0
//  19: 1 fork position, bit 0 reserved            u8 fraction of -travel..0
//  20: 6 rider offset from the frame              u16 fractions of -16..16 ft per axis
//  26: 8 rider quaternion                         as at 9
//  34: 1 front, 35: 1 rear wheel angle            u8 fractions of -pi..pi
//  36: 1 state: riding: gear in bits 0-2, bit 3 a foot out, throttle * 15 in bits 4-7;
//      crashed: 7 in bits 0-2, the crash timer's sixteenth in bits 4-7
//  37: 2 engine speed                             u16 fraction of 0..32768 rpm
#include "bike/bike.h"

#include <cstdint>
#include <span>

constexpr int kBikeFrameBytes = 39;
constexpr int kBikeFrameBytesV4 = 26;
constexpr int kBikeFrameVersion = 5;
constexpr int kBikeFrameVersionV4 = 4;
constexpr uint8_t kBikeFrameLiveBit = 0x01;  // in byte 18
constexpr int kBikeFrameLiveByte = 18;

struct BikeFrame {
    uint8_t bytes[kBikeFrameBytes];
};

// The square frame positions are fractions of: x and z in 0..size, y in
// base..base + size (feet).
struct BikeFrameSpace {
    double size;
    double base;
};

// The loaded track's square: its world size and its lowest height as loaded
// (ruts and the editor move the current lowest height; frames must not move
// with it). A size of 0 without a track: every position encodes as 0.
BikeFrameSpace bike_frame_space();

// Fractions: encoding takes the floor of f * max for f clamped to 0..1, with a
// bias of 1/1024 of a step so that a decoded value encodes to the same
// number; decoding gives exactly v / max.
uint32_t bike_frame_fraction_encode(double f, uint32_t max);
double bike_frame_fraction_decode(uint32_t v, uint32_t max);

// Packs the bike's live state; the live flag is set.
void bike_frame_encode(const Bike* bike, BikeFrame* frame);
// Puts every body where the frame says, rebuilt from the bike's own rest
// geometry, and follows its crash state. n is the number of ticks the frame
// stands for: velocities are estimated from the last decoded positions over n
// ticks (none for n <= 0 or at tick 0). bytes holds a frame of the version (5:
// 39 bytes, 4: 26 bytes); 0 (nothing changed) for another size or version.
int bike_frame_decode(Bike* bike, std::span<const uint8_t> bytes, int version, int n);
inline int bike_frame_decode(Bike* bike, const BikeFrame& frame, int n) {
    return bike_frame_decode(bike, frame.bytes, kBikeFrameVersion, n);
}
// Interpolation at t (0..1) from a toward b; the live flag is cleared
// (except at t = 0, which gives a unchanged).
void bike_frame_lerp(BikeFrame* out, const BikeFrame& a, const BikeFrame& b, float t);

// The frames received for one remote rider: a ring of 128 with the tick of
// each (negative: never filled) and the index of the newest. Owned by the
// online client, one per rider slot.
constexpr int kFrameHistory = 128;
struct BikeFrameHistory {
    BikeFrame frames[kFrameHistory];
    int32_t ticks[kFrameHistory];
    int32_t newest;
};
// An empty history: every tick -1.
void bike_frame_history_clear(BikeFrameHistory* h);
// The rider's frame at a tick: interpolated between the two received frames
// around it, else the nearest one there is, else the live state of its bike
// (all zeros without one).
void bike_frame_at_tick(const BikeFrameHistory* h, const Bike* bike, BikeFrame* out, int32_t tick);
