#pragma once
// A message for the player: one on-screen message line, copied to the log.
#include "platform/vorn_log.h"

void app_message(const char* fmt, ...) VORN_PRINTF(1, 2);
