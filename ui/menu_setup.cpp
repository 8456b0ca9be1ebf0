// The setup screens: the bike and its handling, the controls, graphics and sound.
#include "ui/menu_setup.h"

#include "bike/bike_settings.h"
#include "bike/bike_table.h"
#include "engine/font.h"
#include "engine/gl_setup.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/settings.h"
#include "platform/vorn_window.h"
#include "race/app_main.h"
#include "race/controls.h"
#include "race/net_client.h"
#include "ui/cfg_display.h"
#include "ui/cfg_setup.h"
#include "ui/menu.h"
#include "ui/menu_bindings.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

// Called through push_setup with the live bike after a slider key; it must not be null, as no
// caller tests it.
void (*g_menu_setup_push)(Bike*) = cfg_apply_bike_setup;

namespace {

// Height of one row with its borders. bike_draw uses it to climb back over rows already drawn, so
// it has to agree with the step menu_next_row takes.
constexpr float kRowStep = 1.0f + 3 * kWidgetBorder;
constexpr float kWide = 30.0f;   // full-width rows, units
// Two columns of 14.5 and a gap of 1 fill the 30 units of kWide.
constexpr float kHalf = 14.5f;   // the half-width columns
constexpr float kSplit = 0.5f;
// Turns a slider's degrees into the radians the bike takes: 90 becomes about 1.571.
constexpr float kDegrees = float(std::numbers::pi / 180.0);

Settings& S = g_settings;

// Wraps a bare rectangle in a temporary button, so that option and binding rows answer to the same
// activation keys and clicks as real buttons.
bool row_activated(const WidgetRect& r, uint32_t code) {
    MenuButton b = {nullptr, r};
    return widget_button_activated(&b, code) != 0;
}

// The screen's frame: the backdrop, an area units high, the title; the pen at
// the first row, at the left of a kWide-wide column.
MenuPen begin(const char* title, float units) {
    // The area is four thirds as wide as it is high. At 36 units it is 48 across, and the two
    // sideways moves together put the pen at (48 - 30) / 2 = 9, so the wide column is centred like
    // the title. The caller has to finish with widget_end.
    menu_draw_background();
    MenuPen pen;
    widget_begin_frame(units, 0, 0, &pen);
    const float across = units * 4.0f / 3.0f;
    widget_translate(&pen, (across - kWidgetRowWidth) / 2, -2);
    widget_draw_label_box(title, kUiDark.text, kUiDark.box, kWidgetRowWidth, 0.5f);
    widget_translate(&pen, (kWidgetRowWidth - kWide) / 2, -1.75f);
    return pen;
}

// A text at the pen, moved across by dx units (nothing without fonts).
void note(MenuPen* pen, float dx, float r, float g, float b, const char* text) {
    // The pen is moved back afterwards, so a note beside a row does not disturb the rows that
    // follow.
    widget_translate(pen, dx, 0);
    if (g_font_main.texture) font_draw_text_rgba(r, g, b, 1, text);
    widget_translate(pen, -dx, 0);
}

// Without a live bike the change stays in the settings alone.
void push_setup() {
    if (Bike* b = menu_live_bike()) g_menu_setup_push(b);
}

// --- Bike Setup ----------------------------------------------------------------

MenuButton g_back_main = {"Back to Main Menu", {}};
MenuButton g_to_suspension = {"Suspension and Gearing", {}};
MenuButton g_to_stability = {"Advanced Stability Setup", {}};
// Shared by the suspension and stability screens, whose hit lists both point at its rectangle.
// That works because one screen is drawn at a time.
MenuButton g_back_bike = {"Back to Bike Setup Menu", {}};

// Rows 0 to 2 are buttons, 3 the bike, 4 and 5 name and number, 6 to 9 graphics, 10 to 14 sliders
// and 15 to 23 options. bike_draw, bike_key and the hit list in menu_setup_install all rely on
// these numbers, so a new row means changing each of them.
constexpr int kBikeRows = 24;
const WidgetRect* g_bike_hits[kBikeRows + 1];
// Entry i is row 15 + i, and the switch in bike_key goes by that row, so reordering the list would
// send a setting to the wrong setter. The first five make the left column, the last four the
// right.
MenuOption* const kBikeOptions[] = {&S.arcade,     &S.front_brake, &S.rear_brake,       &S.stop_wheelies,
                                    &S.auto_shift, &S.auto_dab,    &S.sticky_dab,       &S.reverse_steering,
                                    &S.lean_indicator};
// Stability has to stay first: bike_key treats row 10 specially.
MenuSlider* const kBikeSliders[] = {&S.stability, &S.auto_clutch_rpms, &S.brake_torque, &S.rear_brake_torque,
                                    &S.max_dab_speed};
// Runs parallel to kGraphicsChoosers: the same index gives the option and the title of its
// chooser.
MenuOption* const kGraphicsChoices[] = {&S.rider_texture, &S.head_texture, &S.bike_texture, &S.wheel_texture};
const char* const kGraphicsChoosers[] = {"Choose Riding Gear", "Choose Helmet", "Choose Bike Graphics",
                                         "Choose Wheel Graphics"};

void bike_draw() {
    MenuPen pen = begin("Bike Setup", kWidgetMenuUnits);
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back_main, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_to_suspension, row == 1, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_to_stability, row == 2, pen, kWidgetRowWidth, 0.5f);
    // The rider's bike, name and number beside the buttons.
    widget_translate(&pen, kWidgetRowWidth + 0.5f, 2 * kRowStep);
    // The pen was on the third button, so two row steps up put this field level with the first.
    // The three fields then end level with the three buttons, and after the move back left the
    // next row is free across the whole width.
    widget_draw_option(&S.bike, row == 3, pen, kWide - kWidgetRowWidth - 0.5f, 0, 0.4f);
    menu_next_row(&pen);
    widget_draw_textfield(&S.name, row == 4, pen, kWide - kWidgetRowWidth - 0.5f, 0, 0.4f);
    menu_next_row(&pen);
    widget_draw_textfield(&S.number, row == 5, pen, kWide - kWidgetRowWidth - 0.5f, 0, 0.4f);
    widget_translate(&pen, -(kWidgetRowWidth + 0.5f), 0);
    menu_next_row(&pen);
    for (int i = 0; i < 4; i++) {
        widget_draw_option(kGraphicsChoices[i], row == 6 + i, pen, kWide, 0, kSplit);
        menu_next_row(&pen);
    }
    for (int i = 0; i < 5; i++) {
        widget_draw_slider(kBikeSliders[i], row == 10 + i, pen, kWide, 0, 0.55f);
        menu_next_row(&pen);
    }
    // Remembers the height at which the two columns begin.
    MenuPen top = pen;
    for (int i = 0; i < 5; i++) {
        widget_draw_option(kBikeOptions[i], row == 15 + i, pen, kHalf, 0, 0.68f);
        menu_next_row(&pen);
    }
    // Goes right by 30 - 14.5 = 15.5 units and back up by the height of the left column, so the
    // right one starts beside its first row.
    widget_translate(&pen, kWide - kHalf, top.y - pen.y);
    for (int i = 5; i < 9; i++) {
        widget_draw_option(kBikeOptions[i], row == 15 + i, pen, kHalf, 0, 0.68f);
        menu_next_row(&pen);
    }
    widget_end();
}

