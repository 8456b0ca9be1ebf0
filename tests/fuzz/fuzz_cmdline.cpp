// The command line: arguments split from the input at NUL bytes. Every parse
// ends with -1, 0 or 1, a code of 1 comes with a message, and the values stay
// in the ranges the options promise.
#include "race/app_hooks.h"
#include "race/cmdline.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // The program name takes slot 0, as in a real argv, so the first piece of the input becomes
    // argument 1.
    std::vector<std::string> args = {"skarvo"};
    std::string current;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    // The last piece has no NUL after it, so it is added here even when empty: the bytes "a", NUL,
    // NUL, "b" give "a", "" and "b", and an empty input gives one empty argument.
    args.push_back(current);
    std::vector<char*> argv;
    // The pointers are taken only once args is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (std::string& a : args) argv.push_back(a.data());
    // Ends the array as main's argv ends; the count passed below leaves this entry out.
    argv.push_back(nullptr);

    RenderOptions render;
    CmdLineOptions opts;
    LoopOptions loop;
    int mmx = 1;
    std::string err;
    app_hooks_reset();
    int code = app_parse_cmdline(int(args.size()), argv.data(), {&render, &opts, &loop, &mmx}, &err);
    if (code < -1 || code > 1) __builtin_trap();
    if (code == 1 && err.empty()) __builtin_trap();
    if (code == 0 && !opts.open_home) __builtin_trap();
    if (render.erode_strength < 0 || render.erode_strength > 100) __builtin_trap();
    if (render.roost_frequency < 0 || render.roost_frequency > 1000) __builtin_trap();
    if (render.texture_detail_level < 0 || render.texture_detail_level > 4) __builtin_trap();
    if (render.ground_texture_detail_level < 0 || render.ground_texture_detail_level > 4) __builtin_trap();
    // Written as a negated range so that a NaN, which fails both comparisons, traps too.
    if (!(render.lod_scale >= 0.000001f && render.lod_scale <= 1000000.0f)) __builtin_trap();
    if (!(opts.fake_lag >= 0 && opts.fake_lag <= 1)) __builtin_trap();
    if (opts.fake_loss < 0 || opts.fake_loss > 100) __builtin_trap();
    if (render.window_width < 0 || render.window_width > 16384) __builtin_trap();
    if (render.window_height < 0 || render.window_height > 16384) __builtin_trap();
    if (loop.colour_depth < 0 || loop.colour_depth > 32) __builtin_trap();
    // Zero and negative rates pass, but a positive one must lie within 0.001 to 10000: 0.0005
    // traps.
    if (!std::isfinite(loop.lock_fps) || (loop.lock_fps > 0 && loop.lock_fps < 0.001f) || loop.lock_fps > 10000)
        __builtin_trap();
    for (float c : loop.chase_center)
        if (!std::isfinite(c)) __builtin_trap();
    return 0;
}
