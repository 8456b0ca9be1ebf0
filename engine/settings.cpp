/*
 * Maintains a fixed table of settings whose rows tie a key, a kind and a default text to the
 * record holding the value. The table is built on first use; after that only the records in
 * g_settings and g_bindings change. setting_find turns a key into a row through a sorted index,
 * and the other functions take that row to read or write the value as text or number. Defaults are
 * stored as text, so a reset uses the same parsing as other text input. One reset runs during
 * static initialisation, before main.
 */
#include "engine/settings.h"

#include "engine/scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// The rows of the table hold pointers into this object, so its members are the live values and not
// copies of them.
Settings g_settings;

namespace {

// An option record stores the position of its choice in such a list, and text input selects by
// name. Reordering a list changes what a stored index means, and renaming an item affects any
// default that spells it.
constexpr const char* kNoYes[] = {"No", "Yes"};
constexpr const char* kSkills[] = {"Novice", "Amateur", "Expert"};
constexpr const char* kSlotKinds[] = {"Empty", "Human", "Robot", "Robot (2 stroke)", "Robot (4 stroke)"};
constexpr const char* kTextureDims[] = {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024"};
constexpr const char* kCompression[] = {"No", "Yes", "Always"};
constexpr const char* kRenderMethods[] = {"Software", "Hardware/Copy", "Hardware/Direct", "Shaders/Copy",
                                          "Shaders/Direct"};
constexpr const char* kBrakes[] = {"Normal", "Antilock"};
constexpr const char* kStopWheelies[] = {"No", "Yes", "Front Only"};
constexpr const char* kPlaybackModes[] = {"Playback Only", "Race Against"};
// Items used until start-up builds the real lists.
constexpr const char* kFixedVideoModes[] = {"Default Fullscreen", "Windowed"};
constexpr const char* kDefaultBike[] = {"450sxf(2013)"};
constexpr const char* kDefaultTexture[] = {"default"};

// The default game server (any host the player names replaces it) and rider.
constexpr const char* kDefaultServer = "localhost";
constexpr const char* kDefaultRiderName = "Rider";

// Upper bound for xres and yres; larger values are clamped to it when they are set.
constexpr int kMaxWindowSide = 16384;

// Taking the list as an array reference lets the compiler supply its length, so the stored count
// always fits the items. The three zeros are the min, max and step, which an option does not use.
template <size_t N>
Setting option(const char* key, MenuOption* o, const char* label, const char* fallback, const char* const (&items)[N],
               uint16_t flags = 0) {
    return {key, kSettingOption, flags, o, label, fallback, 0, 0, 0, items, int32_t(N)};
}

// The bounds and the step are kept in the row as well as in the record, because reset_row rebuilds
// the record from them.
Setting slider(const char* key, MenuSlider* s, const char* label, const char* fallback, double min, double max,
               double step = 1, uint16_t flags = 0) {
    return {key, kSettingSlider, flags, s, label, fallback, min, max, step, nullptr, 0};
}

// Integers carry no label, and their record is a bare int32_t. The bounds in the row are therefore
// the only ones there are, and both setters clamp against them.
Setting integer(const char* key, int32_t* v, const char* fallback, double min, double max) {
    return {key, kSettingInteger, 0, v, nullptr, fallback, min, max, 1, nullptr, 0};
}

// The last field holds the text capacity here, while for an option the same field is the number of
// items.
Setting text(const char* key, MenuTextField* t, const char* label, const char* fallback, int32_t capacity,
             uint16_t flags = 0) {
    return {key, kSettingText, flags, t, label, fallback, 0, 0, 0, nullptr, capacity};
}

// The setup keys, in the order of a bike setup file.
void add_setup_rows(std::vector<Setting>* rows) {
    Settings& S = g_settings;
    // Short names for the flag sets used below: u marks a plain setup key, h adds the handling
    // flag, and built adds the flag that lets a list made later survive a reset.
    const uint16_t u = kSettingSetupKey, h = kSettingSetupKey | kSettingHandling,
                   built = kSettingSetupKey | kSettingBuiltItems;
    *rows = {
        option("bike", &S.bike, "Bike", "450sxf(2013)", kDefaultBike, built),
        text("name", &S.name, "Name", kDefaultRiderName, kRiderNameChars, u),
        text("number", &S.number, "Number", "999", kRiderNumberChars, u),
        option("rider_texture", &S.rider_texture, "Riding Gear", "default", kDefaultTexture, built),
        option("head_texture", &S.head_texture, "Helmet", "default", kDefaultTexture, built),
        option("bike_texture", &S.bike_texture, "Bike Graphics", "default", kDefaultTexture, built),
        option("wheel_texture", &S.wheel_texture, "Wheel Graphics", "default", kDefaultTexture, built),
        slider("stability", &S.stability, "Stability", "100", 0, 100, 1, u),
        slider("leveling", &S.leveling, "Leveling", "20", 0, 100, 1, h),
        slider("roll_damping", &S.roll_damping, "Roll Damping", "80", 0, 100, 1, h),
        slider("roll_limit_angle", &S.roll_limit_angle, "Roll Limit Angle", "35", 0, 180, 1, h),
        slider("roll_limit_factor", &S.roll_limit_factor, "Roll Limit Factor", "32", 0, 64, 1, h),
        slider("steering_damping", &S.steering_damping, "Steering Damping", "45", 0, 100, 1, h),
        slider("steering_strength", &S.steering_strength, "Steering Strength", "75", 0, 100, 1, h),
        slider("max_steering_force", &S.max_steering_force, "Max Steering Force", "400", 0, 1000, 5, h),
        slider("direct_steering", &S.direct_steering, "Direct Steering", "0", 0, 1, 0.125, h),
        slider("slow_damping_speed", &S.slow_damping_speed, "Slow Damping Speed", "40", 0, 100, 1, h),
        slider("slow_damping_factor", &S.slow_damping_factor, "Slow Damping Factor", "2", 1, 10, 0.25, h),
        slider("land_damping_falloff", &S.land_damping_falloff, "Landing Damping Falloff", "0.25", 0, 0.5, 0.0625, h),
        slider("land_damping_factor", &S.land_damping_factor, "Landing Damping Factor", "2", 1, 3, 0.25, h),
        slider("full_lock_speed", &S.full_lock_speed, "Full Lock Speed", "10", 1, 100, 1, h),
        slider("restricted_lock_speed", &S.restricted_lock_speed, "Restricted Lock Speed", "50", 1, 100, 1, h),
        slider("restricted_lock", &S.restricted_lock, "Restricted Lock Angle", "5", 0, 45, 0.125, h),
        option("arcade", &S.arcade, "Arcade Physics", "Yes", kNoYes, u),
        option("front_brake", &S.front_brake, "Front Brake", "Antilock", kBrakes, u),
        option("rear_brake", &S.rear_brake, "Rear Brake", "Normal", kBrakes, u),
        option("stop_wheelies", &S.stop_wheelies, "Stop Wheelies", "No", kStopWheelies, u),
        option("auto_shift", &S.auto_shift, "Automatic Shifting", "Yes", kNoYes, u),
        option("auto_dab", &S.auto_dab, "Dab When Stopped", "Yes", kNoYes, u),
        option("sticky_dab", &S.sticky_dab, "Sticky Sit/Dab", "No", kNoYes, u),
        option("reverse_steering", &S.reverse_steering, "Reversed Steering", "Yes", kNoYes, u),
        option("lean_indicator", &S.lean_indicator, "Lean Indicator", "Yes", kNoYes, u),
        slider("auto_clutch_rpms", &S.auto_clutch_rpms, "Auto Clutch RPMs", "5000", 0, 5000, 100, u),
        slider("brake_torque", &S.brake_torque, "Braking Torque (Front)", "250", 0, 500, 10, u),
        slider("rear_brake_torque", &S.rear_brake_torque, "Braking Torque (Rear)", "250", 0, 500, 10, u),
        slider("max_dab_speed", &S.max_dab_speed, "Max Dab Speed (MPH)", "20", 5, 20, 1, u),
        slider("front_sprocket_adjustment", &S.front_sprocket_adjustment, "Countershaft Sprocket", "0", -2, 2, 1, u),
        slider("rear_sprocket_adjustment", &S.rear_sprocket_adjustment, "Rear Sprocket", "0", -2, 2, 1, u),
        slider("fork_compression_adjustment", &S.fork_compression_adjustment, "Fork Compression Damping", "50", 0,
               100, 1, u),
        slider("fork_rebound_adjustment", &S.fork_rebound_adjustment, "Fork Rebound Damping", "50", 0, 100, 1, u),
        slider("fork_spring_rate_adjustment", &S.fork_spring_rate_adjustment, "Fork Spring Rate", "50", 0, 100, 1,
               u),
        slider("fork_preload_adjustment", &S.fork_preload_adjustment, "Fork Preload", "50", 0, 100, 1, u),
        slider("fork_oil_level_adjustment", &S.fork_oil_level_adjustment, "Fork Oil Level", "50", 0, 100, 1, u),
        slider("shock_compression_adjustment", &S.shock_compression_adjustment, "Shock Compression Damping", "50", 0,
               100, 1, u),
        slider("shock_rebound_adjustment", &S.shock_rebound_adjustment, "Shock Rebound Damping", "50", 0, 100, 1, u),
        slider("shock_spring_rate_adjustment", &S.shock_spring_rate_adjustment, "Shock Spring Rate", "50", 0, 100, 1,
               u),
        slider("shock_preload_adjustment", &S.shock_preload_adjustment, "Shock Preload", "50", 0, 100, 1, u),
        slider("rider_yspring", &S.rider_yspring, "Rider Vertical Spring", "50", 0, 100, 1, u),
        slider("rider_ydamping", &S.rider_ydamping, "Rider Vertical Damping", "50", 0, 100, 1, u),
        slider("rider_zspring", &S.rider_zspring, "Rider Forward Spring", "50", 0, 100, 1, u),
        slider("rider_zdamping", &S.rider_zdamping, "Rider Forward Damping", "50", 0, 100, 1, u),
        slider("rider_mass_distribution", &S.rider_mass_distribution, "Rider Mass Distribution", "0.33", 0.33, 0.5,
               0.01, u),
    };
}

// The rows point at the key and label buffers in this same object, and by_key points into rows. A
// Table must therefore stay where it was built, and rows must not grow once by_key is filled.
struct Table {
    std::vector<Setting> rows;
    std::vector<const Setting*> by_key;  // the rows sorted by key, for look-ups
    // Sized for the generated names: "slot00" takes 7 bytes with its NUL, "Gate 20" takes 8, and
    // "server_name_hist00" takes 19.
    char slot_keys[kGateSlots][8];
    char slot_labels[kGateSlots][10];
    char history_keys[kServerHistoryEntries][24];
};

// Fills rows in the order settings_table shows them. Only addresses of records are stored here;
// their values are set later by the reset.
void build(Table* t) {
    Settings& S = g_settings;
    const uint16_t g = kSettingGraphics;
    std::vector<Setting>& r = t->rows;
    // The track row has no menu record, just a character array. Its count is one less than the
    // array so that copy_cut can add the NUL.
    r = {
        integer("xres", &S.xres, "640", 0, kMaxWindowSide),
        integer("yres", &S.yres, "480", 0, kMaxWindowSide),
        integer("draw_fps", &S.draw_fps, "0", 0, 1),
        integer("draw_time", &S.draw_time, "0", 0, 1),
        integer("draw_ping", &S.draw_ping, "1", 0, 1),
        integer("spy", &S.spy, "0", 0, 1),
        {"track", kSettingTrack, 0, S.track_name, nullptr, "rabbithill", 0, 0, 0, nullptr, kTrackNameBytes - 1},
        option("record", &S.record, "Record Demo", "No", kNoYes),
        option("skill", &S.skill, "Robot Skill", "Novice", kSkills),
        slider("minutes", &S.minutes, "Minutes", "0", 0, 60),
        slider("laps", &S.laps, "Laps", "5", 0, 50),
    };
    for (int i = 0; i < kGateSlots; i++) {
        // Keys count from 0 and labels from 1, so "slot05" is shown as "Gate 6". The row stores
        // the pointer to the buffer, which is why each slot needs a buffer of its own in the
        // table.
        std::snprintf(t->slot_keys[i], sizeof t->slot_keys[i], "slot%02d", i);
        std::snprintf(t->slot_labels[i], sizeof t->slot_labels[i], "Gate %d", i + 1);
        // Slot 19 is tested first because it also lies inside the robot range. The result is a
        // human at Gate 20, robots at Gates 18, 19, 21, 22 and 23, and the others empty.
        const char* fallback = i == 19 ? "Human" : (i >= 17 && i <= 22) ? "Robot" : "Empty";
        r.push_back(option(t->slot_keys[i], &S.slots[i], t->slot_labels[i], fallback, kSlotKinds));
    }
    r.push_back(slider("ghost_fade_distance", &S.ghost_fade_distance, "Ghost Fade Distance", "10", 0, 40));
    r.push_back(option("time_trial_abort", &S.time_trial_abort, "Backing Up Aborts Attempt", "Yes", kNoYes));
    // Copying the rows out of this temporary vector is enough, since they hold only pointers to
    // data that outlives it.
    std::vector<Setting> setup;
    add_setup_rows(&setup);
    r.insert(r.end(), setup.begin(), setup.end());
    // The two fixed items serve until another list is put in the record; the flag then makes
    // reset_row keep that list.
    r.push_back(option("video_mode", &S.video_mode, "Video Mode", "Default Fullscreen", kFixedVideoModes,
                       kSettingBuiltItems));
    r.push_back(text("server_name", &S.server_name, "Server", kDefaultServer, kServerNameChars));
    for (int i = 0; i < kServerHistoryEntries; i++) {
        std::snprintf(t->history_keys[i], sizeof t->history_keys[i], "server_name_hist%02d", i);
        // The count is the longest text allowed, without the NUL, so each history buffer needs one
        // byte more than this.
        r.push_back({t->history_keys[i], kSettingHistory, 0, S.server_history[i], nullptr, "", 0, 0, 0, nullptr,
                     kServerHistoryLongest});
    }
    const std::vector<Setting> rest = {
        slider("ground_detail", &S.ground_detail, "Ground Geometric Detail", "70", 0, 100, 1, g),
        slider("ground_texture_detail", &S.ground_texture_detail, "Ground Texture Levels", "9", 0, 10, 1, g),
        option("ground_texture_dim", &S.ground_texture_dim, "Ground Texture Resolution", "64x64", kTextureDims, g),
        option("ground_mipmaps", &S.ground_mipmaps, "Enable Ground Mipmaps", "Yes", kNoYes, g),
        option("texture_compress", &S.texture_compress, "Compress Textures", "No", kCompression, g),
        option("use_fbo", &S.use_fbo, "Use Framebuffer Objects", "Yes", kNoYes, kSettingReadOnly),
        option("render_texture", &S.render_texture, "Terrain Rendering Method", "Software", kRenderMethods, g),
        option("use_shader", &S.use_shader, "Use Shader Programs", "Yes", kNoYes, g),
        slider("roost_density", &S.roost_density, "Roost Density", "1000", 0, 1000, 10, g),
        option("lens_flare", &S.lens_flare, "Enable Lens Flares", "Yes", kNoYes, g),
        option("reflections", &S.reflections, "Enable Reflections", "Yes", kNoYes, g),
        option("hide_rider", &S.hide_rider, "Hide 1st Person Rider", "No", kNoYes),
        option("rigid_camera", &S.rigid_camera, "Rigid 3rd person camera", "No", kNoYes),
        slider("model_detail", &S.model_detail, "Model Geometric Detail", "50", 0, 100, 1, g),
        slider("model_texture_detail", &S.model_texture_detail, "Model Texture Detail", "9", 0, 10, 1, g),
        slider("fov", &S.fov, "Field Of View", "110", 10, 170),
        slider("first_person_height", &S.first_person_height, "1st Person Height", "0", 0, 1, 0.03125),
        slider("first_person_angle", &S.first_person_angle, "1st Person Angle", "0", 0, 40),
        slider("third_person_height", &S.third_person_height, "3rd Person Height", "5", 0, 20),
        slider("third_person_distance", &S.third_person_distance, "3rd Person Distance", "10", 5, 40),
        slider("volume", &S.volume, "Volume", "10", 0, 10),
        option("playback_mode", &S.playback_mode, "Playback Mode", "Playback Only", kPlaybackModes),
        integer("billboard_optimize_lookahead", &S.billboard_optimize_lookahead, "8", 0, 4096),
        integer("message_lines", &S.message_lines, "5", 0, 1000),
    };
    r.insert(r.end(), rest.begin(), rest.end());
    // Only the address of each binding is taken, so building the table does not depend on the
    // bindings having been constructed yet.
    for (int i = 0; i < kBindingCount; i++)
        r.push_back({kBindingKeys[i], kSettingBinding, 0, &g_bindings[i], nullptr, kBindingDefaultKeys[i], 0, 0, 0,
                     nullptr, 0});
}

const Table& table() {
    // The initialiser of a static local runs once, on the first call, so the table can be used
    // during static initialisation. The storage is static too, which keeps every pointer into it
    // valid until the program ends.
    static Table* t = [] {
        static Table storage;
        build(&storage);
        // Done after build has added the last row, because a growing vector may move its elements
        // and leave these pointers dangling.
        for (const Setting& s : storage.rows) storage.by_key.push_back(&s);
        // setting_find searches with the same strcmp order; the two must change together or
        // look-ups will miss keys.
        std::sort(storage.by_key.begin(), storage.by_key.end(),
                  [](const Setting* a, const Setting* b) { return std::strcmp(a->key, b->key) < 0; });
        return &storage;
    }();
    return *t;
}

// Copies at most capacity characters and then adds a NUL, so dst must hold capacity + 1 bytes.
// With capacity 3, "abcd" becomes "abc".
void copy_cut(char* dst, const char* src, size_t capacity) {
    size_t n = 0;
    while (n < capacity && src[n]) n++;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Rebuilds the menu record around a setting, then gives it the default value. The record comes
// first because the text is applied to the record's own items, bounds or buffer.
void reset_row(const Setting& s) {
    switch (s.kind) {
    // These kinds have no label, list or bounds in their record, so there is nothing to rebuild
    // before the value is set.
    case kSettingInteger:
    case kSettingHistory:
    case kSettingTrack:
    case kSettingBinding:  // the bindings are reset as a whole
        break;
    case kSettingSlider: {
        // The whole record is replaced, bounds included, and setting_set_number later clamps
        // against the bounds in the record and not those in the row.
        MenuSlider* m = static_cast<MenuSlider*>(s.record);
        *m = MenuSlider{s.label, 0, s.step, s.min, s.max, {-1, -1, -1, -1}, 0, 0};
        break;
    }
    case kSettingOption: {
        MenuOption* o = static_cast<MenuOption*>(s.record);
        // A list already placed in a record with this flag survives the reset. With no list there
        // yet, the row's fixed items are used. The index restarts at 0 either way, before the
        // default is looked up by name.
        const bool keep = (s.flags & kSettingBuiltItems) && o->items;
        const char* const* items = keep ? o->items : s.items;
        const int32_t count = keep ? o->count : s.count;
        *o = MenuOption{s.label, items, count, 0, {-1, -1, -1, -1}};
        break;
    }
    case kSettingText: {
        MenuTextField* f = static_cast<MenuTextField*>(s.record);
        // The buffer pointer is carried over into the new record, since the row does not know it.
        // It must have been set beforehand, which reset_settings_records does.
        char* storage = f->text;
        *f = MenuTextField{s.label, s.count, storage, 0, 1, {-1, -1, -1, -1}};
        break;
    }
    }
    // The result is not checked, so a default that the parser refuses leaves the value set above
    // in place.
    setting_set_text(&s, s.fallback);
}

}  // namespace

// The span stays valid for the whole run, because the rows are never changed after the table is
// built.
std::span<const Setting> settings_table() { return table().rows; }

// Binary search over the sorted index; an unknown or null key gives nullptr. The match is exact
// and case counts.
const Setting* setting_find(const char* key) {
    if (!key) return nullptr;
    const std::vector<const Setting*>& keys = table().by_key;
    // lower_bound finds the first key not less than the one asked for. For an unknown key that is
    // merely its neighbour, or the end, so equality is tested afterwards.
    auto it = std::lower_bound(keys.begin(), keys.end(), key,
                               [](const Setting* s, const char* k) { return std::strcmp(s->key, k) < 0; });
    return it != keys.end() && std::strcmp((*it)->key, key) == 0 ? *it : nullptr;
}

namespace {

// Every record of g_settings to its built-in value; the bindings are left alone.
void reset_settings_records() {
    Settings& S = g_settings;
    // The text fields must point at their buffers before the loop, because reset_row keeps
    // whatever pointer it finds and then writes the default through it.
    S.name.text = S.name_text;
    S.number.text = S.number_text;
    S.server_name.text = S.server_name_text;
    for (const Setting& s : table().rows)
        if (s.kind != kSettingBinding) reset_row(s);
    // The Track option's items are the discovered tracks, set by start-up.
    S.track.label = "Track";
    // The index returns to the first track while the item list is left alone. The track name
    // itself is a separate row and was reset in the loop.
    S.track.index = 0;
    S.track.rect = {-1, -1, -1, -1};
}

// The built-in values hold from the program's start, so code that reads a
// record before any run-state reset (a tool, a test fixture) sees them, not
// zeros. The bindings are another file's objects, which may not be built yet
// here: they set their own (control_binding.cpp).
[[maybe_unused]] const bool g_settings_built_in = (reset_settings_records(), true);

}  // namespace

// Unlike the reset at program start, this one includes the bindings, so it must not run before
// they are constructed.
void settings_reset_defaults() {
    bindings_reset_defaults();
    reset_settings_records();
}

// Parses text into the record according to the row's kind. A null row or null text returns 0 and
// changes nothing.
int setting_set_text(const Setting* s, const char* text) {
    if (!s || !text) return 0;
    switch (s->kind) {
    case kSettingInteger: {
        int v = 0;
        // Reads a leading number and ignores what follows, so "12abc" gives 12. Text without a
        // number is refused and the old value stays. The number is then clamped, not rejected:
        // "99999" for xres becomes 16384.
        if (scan_text(text, "%d", &v) != 1) return 0;
        *static_cast<int32_t*>(s->record) = int32_t(std::clamp(double(v), s->min, s->max));
        return 1;
    }
    case kSettingSlider:
        return widget_slider_set_text(static_cast<MenuSlider*>(s->record), text);
    case kSettingOption:
        return widget_option_set_by_name(static_cast<MenuOption*>(s->record), text);
    case kSettingText:
        return widget_textfield_set(static_cast<MenuTextField*>(s->record), text);
    case kSettingBinding:
        return cfg_binding_parse(static_cast<ControlBinding*>(s->record), text);
    case kSettingHistory:
        // A history entry that is too long is refused whole, whereas a track name below is cut to
        // fit and still accepted.
        if (std::strlen(text) > size_t(s->count)) return 0;
        copy_cut(static_cast<char*>(s->record), text, size_t(s->count));
        return 1;
    case kSettingTrack:
        copy_cut(static_cast<char*>(s->record), text, size_t(s->count));
        return 1;
    }
    return 0;
}

// Gives any kind of setting as text in a string of its own, which stays unchanged when the setting
// is changed later. A null row gives an empty string.
std::string setting_value_text(const Setting* s) {
    if (!s) return "";
    char number[64];
    switch (s->kind) {
    case kSettingInteger:
        std::snprintf(number, sizeof number, "%d", int(*static_cast<const int32_t*>(s->record)));
        return number;
    case kSettingSlider:
        // Six decimals are written whatever the step of the slider, so 0.125 becomes "0.125000".
        std::snprintf(number, sizeof number, "%f", static_cast<const MenuSlider*>(s->record)->value);
        return number;
    case kSettingBinding:
        return cfg_binding_text(*static_cast<const ControlBinding*>(s->record));
    // Options, text fields, history entries and the track arrive here; setting_text has an answer
    // for each of these kinds.
    default:
        return setting_text(s);
    }
}

// An option reports the index of its choice, not a number its text may contain: "128x128" in the
// texture sizes is 2. Kinds without a number give 0, as does a null row, so 0 alone does not prove
// that the setting is numeric.
double setting_number(const Setting* s) {
    if (!s) return 0;
    switch (s->kind) {
    case kSettingInteger:
        return *static_cast<const int32_t*>(s->record);
    case kSettingSlider:
        return static_cast<const MenuSlider*>(s->record)->value;
    case kSettingOption:
        return static_cast<const MenuOption*>(s->record)->index;
    default:
        return 0;
    }
}

void setting_set_number(const Setting* s, double value) {
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
    // turned away before either happens.
    if (!s || std::isnan(value)) return;
    switch (s->kind) {
    // The fraction is dropped toward zero, so 3.9 becomes 3. Clamping before the cast keeps huge
    // or infinite values within what int32_t can hold.
    case kSettingInteger:
        *static_cast<int32_t*>(s->record) = int32_t(std::clamp(std::trunc(value), s->min, s->max));
        break;
    case kSettingSlider: {
        MenuSlider* m = static_cast<MenuSlider*>(s->record);
        // The value is limited to the slider's range but not rounded to its step, so numbers
        // between two steps are kept as given.
        m->value = std::clamp(value, m->min, m->max);
        break;
    }
    case kSettingOption: {
        MenuOption* o = static_cast<MenuOption*>(s->record);
        // With five items, 7.2 is cut to 7 and clamped to index 4. An empty list is handled apart,
        // because clamp requires the upper bound not to lie below the lower one.
        o->index = o->count > 0 ? int32_t(std::clamp(std::trunc(value), 0.0, double(o->count - 1))) : 0;
        break;
    }
    // Text fields, history entries, the track and bindings have no numeric form, so the call
    // leaves them unchanged.
    default:
        break;
    }
}

// Returns nullptr for integers, sliders and bindings, whose records hold no text;
// setting_value_text formats those itself.
const char* setting_text(const Setting* s) {
    if (!s) return nullptr;
    switch (s->kind) {
    case kSettingOption:
        return widget_option_text(static_cast<const MenuOption*>(s->record));
    case kSettingText:
        // This is the live buffer, not a copy, and the same goes for history entries and the
        // track. A caller that needs the old text after a later change must copy it first.
        return static_cast<const MenuTextField*>(s->record)->text;
    case kSettingHistory:
    case kSettingTrack:
        return static_cast<const char*>(s->record);
    default:
        return nullptr;
    }
}
