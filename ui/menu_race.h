#pragma once
// The screens races start from: the main menu, New Race, Playback Race, the
// points series list and Time Trial.
#include "race/lineup.h"

// Race starts go through this (race_reset by default; tests watch the arguments).
using MenuRaceReset = void (*)(const RiderSlotKind* kinds, int playback, int record, int time_limit, int laps,
                               int skill);
extern MenuRaceReset g_menu_race_reset;

// The points series the list shows (none until the series are loaded).
struct MenuSeriesSource {
    int (*count)();
    const char* (*name)(int index);
};
extern MenuSeriesSource g_menu_series;
extern int g_menu_series_selected;  // the series the standings screen shows

// New Race's Start: the line-up from the 40 gates, the race, then the line-up
// turned by "--rotate-lineup" and written back into the gates.
void menu_new_race_start();
// Time Trial's Start.
void menu_time_trial_start();
// A demo of the playback list played back, or raced against (demo: index into g_demos).
void menu_playback_start(int demo);
// What every start from the menus does first: the menus closed, the online
// race left, the chosen track made the one race reset loads.
void menu_race_prepare();

// The main menu's nine buttons (for layout checks), in row order.
constexpr int kMainMenuRows = 9;
const struct MenuButton* menu_main_button(int row);
