#pragma once
// The auto pilot's plans: chains of stored lines through the course segments
// of the first and the normal lap, built at race reset once the store is read.
// No plan is built yet: the store is empty.
void ai_plans_build_all();
