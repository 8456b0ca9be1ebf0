#pragma once
// Moving demo playback by seconds (the rewind and skip keys: -1 and +1).
//
// Only while a demo plays, nothing is recorded and every bike is replayed.
// With "--accurate-skip" a seek forward runs the race ticks up to the new
// tick (without roost); otherwise the stream jumps to the frames two ticks
// before it and two frames are applied, and a jump back takes back every gate
// a bike passed after the new tick (with its finished flag). A compressed
// demo cannot jump: the seek then does nothing.
void demo_seek(double seconds);
