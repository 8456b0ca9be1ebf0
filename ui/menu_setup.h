#pragma once
// The setup screens: Bike Setup with Suspension and Gearing and Advanced
// Stability Setup, Customize Controls, Graphics/Sound Setup with Advanced
// Graphics Setup. Bike settings changed here reach the live bike at once.
struct Bike;
struct VornWindow;

// How a setup change reaches the live bike (cfg_apply_bike_setup; tests record).
extern void (*g_menu_setup_push)(Bike*);

// The bike of the viewed slot when the local human rides it, else NULL.
Bike* menu_live_bike();
// The chooser's callback for the Bike row: a new model gets its own
// graphics choices (first item) and the rider's identity is resent online.
void menu_bike_chosen(int index);
// "Switch To Selected Mode Now" on a window (NULL: nothing but the record).
void menu_video_mode_switch(VornWindow* w);

void menu_setup_install();
