/*
 * Draws the riding display on a plane one unit in front of the eye, where the view reaches from -W
 * to W and from -H to H. hud_draw_race_slot sets up that space and the GL state, then calls one
 * function per element; these take their sizes from H, so they keep their proportions when the
 * window's shape changes. They rely on blending being on and on depth test and culling being off,
 * and they change colour, texturing and blending freely, which the attribute push and pop around
 * them undo. The wording and most figures come from hud_text.
 */
#include "ui/hud_race.h"

#include "bike/bike.h"
#include "engine/font.h"
#include "engine/race_state.h"
#include "engine/widget.h"
#include "race/app_hooks.h"
#include "race/net_client.h"
#include "race/net_riders.h"
#include "race/play_state.h"
#include "race/series.h"
#include "race/standings.h"
#include "race/startup_gl.h"
#include "ui/hud_text.h"
#include "world/terrain.h"
#include "world/terrain_query.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTachHalf = 0.23340251273656992f;    // x H
constexpr float kPitboardScale = 0.6227179039811686f;  // x H
constexpr float kLeanOuter = 0.9336100509462797f;    // x H
constexpr float kMapSide = 0.46680502547313985f;     // x H
// 3 seconds at 128 ticks a second, the moment at which draw_caption's alpha reaches 0.
constexpr int kCaptionTicks = 384;

void textured_quad(uint32_t tex, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
    // White, because the current colour tints the texture and the element drawn before may have
    // left another one.
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    // t grows down the picture: t0 at the top edge.
    glTexCoord2f(s0, t1), glVertex3f(x0, y0, 0);
    glTexCoord2f(s1, t1), glVertex3f(x1, y0, 0);
    glTexCoord2f(s1, t0), glVertex3f(x1, y1, 0);
    glTexCoord2f(s0, t0), glVertex3f(x0, y1, 0);
    glEnd();
    // Switched off again because the triangles and plain quads that follow give no texture
    // coordinates.
    glDisable(GL_TEXTURE_2D);
}

void triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    glBegin(GL_TRIANGLES);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x2, y2, 0);
    glEnd();
}

// Text of line height h with its lower left at (x, y).
void text_at(float x, float y, float h, float r, float g, float b, float a, const std::string& s) {
    glPushMatrix();
    glTranslatef(x, y, 0);
    glScalef(h, h, h);
    font_draw_text_rgba(r, g, b, a, s.c_str());
    glPopMatrix();
}

void text_centred(float x0, float x1, float y, float h, float alpha, const std::string& s) {
    glPushMatrix();
    glTranslatef(0, y, 0);
    glScalef(h, h, h);
    // The limits are divided by h because the matrix already scales by h: with W = 0.8 and h =
    // 0.04 the text is centred between -20 and 20.
    font_draw_text_centred(1, 1, 1, alpha, x0 / h, x1 / h, s.c_str());
    glPopMatrix();
}

void draw_tach(const Bike* b, float W, float H) {
    const float s = kTachHalf * H;
    glPushMatrix();
    // Centre of a square of half side s that touches the right and bottom edges; after the scale
    // the dial covers -1 to 1.
    glTranslatef(W - s, -H + s, 0);
    glScalef(s, s, 1);
    if (g_startup_textures.tach) textured_quad(g_startup_textures.tach, -1, -1, 1, 1, 0, 0, 1, 1);
    // From radians per second to turns per minute.
    float rpm = b->engine_speed * 60.0f / (2 * kPi);
    glPushMatrix();
    glRotatef(-hud_needle_degrees(rpm), 0, 0, 1);  // clockwise
    glColor4f(0.75f, 0, 0, 1);
    triangle(0, 0.75f, -0.1f, 0.25f, 0.1f, 0.25f);
    glPopMatrix();
    if (g_startup_textures.shifter) {
        // The shifter picture is a 3 x 3 grid read row by row: gear 5 takes column 2, row 1.
        // Negative gears use cell 0, and the second % 3 wraps gear 9 back to it, so the cell stays
        // inside the picture.
        int g = std::max(b->gear, 0);
        float c = float(g % 3) / 3, r = float(g / 3 % 3) / 3;
        const float k = 1.0f / 3;
        textured_quad(g_startup_textures.shifter, -k, -k, k, k, c, r, c + k, r + k);
    }
    glPopMatrix();
}

