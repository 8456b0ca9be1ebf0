#pragma once
// User-visible messages of the track world: shown on the message lines and logged.
#include "platform/vorn_log.h"

void track_message(const char* fmt, ...) VORN_PRINTF(1, 2);
