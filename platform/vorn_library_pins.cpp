#include "platform/vorn_library_pins.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

namespace {
int pin_one(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) {
        // RTLD_NOLOAD finds the library already loaded; RTLD_NODELETE keeps it.
        // The extra reference is never dropped, so the library stays to the end.
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}
}  // namespace

void vorn_pin_loaded_libraries() { dl_iterate_phdr(pin_one, nullptr); }
#else
void vorn_pin_loaded_libraries() {}
#endif
