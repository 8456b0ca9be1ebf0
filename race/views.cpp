#include "race/views.h"

#include "race/app_hooks.h"

int view_choose(int mode, const ViewFacts& f) {
    if (f.track_loaded && mode == kViewTitle) mode = kViewRider;
    if (f.viewed_local_human && mode != kViewEditor && mode != kViewRider && mode != kViewChase) mode = kViewRider;
    if (!f.viewed_has_bike) mode = kViewFree;
    if (!f.track_loaded) mode = kViewTitle;
    return mode;
}

int view_tab_next(int mode, bool editor_enabled) {
    switch (mode) {
    case kViewRider: return editor_enabled ? kViewEditor : kViewChase;
    case kViewEditor: return kViewChase;
    case kViewChase: return kViewFree;
    case kViewFree: return kViewRider;
    default: return mode;
    }
}

// Nothing of the scene is drawn yet: the riding views draw only the HUD over
// the cleared frame.
void view_draw(int mode, bool hud_shown) {
    switch (mode) {
    case kViewRider:
    case kViewChase:
        if (hud_shown) g_app_hooks.hud_draw_race();
        break;
    case kViewEditor: g_app_hooks.edit_draw(); break;
    default: break;
    }
}

void view_camera_control(int mode, const float* controls) {
    (void)mode;
    (void)controls;
}

void view_leave_editor() {}

// The free camera is not flown yet: it has no position to move.
void view_free_camera_to(float x, float y, float z) {
    (void)x;
    (void)y;
    (void)z;
}
