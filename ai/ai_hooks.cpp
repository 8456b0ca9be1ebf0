/*
 * Creates the one hooks object, which starts out with no standings.
 */
#include "ai/ai_hooks.h"

AiRaceHooks g_ai_race_hooks;
