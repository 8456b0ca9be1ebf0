#pragma once
// Loading and freeing the one track, and the loading screen.
#include <cstdint>

// Calls upward into the editor: installed by the editor, doing nothing before.
struct TrackEditorHooks {
    void (*start)();  // after a track load, with "--editor"
    void (*stop)();   // at track free, with "--editor"
};
extern TrackEditorHooks g_track_editor_hooks;
extern int g_track_editor_enabled;  // "--editor"

// Drawing of the loading screen's frames; the window layer installs begin and
// end of a frame. Without them no frame is drawn.
struct TrackScreenHooks {
    int (*begin_frame)();  // 1 when a frame could be begun
    void (*end_frame)();
    uint32_t title_texture;
};
extern TrackScreenHooks g_track_screen_hooks;

// Loads the track named by the race state's folder name. 1, or 0 when its
// terrain cannot be loaded (the race state then names no track).
int track_load();
// Frees everything of the loaded track; harmless when none is loaded.
void track_free();
// The texture method that the render-texture setting asks for (1..3).
extern int g_track_texture_method;

// The build label in the loading screen's bottom right corner.
extern const char kTrackBuildLabel[];
// Draws one frame's content of the loading screen: the text (none when empty)
// in white on the first line of a 25-line screen, a progress bar (progress
// 0..1, below 0 for none) and the build label.
void track_loading_screen(const char* text, float progress);
void track_loading_quad(uint32_t texture, float x0, float y0, float x1, float y1);
// The display name of a discovered track folder (installed by track
// discovery); without it, or when it answers nullptr, the folder name.
extern const char* (*g_track_display_name)(const char* folder);
