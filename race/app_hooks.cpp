/*
 * Holds the one hook record and resets it with the settings.
 */
#include "race/app_hooks.h"

AppHooks g_app_hooks;

void app_hooks_reset() {
    g_app_hooks = AppHooks{};
    settings_reset_defaults();
}
