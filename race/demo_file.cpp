/*
 * Reads, checks and writes the text header that precedes a demo's frames. Reading goes line by
 * line: numbers first, then the track, then two lines per rider, with the bytes counted so that
 * the caller knows where the frames begin. Damage to the structure refuses the demo, while an
 * unusable name or a negative number is replaced by a default and logged. The writer puts out the
 * same layout, and the two name checks let callers test names beforehand.
 */
#include "race/demo_file.h"

#include "bike/bike_assets.h"
#include "bike/bike_frame.h"
#include "engine/scan.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"

#include <cstring>
#include <string_view>

namespace {

// Cut means the stream ended before a newline, even if some characters had been read.
enum LineResult { kLineCut, kLineTooLong, kLineOk };

// One header line without its newline; bytes counts what was taken.
LineResult read_line(VfsFile* f, std::string* line, int64_t* bytes) {
    line->clear();
    for (;;) {
        int c = vfs_getc(f);
        if (c < 0) return kLineCut;
        ++*bytes;
        if (c == '\n') return kLineOk;
        // Tested after the newline, so exactly 1024 characters plus newline pass and the 1025th
        // character refuses the line.
        if (line->size() >= size_t(kDemoLineChars)) return kLineTooLong;
        line->push_back(char(c));
    }
}

int line_refused(LineResult r, const char* what) {
    vorn_log("Demo refused: its %s line is %s\n", what, r == kLineCut ? "cut short" : "too long");
    return 0;
}

// The unsigned type matters: as signed chars, bytes from 128 up would be negative and count as
// control characters, which would refuse UTF-8 names.
bool has_control(std::string_view s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}

// A bike model name is looked up, never opened, but stays a plain name all the same.
bool model_name_ok(std::string_view s) {
    return s.size() < size_t(kIdentityModelChars) && !has_control(s) && s.find('/') == s.npos &&
           s.find('\\') == s.npos && s.find("..") == s.npos;
}

// Texture names become file names (the bike graphics also its engine sound's).
bool texture_name_ok(std::string_view s) {
    if (s.empty()) return true;
    if (s.size() >= size_t(kIdentityTextureChars) || has_control(s)) return false;
    std::string name(s);
    return bike_texture_name_ok(name.c_str()) != 0;
}

void put_field(char* out, size_t size, std::string_view s) {
    // Cuts to size - 1 so the terminating zero fits; an empty view may have a null data pointer,
    // hence no memcpy for zero bytes.
    size_t n = s.size() < size ? s.size() : size - 1;
    if (n > 0) std::memcpy(out, s.data(), n);
    out[n] = 0;
}

void take_texture(char* out, size_t size, std::string_view s, int d, const char* what) {
    if (texture_name_ok(s)) {
        put_field(out, size, s);
        return;
    }
    vorn_log("Demo rider %d: unusable %s name, the default is used\n", d, what);
    out[0] = 0;
}

// "model|gear|bike|wheel|helmet": missing fields stay empty, extra ones are ignored.
void take_identity(std::string_view line, const std::string& number, int d, RiderIdentity* id) {
    std::string_view f[5];
    for (int i = 0; i < 5; i++) {
        // For "a|b", f[0] is "a", f[1] is "b" and the other three are empty: once no bar is left
        // the line becomes empty and each later round takes nothing.
        size_t bar = line.find('|');
        f[i] = line.substr(0, bar);
        line = bar == line.npos ? std::string_view() : line.substr(bar + 1);
    }
    if (model_name_ok(f[0])) {
        put_field(id->model, sizeof id->model, f[0]);
    } else {
        vorn_log("Demo rider %d: unusable bike model name, the default bike is used\n", d);
        id->model[0] = 0;
    }
    take_texture(id->rider_texture, sizeof id->rider_texture, f[1], d, "riding gear");
    take_texture(id->bike_texture, sizeof id->bike_texture, f[2], d, "bike graphics");
    take_texture(id->wheel_texture, sizeof id->wheel_texture, f[3], d, "wheel graphics");
    take_texture(id->helmet_texture, sizeof id->helmet_texture, f[4], d, "helmet");
    // A plate shows three characters; control characters have no glyph.
    size_t n = 0;
    // The limit is on bytes looked at, not kept: "12345" gives "123", but "1", a tab and "23" give
    // "12".
    for (size_t i = 0; i < number.size() && i < size_t(kDemoNumberChars); i++) {
        unsigned char c = static_cast<unsigned char>(number[i]);
        if (c >= 32 && c != 127) id->number[n++] = char(c);
    }
    id->number[n] = 0;
}

void default_if_negative(int* v, int fallback, const char* what) {
    if (*v >= 0) return;
    vorn_log("Demo: negative %s %d, %d is used\n", what, *v, fallback);
    *v = fallback;
}

}  // namespace

