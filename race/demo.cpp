// Demo recording and playback: which file, which riders, and one frame per
// rider per tick in slot order.
#include "race/demo.h"

#include "bike/bike.h"
#include "bike/bike_frame.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"
#include "race/cmdline.h"
#include "race/demo_file.h"
#include "race/discovery.h"
#include "race/net_client.h"
#include "race/race_slots.h"
#include "race/race_world.h"

#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace {

// State of the demo being read. A non-null read is what makes a demo open; track and the header
// outlive demo_play_close, so the accessors test read first.
struct PlayState {
    VfsFile* read = nullptr;
    int riders = 0;
    int version = 0;
    int64_t frame_offset = 0;
    std::string track;                 // empty: no demo open
    int slot_of[kDemoMaxRiders] = {};  // the slot each demo rider's frames go to; -1: none
};

struct RecordState {
    VfsFile* write = nullptr;
    std::string target;          // the file the recording becomes on close
    // Fixed by demo_record_open: the header's rider count and the order of frames within a tick
    // both follow this list, so it must not change while write is open.
    int slots[kRiderSlots] = {};  // recorded slots, in slot order
    int count = 0;
    bool online = false;
};

PlayState g_play;
RecordState g_record;
std::unique_ptr<DemoHeader> g_header;  // the open demo's header (its rider table)
std::string g_play_file;               // the menus' pick
std::string g_save_name;               // "namedemo"
bool g_ghost_hidden[kRiderSlots];     // the rider's last frame came short

// Made on first use and reused by later demos, so a refused demo has to blank it again.
DemoHeader& header() {
    if (!g_header) g_header = demo_header_new();
    return *g_header;
}

bool track_discovered(const std::string& folder) {
    for (const TrackEntry& t : g_tracks.tracks)
        if (t.folder == folder) return true;
    return false;
}

std::string track_file(const char* folder, const char* name) { return std::string("@") + folder + "/" + name; }

// A time trial races its own fast lap; otherwise the command line's demo,
// the menus' pick, the last recording.
std::string play_file_name() {
    // Without a track folder the name is empty, which demo_play_open takes as nothing to play.
    if (g_time_trial) return g_race.track_folder ? track_file(g_race.track_folder, kDemoFastLapName) : std::string();
    if (!g_cmdline.demo_file.empty()) return g_cmdline.demo_file;
    if (!g_play_file.empty()) return g_play_file;
    return kDemoDefaultFile;
}

// Copies a name only if it can stand in a header line; a null or unsuitable name leaves the field
// empty.
void copy_checked(char* out, size_t size, const char* name) {
    out[0] = 0;
    if (!name || !demo_identity_field_ok(name, size)) return;
    size_t n = std::strlen(name);  // below size: checked
    std::memcpy(out, name, n + 1);
}

// What the header says of a recorded slot's rider: the bike's row and plate,
// and the textures it was made with (online those the rider sent).
void recorded_identity(int s, RiderIdentity* id) {
    const Bike* b = g_race.bikes[s];
    // Online, the identity received from the net replaces the slot's own where there is one; a
    // bike that exists still has the last word on model and number.
    RiderIdentity given = g_slot_identity[s];
    if (g_record.online) {
        RiderIdentity sent{};
        if (net_rider_identity(s, &sent)) given = sent;
    }
    copy_checked(id->model, sizeof id->model, b ? b->model.model_name : given.model);
    copy_checked(id->number, sizeof id->number, b ? b->number_text : given.number);
    copy_checked(id->rider_texture, sizeof id->rider_texture, given.rider_texture);
    copy_checked(id->bike_texture, sizeof id->bike_texture, given.bike_texture);
    copy_checked(id->wheel_texture, sizeof id->wheel_texture, given.wheel_texture);
    copy_checked(id->helmet_texture, sizeof id->helmet_texture, given.helmet_texture);
}

// Kind 1, the riders fed from a demo, is left out, so a time trial's last lap does not also
// contain the ghost it raced against.
bool recorded_offline(int control_kind) { return control_kind == 0 || control_kind == 2; }

void write_frame(const BikeFrame& f) { vfs_write(g_record.write, f.bytes, sizeof f.bytes); }

}  // namespace

void demo_set_play_file(const char* name) { g_play_file = name ? name : ""; }

