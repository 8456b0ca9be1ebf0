// A part as a POV-Ray "mesh2" block, for the editor's scene export.
#include "engine/model_draw.h"

#include "engine/model.h"
#include "engine/vfs.h"

namespace {

// One "name {" block of count vectors of size 2 or 3 (the drawn ones).
bool vectors(VfsFile* f, const char* title, const float* v, int32_t count, int size) {
    // A negative result from vfs_printf counts as failure and ends the block at once.
    bool ok = vfs_printf(f, "\t%s {\n\t\t%d\n", title, count) >= 0;
    for (int32_t i = 0; i < count && ok; i++) {
        const float* p = v + size * i;
        // Commas stand between vectors only, so the last one gets none.
        const char* sep = i + 1 < count ? "," : "";
        ok = (size == 3 ? vfs_printf(f, "\t\t<%f,%f,%f>%s\n", p[0], p[1], p[2], sep)
                        : vfs_printf(f, "\t\t<%f,%f>%s\n", p[0], p[1], sep)) >= 0;
    }
    return ok && vfs_printf(f, "\t}\n") >= 0;
}

}  // namespace

int model_export_pov(const ModelPart* part, VfsFile* f) {
    if (!part || !f) return 0;
    const int32_t n = part->vertex_count, t = part->triangle_count;
    // The && chain writes the sections in order and stops at the first failure. Since n is V, a
    // weighted part exports its drawn half, posed as it was last skinned, and not the pose half.
    bool ok = vfs_printf(f, "mesh2 {\n") >= 0 && vectors(f, "vertex_vectors", part->positions, n, 3) &&
              vectors(f, "normal_vectors", part->normals, n, 3) && vectors(f, "uv_vectors", part->texcoords, n, 2) &&
              vfs_printf(f, "\tface_indices {\n\t\t%d\n", t) >= 0;
    for (int32_t i = 0; i < t && ok; i++) {
        const int32_t* k = part->triangles + 3 * i;
        ok = vfs_printf(f, "\t\t<%d,%d,%d>%s\n", k[0], k[1], k[2], i + 1 < t ? "," : "") >= 0;
    }
    // Closes both the index list and the mesh, even with no triangles, but not after a failed
    // write.
    ok = ok && vfs_printf(f, "\t}\n}\n") >= 0;
    return ok ? 1 : 0;
}
