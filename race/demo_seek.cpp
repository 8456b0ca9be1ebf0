#include "race/demo_seek.h"

// No demo plays yet: seeking does nothing.
void demo_seek(double seconds) { (void)seconds; }
