#pragma once
// Moves demo playback by a number of seconds (negative: back).
void demo_seek(double seconds);
