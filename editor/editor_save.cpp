// Saving the track from the editor, and the switch points of its gates.
#include "editor/editor_save.h"

#include "editor/editor_brush.h"
#include "editor/editor_edinfo.h"
#include "editor/editor_state.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "world/terrain.h"
#include "world/timing_gates.h"
#include "world/track_file.h"
#include "world/track_objects.h"

// Saves the track as one set of staged files, and turns a gate's lap entries between plain (a
// switch point) and flagged with kLapEntryNoSegment. The save finishes a running brush pass first,
// so the staged terrain holds the whole stroke, and commits only when nothing in the set has
// failed; set.failed then names the file for the message. The switch point functions share
// count_entries, whose two counts decide both the panel text and whether there is anything to
// change.
int edit_save() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!t) return 0;
    if (t->read_only) {
        edit_status("Track is read-only!");
        return 0;
    }
    if (!e.folder_ok) {
        edit_status("Save failed!");
        return 0;
    }
    edit_pass_finish();
    const char* folder = g_race.track_folder;
    TrackSaveSet set;
    set.add(track_path(folder, "billboards"), "billboards", track_billboards_text());
    // Gate data that did not load stays in its file rather than being lost.
    if (g_timing_gates_dropped)
        util_printf_message("timing_gates kept as it is: its gates did not load\n");
    else
        set.add(track_path(folder, "timing_gates"), "timing_gates", track_timing_gates_text());
    // The stage may name the failing file itself; the general name is filled in only when it did
    // not.
    if (set.failed.empty() && !terrain_save_stage(t, &set) && set.failed.empty()) set.failed = "terrain.hf";
    set.add(track_path(folder, "statues"), "statues", track_statues_text());
    set.add(track_path(folder, "edinfo"), "edinfo", edit_edinfo_text());
    if (!set.failed.empty() || !set.commit()) {
        util_printf_message("Can't open '%s'\n", set.failed.c_str());
        edit_status("Save failed!");
        return 0;
    }
    edit_status("Saved!");
    return 1;
}

namespace {

// Counts the selected gate's entries over both lists: plain and flagged.
void count_entries(int32_t gate, int* plain, int* flagged) {
    *plain = *flagged = 0;
    const RaceState& r = g_race;
    if (gate < 0 || gate >= r.gate_count || !r.lap_entries) return;
    // The first lap's entries lead the array and the normal lap's follow directly, so one loop
    // covers both lists.
    for (int i = 0; i < r.first_lap_count + r.normal_lap_count; i++) {
        *plain += r.lap_entries[i] == gate;
        *flagged += r.lap_entries[i] == gate + kLapEntryNoSegment;
    }
}

// Whether a lap keeps a switch point once the gate's plain entries are flagged.
bool keeps_segment(const int32_t* lap, int count, int32_t gate) {
    // With gate 1, a lap of 0, 1, 1 keeps entry 0 and passes, while a lap of 1, 1 has nothing left
    // and fails.
    for (int i = 0; i < count; i++)
        if (lap[i] < kLapEntryNoSegment && lap[i] != gate) return true;
    return false;
}

}  // namespace

int edit_switch_point(int set) {
    RaceState& r = g_race;
    int32_t gate = g_editor.gate;
    int plain, flagged;
    count_entries(gate, &plain, &flagged);
    // Zero counts also cover a gate out of range and null lap lists, so the code below may read
    // lap_entries unchecked.
    if ((set ? flagged : plain) == 0) return 0;
    if (g_editor.terrain && g_editor.terrain->read_only) {
        edit_status("Track is read-only!");
        return 0;
    }
    if (!set && (!keeps_segment(r.lap_entries, r.first_lap_count, gate) ||
                 !keeps_segment(r.lap_entries + r.first_lap_count, r.normal_lap_count, gate))) {
        edit_status("The last switch point stays!");
        return 0;
    }
    int32_t from = set ? gate + kLapEntryNoSegment : gate, to = set ? gate : gate + kLapEntryNoSegment;
    for (int i = 0; i < r.first_lap_count + r.normal_lap_count; i++)
        if (r.lap_entries[i] == from) r.lap_entries[i] = to;
    track_lap_entries_changed();
    // This is the terrain's flag, not the editor's own modified, so it does not cause a ground
    // snapshot.
    if (g_editor.terrain) g_editor.terrain->modified = 1;
    return 1;
}

const char* edit_switch_point_text() {
    int plain, flagged;
    count_entries(g_editor.gate, &plain, &flagged);
    if (plain > 0 && flagged > 0) return "Switch Point: Mixed";
    if (plain > 0) return "Switch Point: Yes";
    if (flagged > 0) return "Switch Point: No";
    return "Gate not referenced";
}
