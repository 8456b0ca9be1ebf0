// The model cache: first parts by name, in load order, each with its levels of
// detail. Unlike textures, a model taken from the cache always moves to the
// current generation, so a model used by the track being loaded survives the
// purge that follows the load.
#include "engine/model.h"

#include "engine/message_log.h"
#include "engine/model_draw.h"
#include "engine/render_options.h"
#include "engine/vfs_index.h"
#include "platform/vorn_array.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The cache owns its models: a pointer from model_load is good until model_purge or the test reset
// frees that model.
DynArray g_cache;  // ModelPart*
bool g_cache_made = false;
// Models stamped 0 are passed over by model_purge, so what is loaded before the first
// model_next_generation stays, unless a later model_load stamps it anew.
int32_t g_generation = 0;

bool same_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops at the first string end, so this is true only when both ended together: "ab"
    // against "abc" compares 0 with 'c'.
    return *a == *b;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Inserts a level before the first one whose distance is not smaller.
void insert_level(ModelPart* model, ModelPart* level) {
    // Holding the link rather than the level lets an insertion at the head work like any other.
    // The ascending order matters because model_choose_lod stops at the first level that is too
    // far.
    ModelPart** at = &model->next_lod;
    while (*at && (*at)->lod_distance < level->lod_distance) at = &(*at)->next_lod;
    level->next_lod = *at;
    *at = level;
}

// The "_lod" files beside an "@" model, from the names list.
void find_levels(ModelPart* model, const char* name) {
    if (name[0] != '@') return;
    std::string rest = name + 1;
    size_t dot = rest.rfind('.');
    // A dot with a slash after it belongs to a directory, so "a.b/c" has no extension and gets no
    // levels.
    if (dot == std::string::npos || rest.find('/', dot) != std::string::npos) return;
    const std::string base = rest.substr(0, dot), ext = rest.substr(dot);
    const std::string prefix = base + "_lod";
    std::vector<std::string> seen;
    for (const char* const* n = vfs_list_names(); n && *n; n++) {
        if (std::strncmp(*n, prefix.c_str(), prefix.size()) != 0) continue;
        float distance;
        if (!model_lod_distance(*n, base.c_str(), ext.c_str(), &distance)) continue;
        std::string file = *n;
        // Levels are compared and read by their name without ".gz".
        if (ends_with(file, ".gz")) file.resize(file.size() - 3);
        bool again = false;  // "x_lod5.zm" and "x_lod5.zm.gz" are one level
        for (const std::string& s : seen) again = again || s == file;
        if (again) continue;
        // Noted before reading, so a file that fails is not tried again under its other spelling.
        seen.push_back(file);
        // Read directly rather than through model_load, so a level gets no cache entry and no
        // search for levels of its own.
        ModelPart* level = model_read_zm(("@" + file).c_str());
        // An unreadable level is left out; the model still loads.
        if (!level) continue;
        level->lod_distance = distance;
        insert_level(model, level);
    }
}

void free_model(ModelPart* model) {
    // The levels go first, because the link to them lives in the first part, which the next call
    // frees.
    model_free_lods(model->next_lod);
    model_free_parts(model);
}

void ensure_cache() {
    if (g_cache_made) return;
    vorn_array_init(&g_cache, int32_t(sizeof(ModelPart*)));
    g_cache_made = true;
}

}  // namespace

// With base "x" and ext ".zm", "x_lod5.zm.gz" loses ".gz", leaves the number "5" and gives 2^5 =
// 32. Fractions and negative numbers count too: "-1" gives 0.5.
int model_lod_distance(const char* name, const char* base, const char* ext, float* distance) {
    if (!name || !base || !ext) return 0;
    std::string n = name, prefix = std::string(base) + "_lod";
    if (n.compare(0, prefix.size(), prefix) != 0) return 0;
    if (ends_with(n, ".gz")) n.resize(n.size() - 3);
    // The length test stops prefix and extension from sharing characters, which would make the
    // subtraction below wrap around.
    if (!ends_with(n, ext) || n.size() < prefix.size() + std::strlen(ext)) return 0;
    std::string number = n.substr(prefix.size(), n.size() - prefix.size() - std::strlen(ext));
    // strtod would skip leading spaces, so they are refused here.
    if (number.empty() || std::isspace(static_cast<unsigned char>(number[0]))) return 0;
    char* end = nullptr;
    double x = std::strtod(number.c_str(), &end);
    // The whole text must be used up, so "5b" fails; strtod also accepts "inf" and "nan", which
    // isfinite turns away.
    if (end != number.c_str() + number.size() || !std::isfinite(x)) return 0;
    // 2^x must be a finite, normal distance.
    if (x < -126 || x > 127) return 0;
    *distance = float(std::exp2(x));
    return 1;
}

ModelPart* model_load(const char* name) {
    if (!name) return nullptr;
    ensure_cache();
    auto** items = vorn_array_items<ModelPart*>(&g_cache);
    for (int32_t i = 0; i < g_cache.count; i++) {
        ModelPart* m = items[i];
        bool exact = std::strcmp(m->name, name) == 0;
        if (!exact && !same_ignoring_case(m->name, name)) continue;
        if (!exact) util_printf_message("Warning: case mismatch on '%.900s'", name);
        m->generation = g_generation;
        return m;
    }
    ModelPart* m = model_read_zm(name);
    // A failed read leaves nothing in the cache, so the next call for the name tries the file
    // again.
    if (!m) return nullptr;
    m->generation = g_generation;
    m->lod_distance = 0;
    m->next_lod = nullptr;
    find_levels(m, name);
    if (!vorn_array_append(&g_cache, &m)) {
        // Without a cache entry nothing else would own the model and its levels.
        free_model(m);
        return nullptr;
    }
    return m;
}

void model_free_parts(ModelPart* part) {
    while (part) {
        // The link is inside the block about to be freed, so it is taken first.
        ModelPart* next = part->next;
        model_release_gl(part);
        std::free(part);
        part = next;
    }
}

void model_free_lods(ModelPart* part) {
    while (part) {
        ModelPart* next = part->next_lod;
        model_free_parts(part);
        part = next;
    }
}

int32_t model_generation() { return g_generation; }
void model_next_generation() { g_generation++; }

void model_purge() {
    if (!g_cache_made) return;
    auto** items = vorn_array_items<ModelPart*>(&g_cache);
    // Walking backwards, each removal shifts down only entries already looked at, and the load
    // order is kept. With five models, removing index 2 moves two pointers.
    for (int32_t i = g_cache.count - 1; i >= 0; i--) {
        ModelPart* m = items[i];
        if (m->generation == 0 || m->generation == g_generation) continue;
        if (g_render.debug_level >= 1) vorn_log("deleting model %.900s\n", m->name);
        free_model(m);
        std::memmove(items + i, items + i + 1, sizeof(ModelPart*) * size_t(g_cache.count - i - 1));
        g_cache.count--;
    }
}

// Before the first load the array has not been set up, so its count is not read.
int32_t model_cache_count() { return g_cache_made ? g_cache.count : 0; }
ModelPart* model_cache_at(int32_t i) {
    if (i < 0 || i >= model_cache_count()) return nullptr;
    return vorn_array_items<ModelPart*>(&g_cache)[i];
}

void model_reset_for_tests() {
    if (g_cache_made) {
        auto** items = vorn_array_items<ModelPart*>(&g_cache);
        for (int32_t i = 0; i < g_cache.count; i++) free_model(items[i]);
        vorn_array_free(&g_cache);
        // Makes the next model_load set the array up again.
        g_cache_made = false;
    }
    g_generation = 0;
}