void draw_pitboard(int slot, float W, float H) {
    PitboardText p = hud_pitboard_text(slot);
    glPushMatrix();
    glTranslatef(-W, -H, 0);
    // The board now lives in a unit square at the lower left corner. The quad's t values are 1 -
    // y, so a point of the picture and the text over it share the same coordinates.
    glScalef(kPitboardScale * H, kPitboardScale * H, 1);
    if (g_startup_textures.pitboard)
        textured_quad(g_startup_textures.pitboard, 0, 0.125f, 1, 0.8125f, 0, 0.1875f, 1, 0.875f);
    const float lh = 0.0703125f, x = 0.37109375f;
    float y = 0.6796875f - lh;  // the first line's box below its top
    auto line = [&](const std::string& s, float size, float dx) {
        if (!s.empty()) text_at(x + dx * lh, y, lh * size, 0, 0, 0, 1, s);
    };
    line(p.number, 1, 0);
    // The extra quarter line makes room for the place, which is drawn at 1.25 times the size. y
    // moves on for empty texts too, so each entry keeps its spot on the board.
    y -= 2 * lh + 0.25f * lh;
    line(p.place, 1.25f, 0);
    y -= lh;
    line(p.gap, 1, 0);
    y -= lh;
    // Two line heights further left than the others, as the "Last - " and "Best - " texts are
    // longer.
    line(p.last, 1, -2);
    y -= lh;
    line(p.best, 1, -2);
    glPopMatrix();
}

void draw_lapping_bar(int slot, float W, float H) {
    std::string text = hud_lapping_text(slot);
    if (text.empty()) return;
    // A thirtieth of the view's height, the same line draw_rider_name uses; the name starts two
    // lines up, so one line stays free between it and this bar.
    const float lh = H / 15;
    widget_draw_quad_rgba(0, 0.5f, 1, 0.5f, -W, -H, W, -H + lh);
    text_centred(-W, W, -H, lh, 1, text);
}

// Online, the name of a rider other than the local one, centred two lines
// above the bottom of a 30-line area.
void draw_rider_name(int slot, float W, float H) {
    if (!net_socket_open() || slot == g_net.own_slot) return;
    const std::string name = net_rider_name(slot);
    if (name.empty()) return;
    const float lh = 2 * H / 30;
    text_centred(-W, W, -H + 2 * lh, lh, 1, name);
}

void draw_lean(const Bike* b, float H) {
    const char* setting = app_setting_text("lean_indicator");
    // Without the setting the indicator is shown; a value other than exactly "Yes" hides it.
    if (setting && std::strcmp(setting, "Yes") != 0) return;
    if (!g_race.terrain) return;
    const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    float n[3], rot[12];
    terrain_normal_at(g_race.terrain, float(p[0]), float(p[2]), n);
    // Copied one by one because ODE's dReal may be double, while the lean function takes floats.
    for (int i = 0; i < 12; i++) rot[i] = float(r[i]);
    float lean = hud_lean_against_ground(n, rot);
    const float outer = kLeanOuter * H, inner = outer / 2;
    // Beyond pi / 5, which is 36 degrees, the wedge turns from black to red.
    const bool red = std::fabs(lean) > kPi / 5;
    const float c0[4] = {red ? 1.0f : 0.0f, 0, 0, 0}, c1[4] = {red ? 1.0f : 0.0f, 0, 0, 0.25f};
    // The wedge grows up from the horizontal, on the left for a positive lean and on the right for
    // a negative one. A lean of 0.5 runs from -1.07 to -1.57 radians, and -0.5 from 1.57 to 1.07.
    if (lean >= 0)
        hud_arc(lean - kPi / 2, -kPi / 2, inner, outer, c0, c1);
    else
        hud_arc(kPi / 2, lean + kPi / 2, inner, outer, c0, c1);
}

