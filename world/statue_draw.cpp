#include "world/statue_draw.h"

void statue_draw_all(const float eye[3]) { (void)eye; }
