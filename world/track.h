#pragma once
// Loading and freeing the one track, and the loading screen.
#include "engine/hook.h"

#include <cstdint>

// Calls upward, set at start-up by the layers above (the editor; race control,
// which owns the window and the track list); each does nothing until set.
struct TrackHooks {
    Hook<void()> editor_start;  // after a track load, with "--editor"
    Hook<void()> editor_stop;   // at track free, with "--editor"
    // The loading screen's frames; without them no frame is drawn.
    Hook<int()> begin_frame;    // 1 when a frame could be begun
    Hook<void()> end_frame;
    // The display name of a discovered track folder; NULL (or unset): the folder name.
    Hook<const char*(const char*)> display_name;
};
extern TrackHooks g_track_hooks;
extern int g_track_editor_enabled;   // "--editor"
extern uint32_t g_track_title_texture;  // the loading screen's title image; 0 = none

// Loads the track named by the race state's folder name. 1, or 0 when its
// terrain cannot be loaded (the race state then names no track).
int track_load();
// Frees everything of the loaded track; harmless when none is loaded.
void track_free();
// The texture method that the render-texture setting asks for (1..3).
extern int g_track_texture_method;
constexpr int kTrackDefaultTextureMethod = 1;

// The build label in the loading screen's bottom right corner.
extern const char kTrackBuildLabel[];
// Draws one frame's content of the loading screen: the text (none when empty)
// in white on the first line of a 25-line screen, a progress bar (progress
// 0..1, below 0 for none) and the build label.
void track_loading_screen(const char* text, float progress);
// Shows one whole frame of the loading screen when the window can begin one
// (the frame hooks): the projection for the frame's size, the screen, the frame shown.
void track_loading_frame(const char* text, float progress);
void track_loading_quad(uint32_t texture, float x0, float y0, float x1, float y1);
