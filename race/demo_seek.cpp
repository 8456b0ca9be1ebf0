#include "race/demo_seek.h"

// Arrives with demo playback.
void demo_seek(double seconds) { (void)seconds; }
