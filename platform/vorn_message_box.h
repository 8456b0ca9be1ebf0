#pragma once
// The modal box of vorn_fatal_box: an SDL message box when a display exists and
// CI is unset, else standard error (a box under a virtual display waits forever).

// Installs the box into the current VornSystem when that is the default one.
// The program calls it first thing at start-up, before anything can fail.
void vorn_message_box_install();
