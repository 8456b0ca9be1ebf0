/*
 * Draws and runs the screen where a game server is typed or recalled, joined and left. Drawing
 * highlights the row in g_menu.row, and the key function moves that cursor before acting on the
 * row it lands on. The server text and its history live in the settings, so typing, recalling and
 * connecting work on the same field. Connecting puts the text into the history, names the server
 * to the client and closes the menu.
 */
#include "ui/menu_multiplayer.h"

#include "engine/font.h"
#include "engine/menu_keys.h"
#include "engine/settings.h"
#include "race/net_client.h"
#include "race/net_riders.h"
#include "ui/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr float kFieldWidth = 32;
constexpr float kFieldSplit = 0.1875f;
constexpr float kTableWidth = 39.5f;
constexpr UiColour kWhite = {1, 1, 1, 1};
constexpr UiColour kClear = {0, 0, 0, 0};

MenuButton g_back = {"Back to Main Menu", {}};
MenuButton g_connect = {"Connect", {}};
MenuButton g_restart = {"Request Restart", {}};
const WidgetRect* g_hits[kMpRows + 1];
int g_position = -1;
int g_table_top = -1;

Settings& S = g_settings;

// The text cut until it fits width units (measured as drawn).
std::string fitted(std::string text, float width) {
    while (!text.empty() && font_text_width(text.c_str()) > width) text.pop_back();
    // Text whose first character is already too wide comes back empty.
    return text;
}

// A table cell from x0 to x1 on the row at the pen: centred, or left-aligned.
void cell(MenuPen* pen, float x0, float x1, const std::string& text, float align) {
    // The pen is moved back at the end, so x0 and x1 count from the table's left edge in each
    // call.
    widget_translate(pen, x0, 0);
    widget_draw_label_box(fitted(text, x1 - x0).c_str(), kWhite, kClear, x1 - x0, align);
    widget_translate(pen, -x0, 0);
}

void draw_table(MenuPen* pen) {
    // Centres the table on the button column; dx is negative when the table is the wider of the
    // two.
    const float dx = (kWidgetRowWidth - kTableWidth) / 2;
    widget_translate(pen, dx, 0);
    g_table_top = widget_row_rect(*pen, kTableWidth).y0;
    widget_draw_quad_rgba(0, 0, 0, 0.25f, 0, 0, kTableWidth, 1);
    cell(pen, 0.5f, 4, "Slot", 0.5f);
    cell(pen, 4, 8, "Ping", 0.5f);
    cell(pen, 8, 12, "No.", 0.5f);
    cell(pen, 12, 20, "Bike", 0.5f);
    cell(pen, 20, kTableWidth, "Name", 0.5f);
    int i = 0;
    for (const NetRiderRow& r : net_rider_rows()) {
        menu_next_row(pen);
        // Stripes the second, fourth and further even rows.
        if (i++ % 2 == 1) widget_draw_quad_rgba(1, 1, 1, 0.25f, 0, 0, kTableWidth, 1);
        cell(pen, 0.5f, 4, std::to_string(r.slot), 0.5f);
        cell(pen, 4, 8, std::to_string(r.ping_ms), 0.5f);
        cell(pen, 8, 12, r.number, 0.5f);
        cell(pen, 12, 20, r.bike, 0.5f);
        cell(pen, 20, kTableWidth, r.name, 0);
    }
    widget_translate(pen, -dx, 0);
}

