#include "ai/line_plans.h"

void ai_plans_build_all() {}
