// ".zm" models: a model or nothing; every part's counts within the caps, every
// triangle index inside its part, every bone slot inside the file's bones with
// weights summing to one; skinning and reflection coordinates stay in bounds.
#include "engine/model.h"
#include "engine/model_math.h"
#include "engine/scan.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanMemory m = scan_memory(std::string_view(reinterpret_cast<const char*>(data), size));
    ModelPart* model = model_parse_zm("@fuzz.zm", scan_source_memory(&m));
    float centres[3 * kModelMaxBones] = {}, moves[3 * kModelMaxBones] = {}, turns[9 * kModelMaxBones] = {};
    for (int b = 0; b < kModelMaxBones; b++) turns[9 * b] = turns[9 * b + 4] = turns[9 * b + 8] = 1;
    const float eye[3] = {0, 5, 10}, at[3] = {0, 0, 0};
    for (ModelPart* p = model; p; p = p->next) {
        if (p->vertex_count < 0 || p->vertex_count > kModelMaxVertices) __builtin_trap();
        if (p->triangle_count < 0 || p->triangle_count > kModelMaxTriangles) __builtin_trap();
        if (p->bone_count < 0 || p->bone_count > kModelMaxBones) __builtin_trap();
        for (int32_t i = 0; i < 3 * p->triangle_count; i++)
            if (p->triangles[i] < 0 || p->triangles[i] >= p->vertex_count) __builtin_trap();
        if (p->weights) {
            for (int32_t v = 0; v < p->vertex_count; v++) {
                float sum = 0;
                for (int s = 0; s < 4; s++) {
                    int32_t k = p->bones[4 * v + s];
                    if (k < 0 || k >= p->bone_count) __builtin_trap();
                    sum += p->weights[4 * v + s];
                }
                if (!(std::fabs(sum - 1) < 1e-3f)) __builtin_trap();
            }
            model_skin_cpu(p, ModelBones{p->bone_count, centres, moves, turns});
        }
        if (p->envmap) model_envmap_coords(p, eye, at, turns);
    }
    model_free_parts(model);
    return 0;
}
