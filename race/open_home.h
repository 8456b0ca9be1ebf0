#pragma once
// "--open-home": creates the home folder and opens it in the desktop's file browser.
void app_open_home();
