// Input scripts: any text parses to steps or to "line N: why", never more
// steps than lines; every step holds what its kind needs (a key with a scan
// code, a wait or typed text not empty, a sleep within 0..3600 s).
#include "fuzz_check.h"
#include "platform/vorn_input_script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<VornScriptStep> steps;
    std::string error;
    int ok = vorn_input_script_parse(text, &steps, &error);
    if (!ok) {
        check(steps.empty());
        check(!error.empty());
        return 0;
    }
    check(steps.size() <= size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    for (const VornScriptStep& s : steps) {
        switch (s.kind) {
        case kScriptWait:
        case kScriptType: check(!s.text.empty() && s.text.size() <= kScriptMaxLine); break;
        case kScriptSleep: check(s.seconds >= 0 && s.seconds <= 3600); break;
        case kScriptShot: check(s.text.empty() && s.scancode == 0); break;
        case kScriptDown:
        case kScriptUp:
        case kScriptPress: check(s.scancode > 0 && s.scancode < 512); break;
        }
    }
    return 0;
}
