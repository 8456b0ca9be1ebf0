/*
 * Picks the level of detail to draw and fills a part's vertex arrays in place, keeping no state
 * between calls. Tangents come first: they need the file's texture coordinates, and skinning reads
 * them from the pose half. Skinning then rebuilds the drawn half from that pose. Reflection
 * coordinates come last, since they read the drawn positions and normals and overwrite the texture
 * coordinates.
 */
#include "engine/model_math.h"

#include "engine/model.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTiny = 1.0f / 1048576.0f;  // 2^-20
constexpr float kTwoPi = 6.283185307179586f;

struct V3 {
    float x, y, z;
};
V3 load(const float* p) { return {p[0], p[1], p[2]}; }
void store(float* p, V3 v) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Unit length, or unchanged when it has none.
V3 normalised(V3 v) {
    float l = std::sqrt(dot(v, v));
    // A zero vector would otherwise divide by zero.
    return l > 0 ? v * (1.0f / l) : v;
}
// M v with M's columns m[0..2], m[3..5], m[6..8].
V3 turn(const float* m, V3 v) {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

}  // namespace

const ModelPart* model_choose_lod(const ModelPart* model, const float eye[3], const float position[3], float scale,
                                  float bias) {
    if (!model) return nullptr;
    V3 d = load(position) - load(eye);
    float reach = scale * std::sqrt(dot(d, d));
    const ModelPart* at = model;
    while (at->next_lod) {
        float D = at->next_lod->lod_distance - bias;
        // D <= 0 is tested apart because squaring loses the sign. With scale 1, bias 4 and levels
        // at 32 and 64, a distance of 30 passes the first (900 >= 28 * 28 = 784) and stops before
        // the second (900 < 60 * 60 = 3600).
        if (!(D <= 0 || reach * reach >= D * D)) break;
        at = at->next_lod;
    }
    return at;
}

void model_skin_cpu(ModelPart* part, const ModelBones& bones) {
    if (!part->weights) return;
    const int32_t n = part->vertex_count;
    for (int32_t i = 0; i < n; i++) {
        // Reading from entry n + i, the untouched pose, keeps repeated draws from adding up.
        V3 p0 = load(part->positions + 3 * (n + i));
        V3 n0 = load(part->normals + 3 * (n + i));
        V3 t0 = load(part->tangents + 3 * (n + i));
        V3 p{0, 0, 0}, nn{0, 0, 0}, tt{0, 0, 0};
        for (int s = 0; s < 4; s++) {
            float w = part->weights[4 * i + s];
            int32_t k = part->bones[4 * i + s];
            // Written as !(w > 0) so that a NaN weight is skipped as well.
            if (!(w > 0) || k < 0 || k >= bones.count) continue;
            const float* m = bones.rotations + 9 * k;
            // The vertex turns about its bone's centre before being moved; normals and tangents
            // are directions and only turn.
            p = p + (turn(m, p0 - load(bones.centres + 3 * k)) + load(bones.translations + 3 * k)) * w;
            nn = nn + turn(m, n0) * w;
            tt = tt + turn(m, t0) * w;
        }
        store(part->positions + 3 * i, p);
        // A blend of differently turned unit vectors comes out shorter than one.
        store(part->normals + 3 * i, normalised(nn));
        store(part->tangents + 3 * i, normalised(tt));
    }
}

void model_compute_tangents(ModelPart* part) {
    const int32_t n = part->vertex_count;
    float* tan = part->tangents;
    // The triangles add into the array, so it must start at zero.
    std::memset(tan, 0, sizeof(float) * 3 * size_t(n));
    const float* pos = part->positions;
    const float* uv = part->texcoords;
    for (int32_t t = 0; t < part->triangle_count; t++) {
        const int32_t* idx = part->triangles + 3 * t;
        V3 p0 = load(pos + 3 * idx[0]), p1 = load(pos + 3 * idx[1]), p2 = load(pos + 3 * idx[2]);
        V3 e1 = p1 - p0, e2 = p2 - p0;
        float du1 = uv[2 * idx[1]] - uv[2 * idx[0]], dv1 = uv[2 * idx[1] + 1] - uv[2 * idx[0] + 1];
        float du2 = uv[2 * idx[2]] - uv[2 * idx[0]], dv2 = uv[2 * idx[2] + 1] - uv[2 * idx[0] + 1];
        float det = du1 * dv2 - du2 * dv1;
        V3 T;
        if (std::fabs(det) >= kTiny) {
            T = (e1 * dv2 - e2 * dv1) * (1.0f / det);
            V3 B = (e2 * du1 - e1 * du2) * (1.0f / det);
            // Mirrored texture coordinates make det negative and T point backwards. With du1 = -1,
            // dv2 = 1 and the others 0, det is -1 and T is -e1, which the flip turns into e1.
            if (!(dot(cross(T, B), cross(e1, e2)) > 0)) T = T * -1.0f;
        } else {
            // No usable texture gradient: the longer edge, scaled down so that
            // any real tangent of a neighbour outweighs it.
            float l1 = dot(e1, e1), l2 = dot(e2, e2);
            // All three corners coincide, so no edge gives a direction; a tiny x axis keeps the
            // sum from being zero.
            if (l1 == 0 && l2 == 0)
                T = {kTiny, 0, 0};
            else
                T = normalised(l2 < l1 ? e1 : e2) * kTiny;
        }
        // Vertices shared by triangles collect the sum of their tangents, which the final pass
        // brings to unit length.
        for (int k = 0; k < 3; k++) store(tan + 3 * idx[k], load(tan + 3 * idx[k]) + T);
    }
    for (int32_t i = 0; i < n; i++) store(tan + 3 * i, normalised(load(tan + 3 * i)));
    if (part->weights) std::memcpy(tan + 3 * n, tan, sizeof(float) * 3 * size_t(n));
}

void model_envmap_coords(ModelPart* part, const float eye[3], const float position[3], const float rotation[9]) {
    // Read row by row, unlike the bone matrices that turn() takes by columns.
    const float* R = rotation;
    V3 d = load(position) - load(eye);
    // R^T d: the eye-to-model vector in model space.
    V3 v{R[0] * d.x + R[3] * d.y + R[6] * d.z, R[1] * d.x + R[4] * d.y + R[7] * d.z,
         R[2] * d.x + R[5] * d.y + R[8] * d.z};
    for (int32_t i = 0; i < part->vertex_count; i++) {
        V3 p = load(part->positions + 3 * i), nrm = load(part->normals + 3 * i);
        V3 e = v + p;
        // Mirrors the eye-to-vertex vector about the normal, which must have unit length for this
        // to hold.
        V3 r = e - nrm * (2.0f * dot(e, nrm));
        V3 w = normalised({R[0] * r.x + R[1] * r.y + R[2] * r.z, R[3] * r.x + R[4] * r.y + R[5] * r.z,
                           R[6] * r.x + R[7] * r.y + R[8] * r.z});
        // Rounding can push w.y just past 1, where acos gives NaN. A level reflection along x has
        // angle 0.25 and lands at (0.75, 0.5).
        float angle = std::acos(w.y < -1 ? -1 : (w.y > 1 ? 1 : w.y)) / kTwoPi;
        float hl = std::sqrt(w.x * w.x + w.z * w.z);
        // Straight up or down has no horizontal direction: the map's centre line.
        float hx = hl > 0 ? w.x / hl : 0, hz = hl > 0 ? w.z / hl : 0;
        part->texcoords[2 * i] = angle * hx + 0.5f;
        part->texcoords[2 * i + 1] = angle * hz + 0.5f;
    }
}
