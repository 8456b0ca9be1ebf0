#pragma once
// The pictures start-up loads besides the fonts: the rev counter's dial, the
// gear column and the pit board of the riding views, and the title shown
// while a track loads; and the waving checkered flag, an animation (".seq").
#include "tools/canvas.h"
#include "tools/data_set.h"

Canvas paint_tach();       // 128 x 128 RGBA dial, 0 to 16 (thousand rpm) over three quarters of a turn
Canvas paint_shifter();    // 128 x 128 RGBA atlas of the gear digits 1 to 9, three by three
Canvas paint_pitboard();   // 128 x 128 RGBA: the board the text goes on, rows 24..112
Canvas paint_title();      // 512 x 256 RGB: the name over a rider in the air above a dirt jump

// The flag's frames: 64 x 64 RGBA, frame of kFlagFrames (one wave).
constexpr int kFlagFrames = 8;
Canvas paint_flag_frame(int frame);
// "checkered_flag.seq": frames 0..5 inline, 6 and 7 from PNG files, 8 ticks each, looping.
std::string flag_animation_text(DataSet* set);

void screen_images_write(DataSet* set);
