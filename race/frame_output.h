#pragma once
// What a frame sends out besides the picture: PPM video frames on standard
// output, screenshots, the captions drawn over the view.
#include <cstdint>
#include <cstdio>
#include <vector>

struct VornWindow;
struct MainLoop;

// The pixels of the frame being drawn as 8-bit RGB, bottom row first as GL
// gives them; zeros where no GL context exists; empty when there is no memory.
std::vector<uint8_t> frame_read_rgb(VornWindow* w, int width, int height);
// "P6\n%d %d\n255\n" and the rows, top row first.
void frame_write_ppm(VornWindow* w, int width, int height, FILE* out);
// A caption line in white with a drop shadow, centred across the window, `line`
// lines below the top of a 30-line text area.
void frame_draw_caption(const char* text, int line);
void frame_gl_finish(VornWindow* w);
// "@screenshot%03d.png" of the frame being drawn, numbered after the highest
// screenshot in the data, and the message saying so.
void frame_screenshot(MainLoop* L, int width, int height);