int demo_set_save_name(const char* name) {
    if (!demo_save_name_ok(name)) {
        vorn_log("Can't save demos as \"%s\": the name must not be empty or hold \"/\", \"\\\" or \"..\"\n",
                 name ? name : "");
        return 0;
    }
    g_save_name = name;
    return 1;
}

// The race's limits and start tick are overwritten only after header and track have both passed,
// so a refused demo leaves them as they were. The previous demo is closed first in any case.
int demo_play_open() {
    demo_play_close();
    std::string name = play_file_name();
    g_play.track.clear();
    for (bool& h : g_ghost_hidden) h = false;
    if (name.empty()) return 0;
    VfsFile* f = vfs_fopen(name.c_str(), "rb");
    if (!f) return 0;
    DemoHeader& h = header();
    if (!demo_read_header(f, &h)) {
        vorn_log("Can't play the demo %s\n", name.c_str());
        vfs_fclose(f);
        h = DemoHeader{};
        return 0;
    }
    if (!track_discovered(h.track)) {
        vorn_log("Can't play the demo %s: its track folder is no track here\n", name.c_str());
        vfs_fclose(f);
        h = DemoHeader{};
        return 0;
    }
    g_play.read = f;
    g_play.riders = h.riders;
    g_play.version = h.version;
    g_play.frame_offset = h.frame_offset;
    g_play.track = h.track;
    // No rider has a bike yet; demo_bind_rider must be called after this open, since earlier
    // bindings are dropped here.
    for (int& s : g_play.slot_of) s = -1;
    g_race.time_limit = h.time_limit;
    g_race.laps = h.laps;
    g_race.start_tick = h.start_tick;
    return 1;
}

void demo_play_close() {
    vfs_fclose(g_play.read);
    g_play.read = nullptr;
    g_play.riders = 0;
}

// The pointer looks into g_play.track and holds until the next demo_play_open or reset changes
// that string.
const char* demo_track_folder() { return g_play.read && !g_play.track.empty() ? g_play.track.c_str() : nullptr; }

int demo_riders_to_read() { return g_play.read ? g_play.riders : 0; }

int demo_rider_identity(int d, RiderIdentity* out) {
    if (d < 0 || d >= demo_riders_to_read()) return 0;
    *out = header().rider[d];
    return 1;
}

void demo_bind_rider(int d, int slot) {
    if (d >= 0 && d < kDemoMaxRiders && slot >= 0 && slot < kRiderSlots) g_play.slot_of[d] = slot;
}

void demo_clear_read() { demo_play_close(); }

int demo_playing() { return g_play.read ? 1 : 0; }

int demo_version() { return g_play.read ? g_play.version : 0; }

void demo_play_frames() {
    if (!g_play.read) return;
    size_t size = size_t(demo_frame_size(g_play.version));
    uint8_t bytes[kBikeFrameBytes];
    for (int d = 0; d < g_play.riders; d++) {
        // Read before the checks below, since frames lie back to back: leaving out one rider's 39
        // bytes would hand them to the next rider.
        size_t got = vfs_read(g_play.read, bytes, size);
        int s = g_play.slot_of[d];
        if (s < 0 || !g_race.bikes[s] || g_race.control_kind[s] != 1) continue;
        // At the end of the file got falls short of size, nothing is decoded, and the rider is
        // hidden until a whole frame comes or a demo is opened.
        bool whole = got == size && bike_frame_decode(g_race.bikes[s], std::span(bytes, size), g_play.version, 1);
        g_ghost_hidden[s] = !whole;
    }
}

int demo_seek_to_tick(int64_t k) {
    if (!g_play.read || k < 0 || vfs_is_compressed(g_play.read)) return 0;
    // With two version 5 riders a tick takes 2 x 39 = 78 bytes, so tick 100 starts 7800 bytes
    // after the header. The 64-bit k keeps the product in 64 bits.
    int64_t at = g_play.frame_offset + k * g_play.riders * demo_frame_size(g_play.version);
    return vfs_seek(g_play.read, at);
}

float demo_ghost_visibility(int slot) {
    return slot >= 0 && slot < kRiderSlots && !g_ghost_hidden[slot] ? 1.0f : 0.0f;
}

int demo_record_online_kind(int control_kind, int has_grid_position) {
    if (control_kind == 1 || control_kind == 2) return 1;
    return control_kind == 0 && has_grid_position;
}