// A new model: its own graphics choices, and the rider's identity resent online.
void bike_changed(int before) {
    // Keys that leave the model as it was cost no rebuild and send nothing online.
    if (S.bike.index == before) return;
    cfg_bike_graphics_rebuild();
    g_net.rider_info_changed = 1;
}

void bike_key(uint32_t code) {
    menu_cursor_key(code, kBikeRows);
    const int row = g_menu.row;
    if (row == 0 && menu_activated(g_back_main, code)) menu_set_screen(kMenuMain);
    if (row == 1 && menu_activated(g_to_suspension, code)) menu_set_screen(kMenuSuspension);
    if (row == 2 && menu_activated(g_to_stability, code)) menu_set_screen(kMenuStabilitySetup);
    if (row == 3) {
        // Activating the row opens the chooser, which reports back through menu_bike_chosen; other
        // keys go to the option itself, and the index before and after shows whether the model
        // changed.
        if (row_activated(S.bike.rect, code)) {
            menu_chooser_open("Choose Bike", &S.bike, menu_bike_chosen);
        } else {
            const int before = S.bike.index;
            widget_option_key(&S.bike, code);
            bike_changed(before);
        }
    }
    if (row == 4 || row == 5) {
        widget_textfield_key(row == 4 ? &S.name : &S.number, code);
        // Set for each key that arrives on these rows, whether or not the text changed.
        g_net.rider_info_changed = 1;
    }
    if (row >= 6 && row <= 9) {
        // Unlike the bike row, a new graphics choice needs no rebuild of the lists, only the
        // identity sent again.
        MenuOption* o = kGraphicsChoices[row - 6];
        if (row_activated(o->rect, code))
            menu_chooser_open(kGraphicsChoosers[row - 6], o, menu_chooser_store);
        else
            widget_option_key(o, code);
        g_net.rider_info_changed = 1;
    }
    // Returns at once, so the star that opens the stability screen does not also reach the slider.
    if (row == 10 && code == '*') {
        menu_set_screen(kMenuStabilitySetup);
        return;
    }
    if (row >= 10 && row <= 14) {
        const double before = S.stability.value;
        widget_slider_key(kBikeSliders[row - 10], code);
        // The preset follows the whole part of the slider: going from 1.9 to 2.0 applies one,
        // going from 1.2 to 1.8 does not. It comes before push_setup, so that the live bike gets
        // the settings as the preset left them.
        if (row == 10 && std::trunc(S.stability.value) != std::trunc(before)) cfg_handling_preset_apply();
        push_setup();
    }
    if (row >= 15) {
        widget_option_key(kBikeOptions[row - 15], code);
        // Each option goes to the bike through its own setter instead of a push of the whole
        // setup. With no live bike the setting has already been stored above and nothing more is
        // needed.
        Bike* b = menu_live_bike();
        if (!b) return;
        switch (row) {
        // Arcade and stop wheelies pass through a cfg function for their value, while the other
        // options hand over their index directly.
        case 15: bike_set_arcade_physics(b, cfg_arcade_value()); break;
        case 16: bike_set_front_abs(b, S.front_brake.index); break;
        case 17: bike_set_rear_abs(b, S.rear_brake.index); break;
        case 18: bike_set_stop_wheelies(b, cfg_stop_wheelies_value()); break;
        case 19: bike_set_auto_shift(b, S.auto_shift.index); break;
        case 20: bike_set_dab_when_stopped(b, S.auto_dab.index); break;
        default: break;  // read where they are used
        }
    }
}

