/*
 * Turns the track's decal list into records whose textures are loaded, and files their indices
 * into an 8 x 8 grid of world squares by bounding box. Parsing fills t->decals first and then
 * inserts the indices; page building can then ask for the decals near a rectangle. Inserting and
 * removing also put the covered ground pages out of date. The grid holds positions in t->decals,
 * so a change that shifts those positions needs a rebuild. Queries share two lists in the record,
 * so one result ends when the next is made.
 */
#include "world/terrain_decals.h"

#include "engine/scan.h"
#include "world/terrain_pages.h"
#include "world/track_assets.h"
#include "world/track_objects.h"
#include "engine/vfs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

Decal* decal_at(const TerrainRecord* t, int32_t i) { return static_cast<Decal*>(vorn_array_at(&t->decals, i)); }

// Without an installed loader this gives 0, the same answer as a texture that cannot be loaded.
uint32_t texture_or_none(const std::string& name) {
    return g_track_assets.texture_load ? g_track_assets.texture_load(name.c_str()) : 0;
}

// The companion texture: the name's extension replaced by base + ".png", else base + ".ppm".
uint32_t companion(const std::string& name, const char* base) {
    // Only the last dot counts: "dirt.png" with "_tnorm" tries "dirt_tnorm.png", then
    // "dirt_tnorm.ppm". 0 means neither was found.
    size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (uint32_t id = texture_or_none(stem + base + ".png")) return id;
    return texture_or_none(stem + base + ".ppm");
}

int round_int(float v) {
    float r = std::round(v);
    // The negated test also catches NaN. Both limits keep the cast within int, where a larger
    // float would be undefined behaviour.
    if (!(r > -1.0e9f)) return -1000000000;
    if (r > 1.0e9f) return 1000000000;
    return int(r);
}

// Appends, then moves larger entries up one place: 3 into 1, 4, 7 gives 1, 3, 4, 7. The ascending
// order is what the merge in terrain_decal_grid_query relies on. A value already present is not
// detected, so remove a decal before inserting it again.
void insert_sorted(DynArray* cell, int32_t value) {
    if (!vorn_array_append(cell, &value)) return;
    int32_t* a = vorn_array_items<int32_t>(cell);
    int32_t i = cell->count - 1;
    while (i > 0 && a[i - 1] > value) {
        a[i] = a[i - 1];
        i--;
    }
    a[i] = value;
}

// Both ends are inclusive. A decal reaching past the world's edge lands in the border cells,
// because terrain_decal_cell clamps.
void cell_range(const TerrainRecord* t, const Decal* d, int* x0, int* x1, int* z0, int* z1) {
    float hx, hz;
    terrain_decal_half_extents(d, &hx, &hz);
    *x0 = terrain_decal_cell(t, d->x - hx);
    *x1 = terrain_decal_cell(t, d->x + hx);
    *z0 = terrain_decal_cell(t, d->z - hz);
    *z1 = terrain_decal_cell(t, d->z + hz);
}

}  // namespace

// In a world 1024 feet across, 300 gives 2.34 and so cell 2; -5 gives 0, and 1024 gives 8, clamped
// to 7. NaN fails the first test and gives 0.
int terrain_decal_cell(const TerrainRecord* t, float v) {
    float c = std::floor(v / t->world_size * 8.0f);
    if (!(c >= 0.0f)) return 0;
    if (c > 7.0f) return 7;
    return int(c);
}

// Half sides of the upright box around the turned rectangle. With size1 10 and size2 2 the patch
// is 20 wide and 10 long: angle 0 gives 10 and 5, a quarter turn 5 and 10. Taking each term's
// absolute value keeps the result positive for negative sizes too.
void terrain_decal_half_extents(const Decal* d, float* hx, float* hz) {
    *hx = std::fabs(d->cosine * d->size1 * d->size2 / 2) + std::fabs(d->sine * d->size1 / 2);
    *hz = std::fabs(d->cosine * d->size1 / 2) + std::fabs(d->sine * d->size1 * d->size2 / 2);
}

void terrain_decal_bounds(TerrainRecord* t, int32_t decal) {
    const Decal* d = decal_at(t, decal);
    float hx, hz;
    terrain_decal_half_extents(d, &hx, &hz);
    float c = t->cell_size;
    // Feet become the nearest sample index: with 2-foot cells, x 100 and half extent 5 give
    // samples 48 to 53.
    terrain_invalidate_pages(t, round_int((d->x - hx) / c), round_int((d->z - hz) / c), round_int((d->x + hx) / c),
                             round_int((d->z + hz) / c));
}

void terrain_decal_grid_insert(TerrainRecord* t, int32_t decal) {
    terrain_decal_bounds(t, decal);
    int x0, x1, z0, z1;
    cell_range(t, decal_at(t, decal), &x0, &x1, &z0, &z1);
    for (int cz = z0; cz <= z1; cz++)
        for (int cx = x0; cx <= x1; cx++) insert_sorted(&t->decal_grid[cz][cx], decal);
}

// The cells are worked out from the decal's present fields, so call this before moving, turning or
// resizing it, and insert afterwards. That order also puts the pages at both the old and the new
// place out of date. The decal itself stays in t->decals.
void terrain_decal_grid_remove(TerrainRecord* t, int32_t decal) {
    terrain_decal_bounds(t, decal);
    int x0, x1, z0, z1;
    cell_range(t, decal_at(t, decal), &x0, &x1, &z0, &z1);
    for (int cz = z0; cz <= z1; cz++)
        for (int cx = x0; cx <= x1; cx++) {
            DynArray* cell = &t->decal_grid[cz][cx];
            int32_t* a = vorn_array_items<int32_t>(cell);
            int32_t w = 0;
            // Compacts in place, which keeps the remaining indices ascending.
            for (int32_t i = 0; i < cell->count; i++)
                if (a[i] != decal) a[w++] = a[i];
            cell->count = w;
        }
}

