// Reading ".zm" files into part chains. Vertices and triangles are read into
// growing buffers first, so a count in a header never allocates more than the
// file really holds; the part's block is allocated once the part is complete.
#include "engine/model.h"

#include "engine/message_log.h"
#include "engine/model_math.h"
#include "engine/scan.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct PartHeader {
    float material, second, r, g, b;
    int vertices, triangles;
};

// One vertex as the file gives it, with its four weight slots.
struct FileVertex {
    float p[3], n[3], uv[2];
    float w[4];
    int32_t bone[4];
};

bool finite_all(const float* v, int n) {
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i])) return false;
    return true;
}

template <class T>
T* carve(char*& at, size_t count) {
    T* p = reinterpret_cast<T*>(at);
    at += sizeof(T) * count;
    return p;
}

// The block for a part: the record, its arrays and its name.
ModelPart* alloc_part(const char* name, int32_t v, int32_t t, int32_t bones) {
    const size_t drawn = size_t(v) * (bones > 0 ? 2 : 1);
    const size_t name_len = std::strlen(name) + 1;
    size_t bytes = sizeof(ModelPart) + sizeof(float) * (drawn * 9 + size_t(v) * 2) + sizeof(int32_t) * size_t(t) * 3 +
                   name_len;
    if (bones > 0) bytes += (sizeof(float) + sizeof(int32_t)) * size_t(v) * 4;
    char* block = static_cast<char*>(util_xmalloc(bytes));
    auto* part = reinterpret_cast<ModelPart*>(block);
    std::memset(part, 0, sizeof *part);
    char* at = block + sizeof(ModelPart);
    part->positions = carve<float>(at, drawn * 3);
    part->normals = carve<float>(at, drawn * 3);
    part->tangents = carve<float>(at, drawn * 3);
    part->texcoords = carve<float>(at, size_t(v) * 2);
    if (bones > 0) {
        part->weights = carve<float>(at, size_t(v) * 4);
        part->bones = carve<int32_t>(at, size_t(v) * 4);
    }
    part->triangles = carve<int32_t>(at, size_t(t) * 3);
    part->name = at;
    std::memcpy(part->name, name, name_len);
    part->vertex_count = v;
    part->triangle_count = t;
    part->bone_count = bones;
    return part;
}

// The four slots of a vertex from its B weights: each positive weight takes the
// slot holding the smallest weight (the first on ties); then normalised.
// Returns 1 when a weight pushed out an earlier one.
int fill_slots(FileVertex* v, const float* w, int32_t bones) {
    int crowded = 0;
    for (int s = 0; s < 4; s++) {
        v->w[s] = 0;
        v->bone[s] = 0;
    }
    for (int32_t b = 0; b < bones; b++) {
        if (!(w[b] > 0)) continue;
        int slot = 0;
        for (int s = 1; s < 4; s++)
            if (v->w[s] < v->w[slot]) slot = s;
        if (v->w[slot] != 0) crowded = 1;
        v->w[slot] = w[b];
        v->bone[slot] = b;
    }
    float sum = v->w[0] + v->w[1] + v->w[2] + v->w[3];
    for (int s = 0; s < 4; s++) v->w[s] = sum > 0 ? v->w[s] / sum : 0.25f;
    return crowded;
}