// --- Suspension and Gearing -------------------------------------------------------

constexpr int kSuspensionRows = 17;
const WidgetRect* g_suspension_hits[kSuspensionRows + 1];
// Row r shows entry r - 1, as row 0 is the back button. model_figure and the group gaps in
// suspension_draw go by row number too, so an entry put in the middle shifts them both.
MenuSlider* const kSuspension[] = {
    &S.fork_compression_adjustment, &S.fork_rebound_adjustment, &S.fork_spring_rate_adjustment,
    &S.fork_preload_adjustment, &S.fork_oil_level_adjustment, &S.shock_compression_adjustment,
    &S.shock_rebound_adjustment, &S.shock_spring_rate_adjustment, &S.shock_preload_adjustment,
    &S.front_sprocket_adjustment, &S.rear_sprocket_adjustment, &S.rider_yspring, &S.rider_ydamping,
    &S.rider_zspring, &S.rider_zdamping, &S.rider_mass_distribution};

// The chosen model's own figure beside a slider row (row 1..16), "" for none.
std::string model_figure(int row) {
    // The model is found by the text of the bike option; an unknown one gives no figures.
    const BikeInfo* m = bike_model_lookup(widget_option_text(&S.bike));
    if (!m) return "";
    char text[48] = "";
    // Sliders are in hundredths for the model functions, so 50 is passed as 0.5. The sprocket rows
    // do not use this.
    const float t = float(kSuspension[row - 1]->value) * 0.01f;
    switch (row) {
    case 3: std::snprintf(text, sizeof text, "%.3f kg/mm", double(bike_model_fork_spring_kgmm(m, t))); break;
    case 4: std::snprintf(text, sizeof text, "%.2f mm", double(bike_model_fork_preload_mm(m, t))); break;
    case 5: std::snprintf(text, sizeof text, "%.2f mm", double(bike_model_fork_oil_level_mm(m, t))); break;
    case 8: std::snprintf(text, sizeof text, "%.2f kg/mm", double(bike_model_shock_spring_kgmm(m, t))); break;
    case 9: std::snprintf(text, sizeof text, "%.2f mm", double(bike_model_shock_preload_mm(m, t))); break;
    // Here the slider counts teeth and is added as it is: a 13-tooth sprocket with -1 shows "12.00
    // teeth".
    case 10:
        std::snprintf(text, sizeof text, "%.2f teeth",
                      double(bike_model_front_sprocket(m) + float(S.front_sprocket_adjustment.value)));
        break;
    case 11:
        std::snprintf(text, sizeof text, "%.2f teeth",
                      double(bike_model_rear_sprocket(m) + float(S.rear_sprocket_adjustment.value)));
        break;
    default: break;
    }
    return text;
}

