#pragma once
// Plugs the menus, the overlay and the settings into race control's start-up,
// main loop and shutdown.
void ui_hooks_install();
