/*
 * Builds the engine's sound tables, either by parsing a text grid or by computing two waves in
 * code. A load by name searches a linked list first; on a miss it parses the file, and each cell
 * pulls its sample through a loader callback. Tables own their cells, name and remap lists but
 * only borrow samples, which sit in a separate cache that freeing tables leaves alone. The
 * computed tables are static objects outside both caches.
 */
#include "bike/sound_table.h"

#include "engine/message_log.h"
#include "engine/path.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// ---- Sample files, kept for the life of the process ----

struct CachedSample {
    std::string path;
    std::vector<float> samples;
};

// Cells hold raw pointers into these samples, so entries must not be removed or altered while a
// table lives. Growing the list moves only the unique_ptrs, not the data.
std::vector<std::unique_ptr<CachedSample>>& sample_cache() {
    static std::vector<std::unique_ptr<CachedSample>> cache;
    return cache;
}

// Raw signed 16-bit little-endian PCM, each sample / 32768; empty when the
// file is missing, empty or longer than kSoundSampleMax samples.
std::vector<float> read_samples(const char* path) {
    std::vector<float> out;
    // A leading '@' is skipped for the name check only; the open gets the full path.
    if (!path_name_is_safe(path[0] == '@' ? path + 1 : path)) return out;
    VfsFile* f = vfs_fopen(path, "rb");
    if (!f) return out;
    unsigned char pair[2];
    while (vfs_read(f, pair, 2) == 2) {
        // An oversized file is refused whole, not cut short: the cleared vector reads as failure
        // to the caller.
        if (out.size() >= size_t(kSoundSampleMax)) {
            out.clear();
            break;
        }
        // Low byte first whatever the host's order: bytes 00 80 become -32768 and so -1.0, FF 7F
        // become just under 1.
        out.push_back(float(int16_t(uint16_t(pair[0] | pair[1] << 8))) / 32768.0f);
    }
    vfs_fclose(f);
    return out;
}

// ---- The table reader ----

struct Reader {
    const ScanSource& src;
    SoundSampleLoader load_sample;
    SoundTable* t;
};

// Remap list of a cell: integers up to -1.
bool read_remap(Reader& r, int32_t row, int32_t column, std::vector<int32_t>* out) {
    for (;;) {
        int v = 0;
        // The size test exempts -1, so a list of exactly 4096 entries can still be closed. Other
        // negative numbers count as entries and are wrapped later.
        if (scan_from(r.src, " %d", &v) != 1 || (v != -1 && out->size() >= size_t(kSoundRemapMax))) {
            util_printf_message("(%d, %d) Bad remap entry", row, column);
            return false;
        }
        if (v == -1) return true;
        out->push_back(v);
    }
}

bool read_cell(Reader& r, int32_t row, int32_t column, SoundCell* c) {
    std::vector<int32_t> remap;
    if (!read_remap(r, row, column, &remap)) return false;
    float parts = 0;
    char path[1024] = {};
    if (scan_from(r.src, " %f %1023s", &parts, path) != 2) {
        util_printf_message("(%d, %d) Error reading '%.512s'", row, column, path);
        return false;
    }
    int32_t count = 0;
    c->samples = r.load_sample(path, &count);
    // The loader owns the samples, so a failure here has nothing to release.
    if (!c->samples || count < 1) {
        util_printf_message("(%d, %d) Error reading '%.512s'", row, column, path);
        return false;
    }
    c->count = count;
    // Fewer than one part is one part; the part count is stored as an integer.
    c->parts = parts >= 1 ? (parts < float(kSoundPartsMax) ? int32_t(parts) : kSoundPartsMax) : 1;
    // Wrapping waits until now because the file gives the part count after the list. With 4 parts,
    // 5 becomes 1 and -2 becomes 2, so stored entries are valid part indices.
    if (!remap.empty()) {
        c->remap = static_cast<int32_t*>(util_xmalloc(sizeof(int32_t) * remap.size()));
        c->remap_count = int32_t(remap.size());
        for (size_t i = 0; i < remap.size(); i++) {
            int32_t m = remap[i] % c->parts;
            c->remap[i] = m < 0 ? m + c->parts : m;
        }
    }
    return true;
}

bool read_table(Reader& r) {
    int rows = 0, columns = 0;
    if (scan_from(r.src, " SOUNDTABLE %d %d", &rows, &columns) != 2) return false;
    // Checked before anything is sized from them; at most 64 x 64 = 4096 cells get allocated.
    if (rows < 1 || columns < 1 || rows > kSoundTableMaxSide || columns > kSoundTableMaxSide) return false;
    std::vector<float> row_keys(static_cast<size_t>(rows)), column_keys(static_cast<size_t>(columns));
    for (float& k : row_keys)
        if (scan_from(r.src, " %f", &k) != 1) return false;
    for (float& k : column_keys)
        if (scan_from(r.src, " %f", &k) != 1) return false;
    SoundTable* t = r.t;
    t->rows = rows;
    t->columns = columns;
    t->cells = static_cast<SoundCell*>(util_xmalloc(sizeof(SoundCell) * size_t(rows) * size_t(columns)));
    // Zeroed so that a failure at a later cell leaves null remap pointers in the unread ones,
    // which sound_table_free can pass to free.
    std::memset(t->cells, 0, sizeof(SoundCell) * size_t(rows) * size_t(columns));
    for (int32_t i = 0; i < rows; i++)
        for (int32_t j = 0; j < columns; j++) {
            SoundCell* c = &t->cells[i * columns + j];
            c->row_key = row_keys[size_t(i)];
            c->column_key = column_keys[size_t(j)];
            if (!read_cell(r, i, j, c)) return false;
        }
    return true;
}