void suspension_draw() {
    MenuPen pen = begin("Suspension and Gearing", 34);
    // With 34 units of height the area is about 45.3 across. The shift puts the column's left edge
    // near 3.7 and its right edge near 33.7, which leaves some 11 units for the figures.
    widget_translate(&pen, -4, 0);  // room for the model's figures on the right
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back_bike, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    for (int r = 1; r < kSuspensionRows; r++) {
        widget_draw_slider(kSuspension[r - 1], row == r, pen, kWide, 0, 0.6f);
        const std::string figure = model_figure(r);
        if (!figure.empty()) note(&pen, kWide + 0.5f, 0.6f, 0.6f, 0.6f, figure.c_str());
        menu_next_row(&pen);
        // Half a row of space after the fork, shock, sprocket and the two rider spring groups.
        if (r == 5 || r == 9 || r == 11 || r == 13 || r == 15) widget_translate(&pen, 0, -kRowStep / 2);
    }
    widget_end();
}

void suspension_key(uint32_t code) {
    menu_cursor_key(code, kSuspensionRows);
    const int row = g_menu.row;
    if (row == 0) {
        if (menu_activated(g_back_bike, code)) menu_set_screen(kMenuBikeSetup);
        return;
    }
    // Row 0 has returned above, so row - 1 is a valid index from 0 to 15.
    widget_slider_key(kSuspension[row - 1], code);
    push_setup();
}

// --- Advanced Stability Setup -------------------------------------------------------

constexpr int kStabilityRows = 16;
const WidgetRect* g_stability_hits[kStabilityRows + 1];
// One entry a row from row 1: the slider, the bike setter it drives and the factor between their
// units. Only the two angles need a factor, since their sliders are in degrees. stability_draw,
// stability_key and the hit list all read this table, but kStabilityRows must stay one more than
// its length.
const struct {
    MenuSlider* slider;
    void (*set)(Bike*, float);
    float scale;
} kStability[] = {
    {&S.leveling, bike_set_leveling, 1},
    {&S.roll_damping, bike_set_roll_damping, 1},
    {&S.roll_limit_angle, bike_set_roll_limit_angle, kDegrees},
    {&S.roll_limit_factor, bike_set_roll_limit_factor, 1},
    {&S.steering_damping, bike_set_steering_damping, 1},
    {&S.steering_strength, bike_set_steering_strength, 1},
    {&S.max_steering_force, bike_set_max_steering_force, 1},
    {&S.direct_steering, bike_set_direct_steering, 1},
    {&S.slow_damping_speed, bike_set_slow_damping_speed, 1},
    {&S.slow_damping_factor, bike_set_slow_damping_factor, 1},
    {&S.land_damping_falloff, bike_set_landing_damping_falloff, 1},
    {&S.land_damping_factor, bike_set_landing_damping_factor, 1},
    {&S.full_lock_speed, bike_set_full_lock_speed, 1},
    {&S.restricted_lock_speed, bike_set_restricted_lock_speed, 1},
    {&S.restricted_lock, bike_set_restricted_lock_angle, kDegrees},
};

void stability_draw() {
    MenuPen pen = begin("Advanced Stability Setup", kWidgetMenuUnits);
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back_bike, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    for (int r = 1; r < kStabilityRows; r++) {
        widget_draw_slider(kStability[r - 1].slider, row == r, pen, kWide, 0, 0.55f);
        menu_next_row(&pen);
    }
    widget_end();
}