int demo_frame_size(int version) {
    if (version == kBikeFrameVersionV4) return kBikeFrameBytesV4;
    if (version == kBikeFrameVersion) return kBikeFrameBytes;
    return 0;
}

std::unique_ptr<DemoHeader> demo_header_new() { return std::make_unique<DemoHeader>(); }

// Version, rider count and offset are stored only at the end, but track and names are filled on
// the way, so a caller that keeps the header has to clear it after a refusal.
int demo_read_header(VfsFile* f, DemoHeader* h) {
    *h = DemoHeader{};
    int64_t bytes = 0;
    std::string line, number;
    LineResult r = read_line(f, &line, &bytes);
    if (r != kLineOk) return line_refused(r, "first");
    int version = 0, riders = 0, limit = 0, laps = 0, start = kDemoDefaultStartTick;
    int got = scan_text(line, "QV%d %d %d %d %d", &version, &riders, &limit, &laps, &start);
    if (got < 3) {
        vorn_log("Demo refused: its first line does not read as a demo header\n");
        return 0;
    }
    if (demo_frame_size(version) == 0) {
        vorn_log("Demo refused: version %d (only 4 and 5 are played)\n", version);
        return 0;
    }
    // Must precede the rider loop, which indexes the fixed h->rider array with d.
    if (riders < 0 || riders > kDemoMaxRiders) {
        vorn_log("Demo refused: %d riders (0 to %d are played)\n", riders, kDemoMaxRiders);
        return 0;
    }
    // Laps and start tick may be absent: "QV05 8 0" gives 8 riders, no time limit, laps 0 and
    // start tick 1792.
    if (got < 4) laps = 0;
    if (got < 5) start = kDemoDefaultStartTick;
    default_if_negative(&limit, 0, "time limit");
    default_if_negative(&laps, 0, "lap count");
    default_if_negative(&start, kDemoDefaultStartTick, "start tick");

    r = read_line(f, &line, &bytes);
    if (r != kLineOk) return line_refused(r, "track");
    h->track = line;
    for (int d = 0; d < riders; d++) {
        r = read_line(f, &line, &bytes);
        if (r != kLineOk) return line_refused(r, "rider identity");
        r = read_line(f, &number, &bytes);
        if (r != kLineOk) return line_refused(r, "rider number");
        take_identity(line, number, d, &h->rider[d]);
    }
    h->version = version;
    h->riders = riders;
    h->time_limit = limit;
    h->laps = laps;
    h->start_tick = start;
    h->frame_offset = bytes;
    return 1;
}

// A "|" inside a name would push the later fields one place along when the line is split. Null
// passes, so a caller about to copy the name must test for it.
int demo_identity_field_ok(const char* name, size_t capacity) {
    if (!name) return 1;
    std::string_view s(name);
    return s.size() < capacity && !has_control(s) && s.find('|') == s.npos;
}

// The name is appended to "@demos/", so barring separators and ".." keeps the file in that folder;
// "a..b" is refused as well.
int demo_save_name_ok(const char* name) {
    if (!name || !name[0]) return 0;
    std::string_view s(name);
    return s.size() <= 255 && !has_control(s) && s.find('/') == s.npos && s.find('\\') == s.npos &&
           s.find("..") == s.npos;
}

int demo_write_header(VfsFile* f, const DemoHeader& h) {
    bool ok = vfs_printf(f, "QV05 %d %d %d %d\n%s\n", h.riders, h.time_limit, h.laps, h.start_tick,
                         h.track.c_str()) >= 0;
    // The first failed write ends the loop and gives 0, upon which demo_record_open discards the
    // file.
    for (int d = 0; ok && d < h.riders && d < kDemoMaxRiders; d++) {
        const RiderIdentity& id = h.rider[d];
        ok = vfs_printf(f, "%s|%s|%s|%s|%s\n%s\n", id.model, id.rider_texture, id.bike_texture, id.wheel_texture,
                        id.helmet_texture, id.number) >= 0;
    }
    return ok ? 1 : 0;
}
