/*
 * Reads and writes settings as "key=value" lines. Bytes are gathered into lines, split at the
 * first "=" and offered to the bike setup keys before the general settings table. A Reader carries
 * the line number, the problem count and the line that last set each row, so one bad line costs a
 * warning and not the rest of the file. Writing goes the other way: the whole text is built from
 * the table in memory, then written through a file that replaces the old one on success.
 */
#include "ui/cfg_file.h"

#include "engine/message_log.h"
#include "engine/settings.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"
#include "race/discovery.h"
#include "ui/cfg_setup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char kConfigName[] = "@config";
constexpr size_t kExcerptChars = 40;

struct Reader {
    const char* name = kConfigName;
    bool setup_only = false;  // a setup file: only the setup keys count
    // Raised before a line is handled, so the first line is 1 and 0 is free to mean "none" in
    // set_on_line.
    int line = 0;
    int problems = 0;
    std::vector<int> set_on_line;  // per table row: the line that last set it, 0 none
};

void warn(Reader* r, const char* fmt, ...) VORN_PRINTF(2, 3);
void warn(Reader* r, const char* fmt, ...) {
    // Counts every problem but logs only the first kCfgWarningsListed: of 25, 20 are listed and
    // cfg_read_lines reports the other 5 as a number.
    if (r->problems++ >= kCfgWarningsListed) return;
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    vorn_log("Warning: %s line %d: %s\n", r->name, r->line, text);
}

// A short, printable piece of a text for a warning.
std::string excerpt(const char* s) {
    std::string out;
    size_t n = 0;
    // Bytes outside 32..126 become "?", so a damaged file puts no control characters into the log.
    for (; s[n] && n < kExcerptChars; n++) out += (s[n] >= 32 && s[n] < 127) ? s[n] : '?';
    if (s[n]) out += "...";
    return out;
}

// The stream's bytes, a block at a time.
struct ByteReader {
    VfsFile* f = nullptr;
    char block[4096];
    size_t pos = 0, len = 0;

    int next() {
        if (pos == len) {
            len = vfs_read(f, block, sizeof block);
            pos = 0;
            if (len == 0) return -1;
        }
        // Unsigned, so that a byte of 255 is not mistaken for the -1 that marks the end.
        return static_cast<unsigned char>(block[pos++]);
    }
};

// The next line without its line feed, at most kCfgLineChars bytes of it.
// False at the end of the stream.
bool read_line(ByteReader* in, std::string* line, bool* cut, bool* nul) {
    line->clear();
    *cut = *nul = false;
    // Only an end before the first byte stops the reading. A last line without a line feed is
    // still returned, and a final line feed does not add an empty line.
    int c = in->next();
    if (c < 0) return false;
    for (; c >= 0 && c != '\n'; c = in->next()) {
        if (c == 0) *nul = true;
        // Bytes past the limit are still consumed; otherwise the tail of a long line would be read
        // as a line of its own.
        if (line->size() < size_t(kCfgLineChars))
            *line += char(c);
        else
            *cut = true;
    }
    return true;
}

// The Terrain Rendering Method that an older file's framebuffer switch stands for.
void apply_use_fbo() {
    MenuOption& m = g_settings.render_texture;
    widget_option_set_by_name(&m, g_settings.use_fbo.index == 0 ? "Hardware/Copy" : "Hardware/Direct");
}

void apply_line(Reader* r, const char* key, const char* value) {
    const Setting* row = nullptr;
    // A negative result means the key is no bike setup key, 0 that the value was refused. For a
    // key of the general table, row is set even then, and the code below relies on it.
    int taken = cfg_setup_apply(key, value, &row);
    if (taken < 0 && r->setup_only) {
        warn(r, "\"%s\" is no bike setup key; ignored", excerpt(key).c_str());
        return;
    }
    if (taken < 0) {
        if (std::strcmp(key, "ground_texture_distance") == 0) return;  // no longer used
        if (!row) {
            warn(r, "there is no setting \"%s\"", excerpt(key).c_str());
            return;
        }
        taken = setting_set_text(row, value);
        // The old switch is translated only after its value was accepted, so a refused value
        // leaves the rendering method alone.
        if (taken && row->record == &g_settings.use_fbo) apply_use_fbo();
    }
    if (!taken) {
        const char* why = row->kind == kSettingOption    ? "is not one of its choices"
                          : row->kind == kSettingHistory ? "is longer than a server name"
                                                         : "is not a number";
        warn(r, "\"%s\" for %s %s; ignored", excerpt(value).c_str(), row->key, why);
        return;
    }
    int& before = r->set_on_line[size_t(row - settings_table().data())];
    if (before) warn(r, "%s was set on line %d already; this line counts", row->key, before);
    before = r->line;
}