void stability_key(uint32_t code) {
    menu_cursor_key(code, kStabilityRows);
    const int row = g_menu.row;
    if (row == 0) {
        if (menu_activated(g_back_bike, code)) menu_set_screen(kMenuBikeSetup);
        return;
    }
    // Only the setter of this row is called, so the other values on the bike stay as they are.
    const auto& e = kStability[row - 1];
    widget_slider_key(e.slider, code);
    // The value as the push gives it: finite and in range.
    if (Bike* b = menu_live_bike()) {
        const MenuSlider& s = *e.slider;
        // The NaN test has to come first: comparisons with NaN are false, so std::clamp would hand
        // it back unchanged. Infinities end up at the nearer limit. The slider's stored value is
        // not touched, only what the bike receives.
        const double v = std::isnan(s.value) ? s.min : std::clamp(s.value, s.min, s.max);
        e.set(b, float(v) * e.scale);
    }
}

// --- Customize Controls --------------------------------------------------------------

constexpr int kControlsRows = 1 + kBindingCount;
const WidgetRect* g_controls_hits[kControlsRows + 1];

void controls_draw() {
    MenuPen pen = begin("Customize Controls", 36);
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back_main, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    for (int i = 0; i < kBindingCount; i++) {
        ControlBinding& b = g_bindings[i];
        const bool sel = row == 1 + i;
        // The row is made of two plain label boxes, so its rectangle is stored by hand.
        // controls_key tests clicks against it and g_controls_hits points at it.
        b.rect = widget_row_rect(pen, kWide);
        const UiColourPair& label = kUiLabel;
        const UiColourPair& value = sel ? kUiSelected : kUiNormal;
        // A quarter of the width, 7.5 units, is for the label and 22.5 for the bound input. Only
        // the input's box takes the selection colour.
        widget_draw_label_box(b.label ? b.label : "", label.text, label.box, kWide / 4, 0);
        widget_translate(&pen, kWide / 4, 0);
        // The flag tells the text function that this is the binding now being captured.
        const std::string text = menu_binding_text(b, g_bind_capture.binding == &b);
        widget_draw_label_box(text.c_str(), value.text, value.box, kWide * 3 / 4, 0);
        widget_translate(&pen, -kWide / 4, 0);
        menu_next_row(&pen);
    }
    widget_end();
}

void controls_key(uint32_t code) {
    menu_cursor_key(code, kControlsRows);
    const int row = g_menu.row;
    if (row == 0) {
        if (menu_activated(g_back_main, code)) menu_set_screen(kMenuMain);
        return;
    }
    // Space is a key a player may want to bind, so it starts no capture here;
    // Enter, keypad Enter and a click do.
    ControlBinding& b = g_bindings[row - 1];
    // kWidgetDragKey is left out as well, so that dragging over a row does not begin a capture.
    if (code != kWidgetDragKey && code != ' ' && row_activated(b.rect, code)) menu_bind_watch_axes(&b);
}

// --- Graphics/Sound Setup --------------------------------------------------------------

constexpr int kGraphicsRows = 16;
const WidgetRect* g_graphics_hits[kGraphicsRows + 1];
MenuButton g_to_advanced = {"Advanced Graphics Setup", {}};
// The order is the preset number: row 2 + i calls cfg_graphics_preset(i). The rows below are fixed
// from 6 on, so the screen depends on there being exactly four.
MenuButton g_presets[kGraphicsPresets] = {{"Use Compatibility Settings", {}},
                                          {"Use High FPS Settings", {}},
                                          {"Use Normal Settings", {}},
                                          {"Use High Detail Settings", {}}};
MenuButton g_switch_mode = {"Switch To Selected Mode Now", {}};

