// Gives menu_race_install an empty body, so calling it changes no state.
void menu_race_install() {}
