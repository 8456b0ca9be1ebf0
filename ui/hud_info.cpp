#include "ui/hud_info.h"

#include "engine/font.h"
#include "engine/message_log.h"
#include "engine/widget.h"

namespace {
constexpr float kInfoLines = 50;  // the overlay's screen area, in text lines
}  // namespace

void hud_draw_info() {
    if (!g_font_main.texture) return;  // no GL context or no fonts
    widget_begin_screen(kInfoLines);
    util_draw_messages();
    widget_end();
}
