#pragma once
// In sanitizer builds: keeps every shared library loaded so far from being
// unloaded again. SDL and Mesa unload the X11 and driver libraries they opened,
// and the leak report at exit can then no longer name them, so their known
// leaks would escape the suppressions. Does nothing in a normal build.
void vorn_pin_loaded_libraries();
