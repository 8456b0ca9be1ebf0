/*
 * Builds the overlay's text and lays it out: hud_info_lines turns settings, network and render
 * state into strings, hud_results_table supplies the table, and hud_draw_info_slot places both,
 * followed by the message lines. Positions are moves of the GL matrix in units of one text line,
 * so each item starts where the last move left off. Building the lines has side effects: it clears
 * the longest frame time in g_frame_stats and raises g_maxima, so a second call in the same draw
 * would give other figures.
 */
#include "ui/hud_info.h"

#include "engine/font.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/render_counters.h"
#include "engine/widget.h"
#include "race/app_hooks.h"
#include "race/cmdline.h"
#include "race/frame_timing.h"
#include "race/net_client.h"
#include "race/net_riders.h"
#include "race/play_state.h"
#include "ui/hud_text.h"
#include "ui/text_format.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr float kInfoLines = 50;  // the overlay's screen area, in text lines
constexpr float kTableWidth = 19;
constexpr float kBesideTable = 19.5f;

// Raised only while hud_info_lines builds the statistics, so a peak passed with them switched off
// is not recorded.
RenderCounters g_maxima;

// Spans one line upwards from the current origin. With the depth test off it must be drawn before
// the text it lies behind.
void bar(float width, float alpha) { widget_draw_quad_rgba(1, 1, 1, alpha, 0, 0, width, 1); }

void text_at(float x, float grey, const std::string& s) {
    glPushMatrix();
    glTranslatef(x, 0, 0);
    font_draw_text_rgba(grey, grey, grey, 1, s.c_str());
    glPopMatrix();
}

void next_line(float* lines, float size = 1) {
    glTranslatef(0, -size, 0);
    *lines += size;
}

// Draws the table from the top left; returns the lines used.
float draw_table(const ResultsTable& t) {
    float used = 0;
    bar(kTableWidth, 0.25f);
    text_at(0.5f, 1, t.title);
    next_line(&used);
    // The header at half size, in half-size units.
    glPushMatrix();
    glScalef(0.5f, 0.5f, 1);
    // The origin is the foot of a full-size line, so one half-size unit up puts the header in that
    // line's upper half and the 0.5 step afterwards leaves no gap.
    glTranslatef(0, 1, 0);
    // Halve these to compare them with the row columns: Gap at 12.5 lands on 6.25, where the rows
    // put theirs.
    const float cells[] = {0, 4, 8, 12.5f, 23, 33};
    const char* names[] = {"Pos.", "No.", "Lap", "Gap", "Best Time", "BLap"};
    for (int i = 0; i < 6; i++) text_at(cells[i], 1, names[i]);
    glPopMatrix();
    next_line(&used, 0.5f);
    for (size_t i = 0; i < t.rows.size(); i++) {
        const ResultsTable::Row& r = t.rows[i];
        if (i % 2 == 1) bar(kTableWidth, 0.25f);
        float g = r.viewed ? 1 : 0.75f;
        const float at[] = {0, 1.5f, 4, 6.25f, 11, 16.5f};
        text_at(at[0], g, r.pos);
        text_at(at[1], g, r.number);
        text_at(at[2], g, r.lap);
        text_at(at[3], g, r.gap);
        text_at(at[4], g, r.best);
        text_at(at[5], g, r.best_lap);
        next_line(&used);
    }
    // A final table with 4 rows and 2 penalties uses 1 + 0.5 + 4 + 1 + 2 x 0.5 = 7.5 lines.
    if (!t.final) return used;
    text_at(0, 0.75f, t.total);
    next_line(&used);
    glPushMatrix();
    glScalef(0.5f, 0.5f, 1);
    glTranslatef(0, 1, 0);
    for (const std::string& p : t.penalties) {
        font_draw_text_rgba(1, 0, 0, 1, p.c_str());
        glTranslatef(0, -1, 0);
        used += 0.5f;
    }
    glPopMatrix();
    return used;
}

}  // namespace

void hud_render_stats_reset() { g_maxima = RenderCounters(); }

std::vector<std::string> hud_info_lines() {
    std::vector<std::string> lines;
    // The rate comes from the slowest frame since the last overlay, not from an average: 0.016 s
    // gives int(62.5) = 62. The time is cleared even with draw_fps off, so switching it on later
    // doesn't show an old stall.
    double longest = g_frame_stats.longest_since_overlay;
    g_frame_stats.longest_since_overlay = 0;
    if (app_setting("draw_fps") != 0) {
        // Nothing measured yet (the first draw) shows 0, a tiny time at most a million.
        int fps = longest > 1e-6 ? int(1 / longest) : longest > 0 ? 1000000 : 0;
        lines.push_back(ui_format("FPS - %d", fps));
    }
    if (app_setting("draw_time") != 0) {
        // Before the start tick the difference is negative and the clock holds at 0:00.0.
        int ticks = std::max(g_race.tick - g_race.start_tick, 0);
        lines.push_back("Time - " + hud_tenths_text(ticks) + " ");
    }
    if (app_setting("draw_ping") != 0 && net_socket_open() && g_net.own_slot >= 0 && g_net.own_slot < kRiderSlots &&
        g_net.slots) {
        const int ping = g_net.slots[g_net.own_slot].ping;
        lines.push_back(ui_format("Ping - %dms (%dms offset)", net_ticks_ms(ping),
                               net_ticks_ms(g_net.estimated_server_tick - g_race.tick)));
    }
    if (g_cmdline.draw_render_stats) {
        const RenderCounters& c = g_render_counters;
        struct Stat {
            const char* label;
            int32_t now;
            int32_t* max;
        } stats[] = {
            {"Ground polygons", c.ground_polygons, &g_maxima.ground_polygons},
            {"Model polygons", c.model_polygons, &g_maxima.model_polygons},
            {"Billboards", c.billboards, &g_maxima.billboards},
            {"Decals", c.decals, &g_maxima.decals},
            {"Texture Changes", c.texture_changes, &g_maxima.texture_changes},
            {"Shader Changes", c.shader_changes, &g_maxima.shader_changes},
        };
        for (Stat& s : stats) {
            *s.max = std::max(*s.max, s.now);
            lines.push_back(ui_format("%s - %d max=%d", s.label, s.now, *s.max));
        }
    }
    return lines;
}

void hud_draw_info() { hud_draw_info_slot(g_viewed_slot); }

void hud_draw_info_slot(int slot) {
    // Stays ahead of the font check, so the frame time is cleared even when nothing can be drawn.
    std::vector<std::string> lines = hud_info_lines();
    if (!g_font_main.texture) return;  // no GL context or no fonts
    ResultsTable table = hud_results_table(slot);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    widget_begin_screen(kInfoLines);
    if (table.shown) {
        // draw_table leaves the matrix below its last line; the pop returns to the top so that the
        // text lines start level with the title.
        glPushMatrix();
        draw_table(table);
        glPopMatrix();
        glTranslatef(kBesideTable, 0, 0);
    }
    for (const std::string& l : lines) {
        font_draw_text_shadow(1, 1, 1, 1, l.c_str());
        glTranslatef(0, -1, 0);
    }
    util_draw_messages();
    widget_end();
    glPopMatrix();
    glPopAttrib();
}
