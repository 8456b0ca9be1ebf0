#pragma once
// The Multiplayer screen: the game server to connect to (typed, or recalled
// from the 16 last ones with Page Up and Page Down), Connect or Disconnect,
// Request Restart, and while in the server's race the table of its riders.
// The online client does the talking; this screen only hands it the server
// name and calls its disconnect and restart requests.

// Rows in cursor order.
enum MenuMultiplayerRow { kMpBack, kMpConnect, kMpRestart, kMpServer, kMpRows };

// The row's button (kMpBack .. kMpRestart) for layout checks.
const struct MenuButton* menu_multiplayer_button(int row);
// Where browsing the server history is: -1 not browsing, else 0..15.
int menu_multiplayer_history_position();
// Page Up (older, dir +1) or Page Down (newer, dir -1) on the Server row.
void menu_multiplayer_recall(int dir);
// The Connect row's action while no socket is open: the server text into the
// history (unless empty or already the newest), handed to the online client
// as the server to join, and the menu closed.
void menu_multiplayer_connect();
// The rider table's top edge in window pixels after the last draw (-1: not drawn).
int menu_multiplayer_table_top();

void menu_multiplayer_install();