// Returns the head by reference, so callers can relink or clear the list through it.
SoundTable*& table_cache() {
    static SoundTable* head = nullptr;
    return head;
}

// ---- Built-in tables ----

constexpr int kWaveSamples = 1024;

// The cells point into this object's own arrays and the table at its own cells, so a copy would
// still refer to the source. Keep it in place, as the function statics below do.
struct BuiltinTable {
    float quarter[kWaveSamples];
    float full[kWaveSamples];
    SoundCell cells[2];
    SoundTable table;

    // wave(x) for x = i / 1023; the column of key 0 is the wave at a quarter.
    template <class Wave>
    BuiltinTable(const char* name, Wave wave) {
        for (int i = 0; i < kWaveSamples; i++) {
            float x = float(i) / float(kWaveSamples - 1);
            full[i] = wave(x);
            quarter[i] = full[i] * 0.25f;
        }
        cells[0] = {quarter, kWaveSamples, 1, nullptr, 0, 0.0f, 0.0f};
        cells[1] = {full, kWaveSamples, 1, nullptr, 0, 0.0f, 1.0f};
        // The name is a string literal and the cells are members, so this table must not reach
        // sound_table_free.
        table = {nullptr, const_cast<char*>(name), cells, 1, 2};
    }
};

constexpr float kPi = std::numbers::pi_v<float>;

// A four-stroke: a rounded pulse per cycle with a short ringing burst at its start.
float four_stroke_wave(float x) {
    // The phase makes the pulse start and end near zero: |sin 0.5246| is about 0.5 at both x = 0
    // and x = 1, so repeats join without a step. The burst's fade likewise reaches zero at x =
    // 0.25.
    float h = (std::fabs(std::sin(3.0f * kPi * x + 0.5246f)) - 0.5f) * 0.5f;
    if (x < 0.25f) h += std::sin(16.0f * kPi * x) * (1.0f - 4.0f * x);
    return h;
}

// A two-stroke: a sharp decaying burst, then nothing until the next firing.
float two_stroke_wave(float x) { return x < 0.25f ? std::sin(8.0f * kPi * x) * (1.0f - 4.0f * x) : 0.0f; }

}  // namespace

// Matches the path text exactly. Failures are not remembered, so a later call tries the file
// again, and count is left untouched on NULL.
const float* sound_sample_load(const char* path, int32_t* count) {
    for (const auto& s : sample_cache())
        if (s->path == path) {
            *count = int32_t(s->samples.size());
            return s->samples.data();
        }
    std::vector<float> samples = read_samples(path);
    if (samples.empty()) return nullptr;
    sample_cache().push_back(std::make_unique<CachedSample>(CachedSample{path, std::move(samples)}));
    *count = int32_t(sample_cache().back()->samples.size());
    return sample_cache().back()->samples.data();
}

// The table starts with null cells, a state sound_table_free accepts, so one cleanup covers a
// failure at any stage.
SoundTable* sound_table_parse(const char* name, const ScanSource& src, SoundSampleLoader load_sample) {
    SoundTable* t = static_cast<SoundTable*>(util_xmalloc(sizeof(SoundTable)));
    *t = SoundTable{nullptr, util_xstrdup(name), nullptr, 0, 0};
    Reader r{src, load_sample, t};
    if (!read_table(r)) {
        sound_table_free(t);
        return nullptr;
    }
    return t;
}

// Does not unlink the table from the cache list; freeing a cached one alone would leave the list
// pointing at dead memory.
void sound_table_free(SoundTable* t) {
    if (!t) return;
    if (t->cells)
        for (int32_t i = 0; i < t->rows * t->columns; i++) std::free(t->cells[i].remap);
    std::free(t->cells);
    std::free(t->name);
    std::free(t);
}

const SoundTable* sound_table_load(const char* name) {
    for (SoundTable* t = table_cache(); t; t = t->next)
        if (std::strcmp(t->name, name) == 0) return t;
    SoundTable* t = nullptr;
    if (path_name_is_safe(name[0] == '@' ? name + 1 : name)) {
        if (VfsFile* f = vfs_fopen(name, "rb")) {
            // The source reads from the open file, so parsing must finish before the close.
            t = sound_table_parse(name, scan_source_vfs(f), sound_sample_load);
            vfs_fclose(f);
        }
    }
    if (!t) {
        util_printf_message("Error reading '%.512s'", name);
        return nullptr;
    }
    // Linked only after a full parse, so lookups don't meet a partial table. From here the cache
    // owns it.
    t->next = table_cache();
    table_cache() = t;
    return t;
}

void sound_tables_free() {
    for (SoundTable* t = table_cache(); t;) {
        // Taken before the free, which destroys the link.
        SoundTable* next = t->next;
        sound_table_free(t);
        t = next;
    }
    table_cache() = nullptr;
}

// The static keeps the address valid for later calls, and sound_tables_free does not touch it.
const SoundTable* sound_table_four_stroke() {
    static const BuiltinTable t("default_four_stroke", four_stroke_wave);
    return &t.table;
}

const SoundTable* sound_table_two_stroke() {
    static const BuiltinTable t("default_two_stroke", two_stroke_wave);
    return &t.table;
}