void graphics_draw() {
    MenuPen pen = begin("Graphics/Sound Setup", 36);
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back_main, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_to_advanced, row == 1, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    // This line takes up space but has no row number, so the cursor passes over it and everything
    // below stands one line lower than its row number suggests.
    const std::string label = cfg_graphics_preset_label();
    widget_draw_label_box(label.c_str(), kUiDark.text, kUiDark.box, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    for (int i = 0; i < kGraphicsPresets; i++) {
        widget_draw_button_hl(&g_presets[i], row == 2 + i, pen, kWidgetRowWidth, 0.5f);
        menu_next_row(&pen);
    }
    widget_draw_option(&S.video_mode, row == 6, pen, kWide, 0, kSplit);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_switch_mode, row == 7, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_option(&S.hide_rider, row == 8, pen, kWide, 0, kSplit);
    menu_next_row(&pen);
    widget_draw_option(&S.rigid_camera, row == 9, pen, kWide, 0, kSplit);
    menu_next_row(&pen);
    // Row 10 + i. graphics_key holds the same list in the same order, and the two must be changed
    // together, or a key would move a different slider from the one highlighted.
    MenuSlider* const sliders[] = {&S.fov, &S.first_person_height, &S.first_person_angle, &S.third_person_height,
                                   &S.third_person_distance, &S.volume};
    for (int i = 0; i < 6; i++) {
        widget_draw_slider(sliders[i], row == 10 + i, pen, kWide, 0, kSplit);
        menu_next_row(&pen);
    }
    note(&pen, 0, 1, 0.25f, 0.25f, "Some settings will not take effect until next restart");
    widget_translate(&pen, 0, -1.25f);
    // Nothing else would be visible here without fonts, so the matrix work is skipped too.
    if (g_font_main.texture) {
        // At three quarters size, one line of that size each.
        constexpr float kDriverScale = 0.75f;
        // The driver strings can be null, and the loop then draws an empty line to keep the
        // spacing.
        const char* lines[] = {"Driver info:", g_gl_caps.vendor, g_gl_caps.renderer, g_gl_caps.version};
        // Restored after the loop, so the scale does not leak into later drawing. Inside it a move
        // of one unit is three quarters of a normal one.
        glPushMatrix();
        glScalef(kDriverScale, kDriverScale, 1);
        for (const char* l : lines) {
            note(&pen, 0, 0.85f, 0.85f, 0.85f, l ? l : "");
            widget_translate(&pen, 0, -1.0f);
        }
        glPopMatrix();
    }
    widget_end();
}

void graphics_key(uint32_t code) {
    menu_cursor_key(code, kGraphicsRows);
    const int row = g_menu.row;
    if (row == 0 && menu_activated(g_back_main, code)) menu_set_screen(kMenuMain);
    if (row == 1 && menu_activated(g_to_advanced, code)) menu_set_screen(kMenuAdvancedGraphics);
    if (row >= 2 && row <= 5 && menu_activated(g_presets[row - 2], code)) cfg_graphics_preset(row - 2);
    if (row == 6) widget_option_key(&S.video_mode, code);
    // Row 6 only picks a mode; the window changes when this button is pressed. The drag code is
    // refused so that dragging does not set off a switch.
    if (row == 7 && code != kWidgetDragKey && menu_activated(g_switch_mode, code)) menu_video_mode_switch(g_app_window);
    if (row == 8) widget_option_key(&S.hide_rider, code);
    if (row == 9) widget_option_key(&S.rigid_camera, code);
    MenuSlider* const sliders[] = {&S.fov, &S.first_person_height, &S.first_person_angle, &S.third_person_height,
                                   &S.third_person_distance, &S.volume};
    // Rows 10 to 15 map to entries 0 to 5.
    if (row >= 10) widget_slider_key(sliders[row - 10], code);
}

// --- Advanced Graphics Setup ---------------------------------------------------------------

constexpr int kAdvancedRows = 13;
const WidgetRect* g_advanced_hits[kAdvancedRows + 1];
MenuButton g_back_graphics = {"Back to Graphics/Sound Menu", {}};

void advanced_draw() {
    MenuPen pen = begin("Advanced Graphics Setup", kWidgetMenuUnits);
    widget_translate(&pen, -3, 0);  // room for the driver's notes on the right
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back_graphics, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_slider(&S.ground_detail, row == 1, pen, kWide, 0, 0.6f);
    menu_next_row(&pen);
    widget_draw_slider(&S.ground_texture_detail, row == 2, pen, kWide, 0, 0.6f);
    menu_next_row(&pen);
    MenuOption* const options[] = {&S.ground_texture_dim, &S.ground_mipmaps, &S.texture_compress, &S.render_texture,
                                   &S.use_shader};
    for (int i = 0; i < 5; i++) {
        widget_draw_option(options[i], row == 3 + i, pen, kWide, 0, 0.6f);
        if (i == 3) {
            // The choice is recognised by its displayed text, so rewording that option would
            // silently drop the check. Just this choice depends on framebuffer objects; with
            // another one selected the note reads "Available".
            const bool fbo_missing = std::string(widget_option_text(&S.render_texture)) == "Hardware/Direct" &&
                                     !g_gl_caps.framebuffer_object;
            note(&pen, kWide + 0.5f, 0.75f, 0.75f, 0.75f, fbo_missing ? "Not Available" : "Available");
        }
        if (i == 4)
            note(&pen, kWide + 0.5f, 0.75f, 0.75f, 0.75f, g_gl_caps.shader_objects ? "Available" : "Not Available");
        menu_next_row(&pen);
    }
    widget_draw_slider(&S.model_detail, row == 8, pen, kWide, 0, 0.6f);
    menu_next_row(&pen);
    widget_draw_slider(&S.model_texture_detail, row == 9, pen, kWide, 0, 0.6f);
    menu_next_row(&pen);
    widget_draw_slider(&S.roost_density, row == 10, pen, kWide, 0, 0.6f);
    menu_next_row(&pen);
    widget_draw_option(&S.lens_flare, row == 11, pen, kWide, 0, 0.6f);
    menu_next_row(&pen);
    widget_draw_option(&S.reflections, row == 12, pen, kWide, 0, 0.6f);
    widget_end();
}

void advanced_key(uint32_t code) {
    menu_cursor_key(code, kAdvancedRows);
    const int row = g_menu.row;
    if (row == 0 && menu_activated(g_back_graphics, code)) menu_set_screen(kMenuGraphicsSetup);
    // Both tables are indexed by row, with null where the row belongs to the other kind: rows 3 to
    // 7, 11 and 12 are options, the rest from 1 on are sliders. This table ends at row 10, hence
    // the upper bound in the test below; the options table runs to row 12.
    MenuSlider* const sliders[] = {nullptr, &S.ground_detail, &S.ground_texture_detail, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &S.model_detail, &S.model_texture_detail, &S.roost_density};
    MenuOption* const options[] = {nullptr, nullptr, nullptr, &S.ground_texture_dim, &S.ground_mipmaps,
                                   &S.texture_compress, &S.render_texture, &S.use_shader, nullptr, nullptr,
                                   nullptr, &S.lens_flare, &S.reflections};
    if (row >= 1 && row <= 10 && sliders[row]) widget_slider_key(sliders[row], code);
    if (row >= 1 && options[row]) widget_option_key(options[row], code);
    // The two settings the running game follows at once.
    if (row == 10) g_render.roost_frequency = int(S.roost_density.value);
    if (row == 12) g_render.reflections = S.reflections.index;
}

}  // namespace

