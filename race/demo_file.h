#pragma once
// The demo file format (".qvdemo"): a short text header, then one packed
// bike frame per recorded rider per tick.
//
//   "QV05 R LIMIT LAPS START\n"     riders, time limit (ticks), laps, gate drop tick
//   track folder "\n"
//   R times: "model|riding gear|bike graphics|wheel graphics|helmet\n" "number\n"
//   frames: tick 0, 1, 2, ... each one frame per rider in slot order
//
// The frame of tick k starts at the header's length + k x R x frame size.
// Demo files come from anywhere (the menus list every file of the demos
// folder, the command line takes any path): every field read is checked.
#include "race/rider_identity.h"

#include <cstdint>
#include <memory>
#include <string>

struct VfsFile;

constexpr int kDemoMaxRiders = 160;
constexpr int kDemoLineChars = 1024;       // longest header line, its newline excluded
constexpr int kDemoDefaultStartTick = 1792; // 14 s, when the header does not say
constexpr int kDemoNumberChars = 3;        // of a rider's number text

// Bytes of one frame of a demo version: 4 -> 26, 5 -> 39, anything else 0.
int demo_frame_size(int version);

struct DemoHeader {
    int version = 0;      // 4 or 5
    int riders = 0;       // 0..kDemoMaxRiders
    int time_limit = 0;   // ticks, 0 = a race over laps
    int laps = 0;
    int start_tick = kDemoDefaultStartTick;
    std::string track;    // track folder as written (checked by the caller)
    RiderIdentity rider[kDemoMaxRiders] = {};
    int64_t frame_offset = 0;  // the header's length in bytes
};

// Reads and checks a header from the start of the stream, leaving the stream
// at the first frame. 0 when the first line does not parse, the version is not
// 4 or 5, the rider count lies outside 0..160, or a line is cut short or too
// long; each refusal logs why. A negative time limit, lap count or start tick
// and an identity name that is too long, holds control characters or would
// leave the data folders is replaced by its default, with a log line.
int demo_read_header(VfsFile* f, DemoHeader* out);

// Writes the version-5 header of the riders; the texture names and the model
// must already hold no "|" or line break (demo_identity_field_ok).
int demo_write_header(VfsFile* f, const DemoHeader& h);

// 1 when a name can stand as an identity field of a header line: no "|", no
// control characters, shorter than its capacity.
int demo_identity_field_ok(const char* name, size_t capacity);

// A name given to save the next recording as: not empty, at most 255 bytes,
// no "/", "\", ".." or control characters.
int demo_save_name_ok(const char* name);

std::unique_ptr<DemoHeader> demo_header_new();