// Puts pages out of date under the present decals only; ground that a deleted or moved decal used
// to cover is not marked here.
void terrain_decal_rebuild_grid(TerrainRecord* t) {
    for (auto& row : t->decal_grid)
        for (DynArray& cell : row) cell.count = 0;
    for (int32_t i = 0; i < t->decals.count; i++) terrain_decal_grid_insert(t, i);
}

const DynArray* terrain_decal_grid_query(TerrainRecord* t, float x0, float z0, float x1, float z1) {
    int cx0 = terrain_decal_cell(t, x0), cx1 = terrain_decal_cell(t, x1);
    int cz0 = terrain_decal_cell(t, z0), cz1 = terrain_decal_cell(t, z1);
    // Within one cell the cell's own list is returned without a copy, so the caller must not alter
    // it. Results are by cell, and may include decals that miss the rectangle itself.
    if (cx0 == cx1 && cz0 == cz1) return &t->decal_grid[cz0][cx0];
    t->decal_query.count = 0;
    for (int cz = cz0; cz <= cz1; cz++)
        for (int cx = cx0; cx <= cx1; cx++) {
            // Merge the cell's ascending list into the result through the scratch list.
            const DynArray* cell = &t->decal_grid[cz][cx];
            // The result so far becomes the input and the other list is refilled, so nothing is
            // overwritten while being read.
            std::swap(t->decal_query, t->decal_scratch);
            t->decal_query.count = 0;
            const int32_t* a = vorn_array_items<int32_t>(&t->decal_scratch);
            const int32_t* b = vorn_array_items<int32_t>(cell);
            int32_t i = 0, j = 0;
            while (i < t->decal_scratch.count || j < cell->count) {
                int32_t v;
                if (j >= cell->count || (i < t->decal_scratch.count && a[i] < b[j]))
                    v = a[i++];
                else if (i >= t->decal_scratch.count || b[j] < a[i])
                    v = b[j++];
                else {
                    // A decal spanning both cells is at the head of both lists; advancing both
                    // yields it once. Merging 1, 4 with 2, 4 gives 1, 2, 4.
                    v = a[i++];
                    j++;
                }
                vorn_array_append(&t->decal_query, &v);
                a = vorn_array_items<int32_t>(&t->decal_scratch);
            }
        }
    return &t->decal_query;
}

void terrain_parse_decals(TerrainRecord* t, const ScanSource& src) {
    vorn_array_init(&t->decals, int32_t(sizeof(Decal)));
    vorn_array_init(&t->decal_query, int32_t(sizeof(int32_t)));
    vorn_array_init(&t->decal_scratch, int32_t(sizeof(int32_t)));
    for (auto& row : t->decal_grid)
        for (DynArray& cell : row) vorn_array_init(&cell, int32_t(sizeof(int32_t)));
    float x, z, angle, size1, size2;
    char name[1024];
    // Reading stops at the first entry that does not give all six values. The width 1023 leaves
    // room for the terminator in name.
    while (scan_from(src, " [ %f %f ] %f %f %f %1023s ", &x, &z, &angle, &size1, &size2, name) == 6) {
        // A decal that is not a finite patch cannot be painted: the reading ends there.
        if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(angle) || !std::isfinite(size1) ||
            !std::isfinite(size2) || std::fabs(size1) > 1.0e6f || std::fabs(size2) > 1.0e6f)
            break;
        // Zeroed so that the image and texture fields read as "none" unless a loader below fills
        // them; the test before the append depends on it.
        Decal d{};
        d.x = x;
        d.z = z;
        d.angle = angle;
        d.size1 = size1;
        d.size2 = size2;
        d.sine = std::sin(angle);
        d.cosine = std::cos(angle);
        // The buffer is reused by the next entry, so the record needs the interned string.
        d.name = track_intern(name);
        if (t->texture_method == 1) {
            if (g_track_assets.image_load) g_track_assets.image_load(name, &d.image, &d.image_width, &d.image_height);
        } else {
            d.texture = texture_or_none(name);
            if (t->ground_normal_maps && d.texture) {
                d.normal_texture = companion(name, "_tnorm");
                d.specular_texture = companion(name, "_tspec");
            }
        }
        // A skipped entry takes no index, so grid indices count kept decals, not file entries.
        if (!d.image && !d.texture) continue;
        vorn_array_append(&t->decals, &d);
    }
    for (int32_t i = 0; i < t->decals.count; i++) terrain_decal_grid_insert(t, i);
}

void terrain_read_decals(TerrainRecord* t, const char* folder) {
    VfsFile* f = terrain_open(folder, "decals", "rb", 0);
    if (!f) return;
    terrain_parse_decals(t, scan_source_vfs(f));
    vfs_fclose(f);
}

// Writes the layout that terrain_parse_decals reads, one decal a line. A name read from the file
// has at most 1023 characters, leaving 277 bytes of buf for the numbers.
std::string terrain_decals_text(const TerrainRecord* t) {
    std::string s;
    char buf[1300];
    for (int32_t i = 0; i < t->decals.count; i++) {
        const Decal* d = decal_at(t, i);
        std::snprintf(buf, sizeof buf, "[%f %f] %f %f %f %s\n", d->x, d->z, d->angle, d->size1, d->size2,
                      d->name ? d->name : "null");
        s += buf;
    }
    return s;
}
