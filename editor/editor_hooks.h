#pragma once
// Plugs the track editor into race control's main loop and the track load.
void editor_hooks_install();