// The map square: terrain x to the right, z downwards, 0..1 over the world.
void draw_minimap(int slot, float W, float H) {
    if (!g_race.map_texture || !g_race.terrain) return;
    const float side = kMapSide * H, ws = g_race.terrain->world_size;
    glPushMatrix();
    glTranslatef(W - side, H, 0);
    glScalef(side, -side, 1);  // map units, v downwards
    // The t values are swapped because y points down here, which keeps the picture's top edge at v
    // = 0. The flip also reverses the winding, so culling has to be off.
    textured_quad(g_race.map_texture, 0, 0, 1, 1, 0, 1, 1, 0);
    auto spot = [&](const Bike* b, float half, float r, float g, float bl) {
        const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
        float u = float(p[0]) / ws, v = float(p[2]) / ws;
        widget_draw_quad_rgba(r, g, bl, 1, u - half, v - half, u + half, v + half);
    };
    // Black squares twice the size go down first for all bikes, so that they outline the coloured
    // ones without covering a neighbour's.
    for (const Bike* b : g_race.bikes)
        if (b) spot(b, 1.0f / 64, 0, 0, 0);
    // From last to first, so that the leader's spot ends up on top where riders overlap.
    for (int i = g_standings_count - 1; i >= 0; i--) {
        Bike* b = race_standings_bike(i);
        if (!b) continue;
        if (b->finished)
            spot(b, 1.0f / 128, 0.25f, 0.25f, 0.25f);
        else if (i == 0)
            spot(b, 1.0f / 128, 0, 1, 0);
        else
            spot(b, 1.0f / 128, 1, 1, 1);
    }
    const Bike* b = slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
    if (b) {
        const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
        const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
        // The frame's forward axis (its z) on the ground.
        float fx = float(r[2]), fz = float(r[10]), len = std::hypot(fx, fz);
        // With the bike pointing straight up or down there is no heading on the ground; the arrow
        // is left out and the division by zero avoided.
        if (len > 1e-6f) {
            fx /= len, fz /= len;
            // Arrow space: -y along the heading, x to its right.
            const GLfloat m[16] = {-fz, fx, 0, 0, -fx, -fz, 0, 0, 0, 0, 1, 0, float(p[0]) / ws, float(p[2]) / ws, 0, 1};
            glPushMatrix();
            glMultMatrixf(m);
            // The larger black arrow first, then the red one inside it, which leaves a black rim.
            glColor4f(0, 0, 0, 1);
            triangle(0, -0.03515625f, -0.03515625f, 0.03515625f, 0.03515625f, 0.03515625f);
            triangle(0, -0.03515625f, -0.0234375f, 0.05859375f, 0.0234375f, 0.05859375f);
            glColor4f(1, 0, 0, 1);
            triangle(0, -0.0234375f, -0.0234375f, 0.0234375f, 0.0234375f, 0.0234375f);
            triangle(0, -0.0234375f, -0.01171875f, 0.046875f, 0.01171875f, 0.046875f);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

void draw_caption(float W, float H) {
    if (g_race.tick >= kCaptionTicks) return;
    float t = float(g_race.tick) / 128;
    // Full strength for 2 seconds, then fading over the third: at tick 320 t is 2.5 and alpha 0.5.
    float alpha = std::clamp(3 - t, 0.0f, 1.0f);
    const float lh = H / 10;
    std::string first, second;
    // Both indices are checked before use; outside a valid series event the track name and race
    // length are shown instead.
    if (g_series_current >= 0 && g_series_current < int(g_series.size()) && g_series_event >= 0 &&
        g_series_event < int(g_series[size_t(g_series_current)].events.size())) {
        first = g_series[size_t(g_series_current)].events[size_t(g_series_event)].name;
    } else {
        first = g_race.track_name ? g_race.track_name : "";
        second = hud_race_length_text(g_race.time_limit, g_race.laps);
    }
    text_centred(-W, W, H * 0.45f, lh, alpha, first);
    if (!second.empty()) text_centred(-W, W, H * 0.45f - lh, lh * 0.75f, alpha, second);
}

}  // namespace

void hud_arc(float a0, float a1, float r0, float r1, const float c0[4], const float c1[4]) {
    // The 2 guarantees a start and an end pair even for a zero angle, so pairs - 1 is never 0
    // below. A quarter turn gives floor(15.5) + 2 = 17 pairs.
    int pairs = int(std::floor(std::fabs(a1 - a0) * 31 / kPi)) + 2;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < pairs; i++) {
        float a = a0 + (a1 - a0) * float(i) / float(pairs - 1);
        glColor4fv(c0);
        glVertex3f(r0 * std::sin(a), r0 * std::cos(a), 0);
        glColor4fv(c1);
        glVertex3f(r1 * std::sin(a), r1 * std::cos(a), 0);
    }
    glEnd();
}

float hud_lean_against_ground(const float n[3], const float r[12]) {
    // ODE's rotation is row-major 3 x 4; the body axes are its columns, so the
    // normal in body axes is the transpose times the normal.
    float x = r[0] * n[0] + r[4] * n[1] + r[8] * n[2];
    float y = r[1] * n[0] + r[5] * n[1] + r[9] * n[2];
    // On flat ground this is the roll angle itself: upright gives atan2(0, 1) = 0. The part of the
    // normal along the bike is left out, so climbing or descending doesn't count as lean.
    return std::atan2(x, y);
}

void hud_draw_race() { hud_draw_race_slot(g_viewed_slot); }

void hud_draw_race_slot(int slot) {
    // The height must be positive because text_centred divides by line heights derived from it.
    if (!g_font_main.texture || g_race.frustum_hy <= 0) return;  // no GL context or no fonts
    const float W = g_race.frustum_hx, H = g_race.frustum_hy;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -1);
    const Bike* b = slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
    if (b) {
        draw_lean(b, H);
        draw_tach(b, W, H);
        draw_pitboard(slot, W, H);
        draw_lapping_bar(slot, W, H);
        draw_rider_name(slot, W, H);
    }
    draw_minimap(slot, W, H);
    draw_caption(W, H);
    glPopMatrix();
    glPopAttrib();
}