// Closing first lets a running recording take its file name before the same target is opened
// again. The header goes out at once, with the rider count fixed, so frames can simply be
// appended.
void demo_record_open() {
    demo_record_close();
    if (!g_race.track_folder) return;
    RecordState& r = g_record;
    r.online = g_race_control.online != 0;
    r.target = g_time_trial ? track_file(g_race.track_folder, kDemoLastLapName) : std::string(kDemoDefaultFile);
    bool grid = g_net.grid >= 0 && g_net.grid < kRiderSlots;
    r.count = 0;
    for (int s = 0; s < kRiderSlots; s++) {
        if (!g_race.bikes[s]) continue;
        int kind = g_race.control_kind[s];
        if (r.online ? demo_record_online_kind(kind, grid) : recorded_offline(kind)) r.slots[r.count++] = s;
    }
    std::unique_ptr<DemoHeader> own = demo_header_new();
    DemoHeader& h = *own;
    h.riders = r.count;
    h.time_limit = g_race.time_limit;
    h.laps = g_race.laps;
    h.start_tick = g_race.start_tick;
    h.track = g_race.track_folder;
    // Demo rider d is the d-th recorded slot: bikes in slots 0, 3 and 7 become riders 0, 1 and 2.
    for (int d = 0; d < r.count; d++) recorded_identity(r.slots[d], &h.rider[d]);
    r.write = vfs_fopen_replace(r.target.c_str());
    if (!r.write || !demo_write_header(r.write, h)) {
        vorn_log("Can't record the demo %s\n", r.target.c_str());
        vfs_fclose(r.write);  // a replace stream closed so is discarded
        r.write = nullptr;
    }
}

// Only the default file is renamed, and a pending save name is kept through a time trial or a
// failed close. Once a rename is tried the name is spent, whether or not it worked.
void demo_record_close() {
    RecordState& r = g_record;
    if (!r.write) return;
    int ok = vfs_fclose_replace(r.write);
    r.write = nullptr;
    if (!ok) {
        vorn_log("Can't write the demo %s\n", r.target.c_str());
        return;
    }
    if (r.target != kDemoDefaultFile || g_save_name.empty()) return;
    std::string to = std::string("@demos/") + g_save_name;
    if (!vfs_rename(kDemoDefaultFile, to.c_str()))
        vorn_log("Can't rename the demo to %s: it stays %s\n", to.c_str(), kDemoDefaultFile);
    g_save_name.clear();
}

int demo_recording() { return g_record.write ? 1 : 0; }

void demo_record_frames() {
    if (!g_record.write) return;
    if (g_record.online) {
        demo_record_frame_online();
        return;
    }
    for (int i = 0; i < g_record.count; i++) {
        BikeFrame f{};
        // A slot whose bike is gone still gets a zeroed frame; without it the riders after it
        // would shift on playback.
        if (const Bike* b = g_race.bikes[g_record.slots[i]]) bike_frame_encode(b, &f);
        write_frame(f);
    }
    vfs_flush(g_record.write);
}

void demo_record_frame_online() {
    // Tick 127 writes the frame of tick 0 and tick 300 that of 173, so the file still begins at
    // tick 0; an online race ended before tick 127 leaves a header without frames.
    if (!g_record.write || g_race.tick < 127) return;
    int32_t at = g_race.tick - 127;
    for (int i = 0; i < g_record.count; i++) {
        int s = g_record.slots[i];
        BikeFrame f{};
        if (const BikeFrameHistory* h = net_rider_frame_history(s))
            bike_frame_at_tick(h, g_race.bikes[s], &f, at);
        else if (const Bike* b = g_race.bikes[s])
            bike_frame_encode(b, &f);
        // The local rider's own slot is exempt from the age test. Only these bytes are blanked;
        // the frame keeps its full length.
        if (s != g_net.own_slot && !net_rider_state_fresh(s)) {
            std::memset(f.bytes, 0, 9);
            f.bytes[37] = f.bytes[38] = 0;
        }
        write_frame(f);
    }
    vfs_flush(g_record.write);
}

// A recording still open is thrown away here, since a plain vfs_fclose does not give a replace
// stream its final name.
void demo_reset_run_state() {
    vfs_fclose(g_record.write);
    g_record = RecordState();
    demo_play_close();
    g_play = PlayState();
    g_header.reset();
    g_play_file.clear();
    g_save_name.clear();
}