// The folder of the track chosen in the Track option, else the remembered one.
std::string track_text() {
    // The option's index is used directly in g_tracks, so both have to list the tracks in the same
    // order. Without a valid choice, as with an empty list, the stored name is written back and
    // not lost.
    const MenuOption& t = g_settings.track;
    if (t.count > 0 && t.index >= 0 && size_t(t.index) < g_tracks.tracks.size())
        return g_tracks.tracks[size_t(t.index)].folder;
    return g_settings.track_name;
}

}  // namespace

int cfg_read_stream(VfsFile* f) { return cfg_read_lines(f, kConfigName, 0); }

int cfg_read_lines(VfsFile* f, const char* name, int setup_only) {
    Reader r;
    r.name = name;
    r.setup_only = setup_only != 0;
    // One slot for each table row, made anew for every file, so repeats are noticed only within
    // the same file.
    r.set_on_line.assign(settings_table().size(), 0);
    ByteReader in;
    in.f = f;
    std::string line;
    bool cut = false, nul = false;
    while (read_line(&in, &line, &cut, &nul)) {
        r.line++;
        // A cut line is not skipped: it counts as a problem, yet its first part is still applied.
        if (cut) warn(&r, "longer than %d characters; the rest of it is ignored", kCfgLineChars);
        if (nul) {
            // The key and value are passed on as C strings, which would end early at a NUL.
            warn(&r, "holds a NUL byte; ignored");
            continue;
        }
        while (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (!line.empty()) warn(&r, "\"%s\" has no \"=\"; ignored", excerpt(line.c_str()).c_str());
            continue;
        }
        // Ending the key here makes one buffer serve as two C strings. Only the first "=" splits,
        // so "name=a=b" gives the key "name" and the value "a=b".
        line[eq] = 0;
        apply_line(&r, line.c_str(), line.c_str() + eq + 1);
    }
    if (r.problems > kCfgWarningsListed)
        vorn_log("Warning: %s: %d more problems not listed\n", name, r.problems - kCfgWarningsListed);
    return r.problems;
}

void cfg_read() {
    VfsFile* f = vfs_fopen(kConfigName, "rb");
    if (!f) return;
    int problems = cfg_read_stream(f);
    vfs_fclose(f);
    if (problems)
        util_printf_message("Warning: %d problem%s in %s (see lastlog.txt); the rest of it was read", problems,
                            problems == 1 ? "" : "s", kConfigName);
}

std::string cfg_text() {
    std::string out;
    for (const Setting& s : settings_table()) {
        if (s.flags & kSettingReadOnly) continue;
        std::string value;
        // The track comes from the menu's choice and not from the row's own value.
        if (s.kind == kSettingTrack) {
            value = track_text();
        } else if (s.kind == kSettingBinding) {
            // A binding with neither a key nor an axis has no line: the next
            // start gives it its built-in key.
            value = setting_value_text(&s);
            if (value.empty()) continue;
        } else {
            value = setting_value_text(&s);
        }
        out += s.key;
        out += '=';
        out += value;
        out += '\n';
    }
    return out;
}

void cfg_write() {
    // The text is complete before the file is opened, so only the opening, the writing or the
    // replacing can fail below.
    const std::string text = cfg_text();
    VfsFile* f = vfs_fopen_replace(kConfigName);
    bool ok = false;
    if (f && vfs_write(f, text.data(), text.size()) != text.size())
        vfs_fclose(f);  // discards the temporary
    else if (f)
        ok = vfs_fclose_replace(f) != 0;
    if (!ok) {
        vorn_log("Warning: can't write %s; the settings of this run are not saved, the old file is kept\n",
                 kConfigName);
        std::fprintf(stderr, "Warning: can't write %s; the settings of this run are not saved\n", kConfigName);
    }
}
