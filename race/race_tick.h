#pragma once
// One simulation tick of 1/128 s of the whole race.
void race_tick();