// The rest of a part after its header; NULL when anything is missing or wrong.
ModelPart* read_body(const ScanSource& src, const char* name, const PartHeader& h, int32_t bones) {
    if (h.vertices < 0 || h.vertices > kModelMaxVertices || h.triangles < 0 || h.triangles > kModelMaxTriangles)
        return nullptr;
    const float head[5] = {h.material, h.second, h.r, h.g, h.b};
    if (!finite_all(head, 5)) return nullptr;
    std::vector<FileVertex> verts;
    verts.reserve(size_t(h.vertices < 4096 ? h.vertices : 4096));
    bool warned = false;
    for (int i = 0; i < h.vertices; i++) {
        FileVertex v;
        if (scan_from(src, "%f %f %f %f %f %f %f %f", &v.p[0], &v.p[1], &v.p[2], &v.n[0], &v.n[1], &v.n[2], &v.uv[0],
                      &v.uv[1]) != 8 ||
            !finite_all(v.p, 8))
            return nullptr;
        v.uv[1] = 1.0f - v.uv[1];
        float w[kModelMaxBones];
        for (int32_t b = 0; b < bones; b++)
            if (scan_from(src, "%f", &w[b]) != 1 || !std::isfinite(w[b])) return nullptr;
        if (bones > 0 && fill_slots(&v, w, bones) && !warned) {
            util_printf_message("Warning: vertex with more than 4 bone influences in '%.900s'", name);
            warned = true;
        }
        verts.push_back(v);
    }
    std::vector<int32_t> tris;
    tris.reserve(size_t(h.triangles < 4096 ? h.triangles : 4096) * 3);
    for (int i = 0; i < h.triangles; i++) {
        int a, b, c;
        if (scan_from(src, "%d %d %d", &a, &b, &c) != 3) return nullptr;
        // An index outside the part would make drawing read past its arrays.
        for (int k : {a, b, c})
            if (k < 0 || k >= h.vertices) return nullptr;
        tris.push_back(a);
        tris.push_back(b);
        tris.push_back(c);
    }

    ModelPart* part = alloc_part(name, h.vertices, h.triangles, bones);
    const int32_t n = h.vertices;
    for (int32_t i = 0; i < n; i++) {
        const FileVertex& v = verts[size_t(i)];
        std::memcpy(part->positions + 3 * i, v.p, sizeof v.p);
        std::memcpy(part->normals + 3 * i, v.n, sizeof v.n);
        std::memcpy(part->texcoords + 2 * i, v.uv, sizeof v.uv);
        if (bones > 0) {
            std::memcpy(part->weights + 4 * i, v.w, sizeof v.w);
            std::memcpy(part->bones + 4 * i, v.bone, sizeof v.bone);
        }
    }
    if (!tris.empty()) std::memcpy(part->triangles, tris.data(), sizeof(int32_t) * tris.size());
    part->material = h.material;
    part->envmap = h.material == kModelEnvMapped;
    part->colour[0] = h.r;
    part->colour[1] = h.g;
    part->colour[2] = h.b;
    part->colour[3] = h.material >= 0 ? 1.0f : h.second;
    part->list_allowed = bones == 0 && h.material >= 0;
    // The pose half starts as the drawn half; tangents are computed over both.
    if (bones > 0) {
        std::memcpy(part->positions + 3 * n, part->positions, sizeof(float) * 3 * size_t(n));
        std::memcpy(part->normals + 3 * n, part->normals, sizeof(float) * 3 * size_t(n));
    }
    model_compute_tangents(part);
    return part;
}

// The old headerless form: "V T" and one white part with exponent 32.
ModelPart* read_old_form(const ScanSource& src, const char* name) {
    PartHeader h{32, 1, 1, 1, 1, 0, 0};
    if (scan_from(src, "%d %d", &h.vertices, &h.triangles) != 2) return nullptr;
    ModelPart* part = read_body(src, name, h, 0);
    if (part) part->list_allowed = 1;
    return part;
}

}  // namespace

ModelPart* model_read_part(const ScanSource& src, const char* name, int32_t bones) {
    if (bones < 0 || bones > kModelMaxBones) return nullptr;
    PartHeader h;
    if (scan_from(src, " %f %f %f %f %f %d %d", &h.material, &h.second, &h.r, &h.g, &h.b, &h.vertices, &h.triangles) !=
        7)
        return nullptr;
    return read_body(src, name, h, bones);
}

ModelPart* model_parse_zm(const char* name, const ScanSource& src) {
    if (!name) return nullptr;
    if (src.peekc(src.ctx) != 'Z') return read_old_form(src, name);
    int version = 0;
    if (scan_from(src, "ZM%d", &version) != 1) return nullptr;
    int bones = 0;
    if (version == 2) {
        char word[1024];
        if (scan_from(src, " %d %1023s", &bones, word) != 2) return nullptr;
        if (bones < 0 || bones > kModelMaxBones) {
            vorn_log("'%.900s' has %d bones, more than the %d a model may have\n", name, bones, kModelMaxBones);
            return nullptr;
        }
    } else if (version != 1) {
        return nullptr;
    }
    ModelPart* first = nullptr;
    ModelPart** tail = &first;
    while (ModelPart* part = model_read_part(src, name, bones)) {
        *tail = part;
        tail = &part->next;
        if (part->envmap) first->envmap = 1;
    }
    return first;
}

ModelPart* model_read_zm(const char* name) {
    if (!name) return nullptr;
    VfsFile* f = vfs_fopen(name, "rb");
    if (!f) return nullptr;
    ModelPart* m = model_parse_zm(name, scan_source_vfs(f));
    vfs_fclose(f);
    return m;
}

const char* model_name(const ModelPart* part) { return part ? part->name : nullptr; }