// Gives the bike only for a viewed slot in range whose control kind is 0, so the setup screens do
// not alter a bike controlled in another way. The stored pointer is returned as it is, and callers
// test for null.
Bike* menu_live_bike() {
    if (g_viewed_slot < 0 || g_viewed_slot >= kRiderSlots) return nullptr;
    if (g_race.control_kind[g_viewed_slot] != 0) return nullptr;
    return g_race.bikes[g_viewed_slot];
}

void menu_bike_chosen(int index) {
    // With five models the indexes 0 to 4 are accepted. Choosing the current model again does
    // nothing, which saves the rebuild and the message, as in bike_changed.
    if (index == S.bike.index || index < 0 || index >= S.bike.count) return;
    S.bike.index = index;
    cfg_bike_graphics_rebuild();
    g_net.rider_info_changed = 1;
}

void menu_video_mode_switch(VornWindow* w) {
    const int i = S.video_mode.index;
    const VideoMode m = cfg_video_mode(i);
    // Told by the option's text, not its index. A windowed mode takes its size from the xres and
    // yres settings, a full-screen one from the mode itself.
    const bool windowed = std::string(widget_option_text(&S.video_mode)) == "Windowed";
    if (w) {
        if (windowed)
            vorn_window_set_mode(w, S.xres, S.yres, 0);
        else
            vorn_window_set_mode(w, m.width, m.height, VORN_WINDOW_FULLSCREEN);
    }
    // Recorded even when there is no window to change.
    g_video_mode_in_use = i;
}

