// The formatted reader: with the formats the game uses and with formats taken
// from the input, no conversion writes outside its destination, the result is
// -1 or an assignment count, and no more bytes are taken than exist.
#include "engine/scan.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void check(const char* fmt, std::string_view input) {
    ScanMemory m = scan_memory(input);
    ScanSource src = scan_source_memory(&m);
    // Destinations sized from the format, strings deliberately small.
    std::vector<ScanArg> args;
    std::vector<std::vector<unsigned char>> store;
    size_t pos = 0, conversions = 0;
    for (;;) {
        ScanSpec s = scan_next_spec(fmt, pos);
        if (s.type == ScanSpec::end || s.type == ScanSpec::invalid) break;
        pos = s.next;
        if (s.type != ScanSpec::conversion || s.suppress) continue;
        ScanKind k = scan_spec_kind(s);
        size_t bytes = k == ScanKind::chars ? 1 + conversions % 9 : sizeof(long double);
        store.emplace_back(bytes);
        args.push_back({k, store.back().data(), bytes});
        conversions++;
    }
    // Stored pointers stay valid: the vectors' buffers do not move with the outer vector.
    int r = scan_run(src, fmt, args.data(), args.size());
    if (r < -1 || r > int(args.size())) __builtin_trap();
    if (m.pos > m.size) __builtin_trap();
}

const char* const kFormats[] = {
    "%d", "%d %d", " %1023s ", "%15s", " %80s ", "%f", " [ %f %f %f ] %f %f ", " %1[#]%*[^\n]",
    "%f %f %f %n", "\"%1023[^\"]\"", "%i%o%x%X%c%5c%hd%lf%Lf%n%%",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (const char* f : kFormats) check(f, in);
    // A format from the input: its first line (without NULs), the rest as input.
    size_t nl = in.find('\n');
    if (nl != std::string_view::npos) {
        std::string fmt(in.substr(0, nl));
        fmt.erase(std::remove(fmt.begin(), fmt.end(), '\0'), fmt.end());
        check(fmt.c_str(), in.substr(nl + 1));
    }
    return 0;
}
