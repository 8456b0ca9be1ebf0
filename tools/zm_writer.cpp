/*
 * Turns a model into line-based text: a header, then for each part a material line with its
 * counts, the vertices and the triangles. Every float passes through put, which keeps the numbers
 * short. The two counting functions walk the same parts separately and write nothing.
 */
#include "tools/zm_writer.h"

#include <cmath>
#include <cstdio>

namespace {

// A number with at most three decimals (a third of a millimetre in feet) and
// no trailing zeros ("0.5", "-2", "0").
void put(std::string* out, float value) {
    char buf[48];
    // Rounding comes first so that -0.0004 is already -0 when the next line tests for it; printf
    // alone would give "-0.000".
    double v = std::round(double(value) * 1000.0) / 1000.0;
    if (v == 0) v = 0;  // no "-0"
    // Three decimals guarantee a point where the stripping of zeros stops: "100.000" becomes
    // "100", not "1".
    int n = std::snprintf(buf, sizeof buf, "%.3f", v);
    while (n > 0 && buf[n - 1] == '0') n--;
    if (n > 0 && buf[n - 1] == '.') n--;
    out->append(buf, size_t(n));
}

void put_int(std::string* out, int64_t v) { out->append(std::to_string(v)); }

}  // namespace

std::string zm_encode(const ZmModel& model) {
    std::string s;
    if (model.bones > 0)
        s = "ZM2 " + std::to_string(model.bones) + " " + (model.rig.empty() ? "rig" : model.rig) + "\n";
    else
        s = "ZM1\n";
    for (const ZmPart& part : model.parts) {
        const Mesh& m = part.mesh;
        if (m.verts.empty() || m.tris.empty()) continue;
        for (float v : {part.material, part.alpha, part.colour[0], part.colour[1], part.colour[2]}) {
            put(&s, v);
            s += ' ';
        }
        put_int(&s, int64_t(m.verts.size()));
        s += ' ';
        put_int(&s, int64_t(m.tris.size() / 3));
        s += '\n';
        for (const MeshVertex& v : m.verts) {
            // The file stores v as 1 - v.
            const float f[8] = {v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z, v.u, 1.0f - v.v};
            for (int i = 0; i < 8; i++) {
                if (i) s += ' ';
                put(&s, f[i]);
            }
            // A skinned vertex gets one weight for each bone of the model, in bone order, with 0
            // where it has no share. Shares naming the same bone are added up.
            for (int32_t b = 0; b < model.bones; b++) {
                float w = 0;
                for (int k = 0; k < v.w.count; k++)
                    if (v.w.share[k].bone == b) w += v.w.share[k].weight;
                s += ' ';
                put(&s, w);
            }
            s += '\n';
        }
        // Indices count from the part's own first vertex, not from the start of the file.
        for (size_t i = 0; i < m.tris.size(); i += 3) {
            put_int(&s, m.tris[i]);
            s += ' ';
            put_int(&s, m.tris[i + 1]);
            s += ' ';
            put_int(&s, m.tris[i + 2]);
            s += '\n';
        }
    }
    return s;
}

// Parts that zm_encode leaves out count here too: one with vertices but no triangles still adds
// its vertices.
int64_t zm_vertex_count(const ZmModel& model) {
    int64_t n = 0;
    for (const ZmPart& p : model.parts) n += int64_t(p.mesh.verts.size());
    return n;
}

int64_t zm_triangle_count(const ZmModel& model) {
    int64_t n = 0;
    for (const ZmPart& p : model.parts) n += int64_t(p.mesh.tris.size() / 3);
    return n;
}