void menu_setup_install() {
    // Entries must be in the order of the row numbers used in bike_draw and bike_key, since the
    // position in the list is the row a rectangle stands for. The pointers lead into the settings
    // and the static buttons, so later draws update the rectangles without the list being filled
    // again.
    menu_set_hits(g_bike_hits, {&g_back_main.rect, &g_to_suspension.rect, &g_to_stability.rect, &S.bike.rect,
                            &S.name.rect, &S.number.rect, &S.rider_texture.rect, &S.head_texture.rect,
                            &S.bike_texture.rect, &S.wheel_texture.rect, &S.stability.rect,
                            &S.auto_clutch_rpms.rect, &S.brake_torque.rect, &S.rear_brake_torque.rect,
                            &S.max_dab_speed.rect, &S.arcade.rect, &S.front_brake.rect, &S.rear_brake.rect,
                            &S.stop_wheelies.rect, &S.auto_shift.rect, &S.auto_dab.rect, &S.sticky_dab.rect,
                            &S.reverse_steering.rect, &S.lean_indicator.rect});
    menu_screen_set(kMenuBikeSetup, {"Bike Setup", bike_draw, bike_key, g_bike_hits});
    // These lists are built from the tables that drawing and keys use, so the order cannot drift.
    // The extra last element is the null that ends the list.
    g_suspension_hits[0] = &g_back_bike.rect;
    for (int r = 1; r < kSuspensionRows; r++) g_suspension_hits[r] = &kSuspension[r - 1]->rect;
    g_suspension_hits[kSuspensionRows] = nullptr;
    menu_screen_set(kMenuSuspension, {"Suspension and Gearing", suspension_draw, suspension_key, g_suspension_hits});
    g_stability_hits[0] = &g_back_bike.rect;
    for (int r = 1; r < kStabilityRows; r++) g_stability_hits[r] = &kStability[r - 1].slider->rect;
    g_stability_hits[kStabilityRows] = nullptr;
    menu_screen_set(kMenuStabilitySetup,
                    {"Advanced Stability Setup", stability_draw, stability_key, g_stability_hits});
    g_controls_hits[0] = &g_back_main.rect;
    // Points into g_bindings, whose rectangles controls_draw fills, so the bindings must stay
    // where they are in memory.
    for (int i = 0; i < kBindingCount; i++) g_controls_hits[1 + i] = &g_bindings[i].rect;
    g_controls_hits[kControlsRows] = nullptr;
    menu_screen_set(kMenuControls, {"Customize Controls", controls_draw, controls_key, g_controls_hits});
    // The preset label has no entry, as it is not a row. The switch button sits between the video
    // mode and the rider option, at row 7.
    menu_set_hits(g_graphics_hits, {&g_back_main.rect, &g_to_advanced.rect, &g_presets[0].rect, &g_presets[1].rect,
                                &g_presets[2].rect, &g_presets[3].rect, &S.video_mode.rect, &g_switch_mode.rect,
                                &S.hide_rider.rect, &S.rigid_camera.rect, &S.fov.rect, &S.first_person_height.rect,
                                &S.first_person_angle.rect, &S.third_person_height.rect,
                                &S.third_person_distance.rect, &S.volume.rect});
    menu_screen_set(kMenuGraphicsSetup, {"Graphics/Sound Setup", graphics_draw, graphics_key, g_graphics_hits});
    // Follows the two tables in advanced_key: sliders at 1, 2 and 8 to 10, options at 3 to 7, 11
    // and 12.
    menu_set_hits(g_advanced_hits, {&g_back_graphics.rect, &S.ground_detail.rect, &S.ground_texture_detail.rect,
                                &S.ground_texture_dim.rect, &S.ground_mipmaps.rect, &S.texture_compress.rect,
                                &S.render_texture.rect, &S.use_shader.rect, &S.model_detail.rect,
                                &S.model_texture_detail.rect, &S.roost_density.rect, &S.lens_flare.rect,
                                &S.reflections.rect});
    menu_screen_set(kMenuAdvancedGraphics,
                    {"Advanced Graphics Setup", advanced_draw, advanced_key, g_advanced_hits});
}
