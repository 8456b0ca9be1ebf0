// Device names: instance names split from the input at NUL bytes become device
// names one after another on one window. Every name is at most 63 bytes, has no
// blank or ".", differs from the names before it, and parses back to its own
// device in both axis forms and as a button; every id is a 15-bit id in bits
// 16..30, unique on the list.
#include "platform/vorn_devices.h"
#include "platform/vorn_keys.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Named {
    VornDevice dev;
    char name[VORN_DEVICE_NAME_MAX + 1];
};

VornWindow* window() {
    static VornWindow* w = [] {
        setenv("VORN_OPTIONS", "[dinput:off]", 1);
        vorn_window_headless(1);
        return vorn_gl_window_open("fuzz", 64, 64, 16, 0, 0, 0, 0);
    }();
    return w;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    VornWindow* w = window();
    check(w != nullptr);
    size_t start = 0;
    for (int count = 0; start <= size && count < 16; count++) {
        size_t end = start;
        while (end < size && data[end]) end++;
        std::string instance(reinterpret_cast<const char*>(data) + start, end - start);
        start = end + 1;

        Named* n = new Named{};
        vorn_device_name_make(w, instance.c_str(), n->name);
        size_t len = std::strlen(n->name);
        check(len >= 1 && len <= size_t(VORN_DEVICE_NAME_MAX));
        for (size_t i = 0; i < len; i++) {
            unsigned char c = static_cast<unsigned char>(n->name[i]);
            check(c > ' ' && c != '.' && c != 0x7f);
        }
        for (VornDevice* d = vorn_device_list_head(w); d; d = d->next) check(std::strcmp(d->name, n->name) != 0);
        n->dev.name = n->name;
        n->dev.id = vorn_device_id(w, n->name);
        check(n->dev.id != 0 && (n->dev.id & 0x8000ffffu) == 0);
        for (VornDevice* d = vorn_device_list_head(w); d; d = d->next) check(d->id != n->dev.id);
        n->dev.axis_count = 1;
        n->dev.button_count = 1;
        n->dev.destroy = [](VornDevice* d) { delete reinterpret_cast<Named*>(d); };
        vorn_device_add(w, &n->dev);

        for (std::string form : {std::string(n->name) + " axis 0", std::string(n->name) + ".axis[0]"}) {
            VornAxis* a = vorn_axis_open(w, form.c_str());
            check(a && a->device == &n->dev);
            vorn_axis_close(a);
        }
        for (std::string form : {std::string(n->name) + " button 0", std::string(n->name) + ".key[0]"}) {
            uint32_t code = 0;
            check(vorn_key_code(w, &code, form.c_str()) == 1 && code == n->dev.id);
        }
    }
    vorn_devices_close(w);
    return 0;
}