void mp_draw() {
    MenuPen pen = menu_begin_screen("Multiplayer");
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back, row == kMpBack, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    // Set at each draw, since the connection can open or close while the screen is up.
    g_connect.label = net_socket_open() ? "Disconnect" : "Connect";
    widget_draw_button_hl(&g_connect, row == kMpConnect, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_restart, row == kMpRestart, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    const float dx = (kWidgetRowWidth - kFieldWidth) / 2;
    widget_translate(&pen, dx, 0);
    widget_draw_textfield(&S.server_name, row == kMpServer, pen, kFieldWidth, 0, kFieldSplit);
    widget_translate(&pen, -dx, 0);
    // Cleared first, so a draw without the table reports -1 and not an older position.
    g_table_top = -1;
    if (net_socket_open() && g_net.state == kNetStateRacing) {
        menu_next_row(&pen);
        menu_next_row(&pen);
        draw_table(&pen);
    }
    widget_end();
}

void mp_key(uint32_t code) {
    menu_cursor_key(code, kMpRows);
    const int row = g_menu.row;
    if (row == kMpBack && menu_activated(g_back, code)) menu_set_screen(kMenuMain);
    if (row == kMpConnect && menu_activated(g_connect, code)) {
        // Asks the socket again instead of trusting the label, which dates from the last draw.
        if (net_socket_open())
            net_disconnect_request();
        else
            menu_multiplayer_connect();
    }
    if (row == kMpRestart && menu_activated(g_restart, code)) {
        net_restart_request();
        menu_set_screen(-1);
    }
    if (row == kMpServer) {
        if (menu_key_is(code, g_menu_keys.page_up)) menu_multiplayer_recall(1);
        if (menu_key_is(code, g_menu_keys.page_down)) menu_multiplayer_recall(-1);
        // Runs after a recall too, so the page keys also reach the text field.
        widget_textfield_key(&S.server_name, code);
    }
}

void set_text(const char* entry) {
    widget_textfield_set(&S.server_name, entry);
    const int32_t len = int32_t(std::strlen(S.server_name.text));
    // The recalled entry can be shorter than the text it replaces, which would leave the cursor
    // past its end.
    S.server_name.cursor = std::min(S.server_name.cursor, len);
}

}  // namespace

const MenuButton* menu_multiplayer_button(int row) {
    const MenuButton* b[] = {&g_back, &g_connect, &g_restart};
    return row >= 0 && row < 3 ? b[row] : nullptr;
}

int menu_multiplayer_history_position() { return g_position; }

int menu_multiplayer_table_top() { return g_table_top; }

void menu_multiplayer_recall(int dir) {
    char (*h)[kServerHistoryBytes] = S.server_history;
    const char* text = S.server_name.text ? S.server_name.text : "";
    if (dir > 0) {
        g_position = std::min(g_position + 1, kServerHistoryEntries - 1);
        // The newest entry is skipped when the field already shows it, so the first Page Up brings
        // up something different.
        if (g_position == 0 && std::strcmp(h[0], text) == 0) g_position = 1;
        // An empty entry ends the history: the position steps back and the field keeps its text.
        if (h[g_position][0] == 0) {
            g_position--;
            return;
        }
        set_text(h[g_position]);
    } else {
        // At the newest entry Page Down ends the browsing and leaves the text alone; at -1 it does
        // nothing.
        if (g_position == 0) {
            g_position = -1;
        } else if (g_position > 0) {
            g_position--;
            set_text(h[g_position]);
        }
    }
}

void menu_multiplayer_connect() {
    const char* text = S.server_name.text ? S.server_name.text : "";
    char (*h)[kServerHistoryBytes] = S.server_history;
    // Compares with the newest entry alone, so an older duplicate stays: with A, B stored,
    // connecting to B gives B, A, B.
    if (text[0] && std::strcmp(text, h[0]) != 0) {
        // The ranges overlap, hence memmove; the oldest entry drops out.
        std::memmove(h[1], h[0], size_t(kServerHistoryEntries - 1) * kServerHistoryBytes);
        std::snprintf(h[0], kServerHistoryBytes, "%s", text);
        // The entries have shifted, so an old browsing position would point at a different server.
        g_position = -1;
    }
    // Reached for an empty or repeated name too; those skip just the history step.
    g_net.server_name = text;
    menu_set_screen(-1);
}

void menu_multiplayer_install() {
    g_position = -1;
    g_table_top = -1;
    // The order must match MenuMultiplayerRow, because a rectangle's place in the list is its
    // cursor row.
    menu_set_hits(g_hits, {&g_back.rect, &g_connect.rect, &g_restart.rect, &S.server_name.rect});
    menu_screen_set(kMenuMultiplayer, {"Multiplayer", mp_draw, mp_key, g_hits});
}
