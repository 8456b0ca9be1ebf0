#include "tools/screen_images.h"

#include "tools/z67_writer.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kWhite = {240, 240, 236}, kDial = {28, 28, 32}, kRed = {210, 30, 30};

PixRect whole(const Canvas& c) { return {0, 0, c.w, c.h}; }

void stroke(Canvas& c, float x0, float y0, float x1, float y1, float t, Rgba colour) {
    fill_stroke(c, x0, y0, x1, y1, t, colour, whole(c));
}

// Block capitals of the title, as strokes in a unit box (y down).
struct Letter {
    char ch;
    std::vector<float> strokes;  // x0 y0 x1 y1 per stroke
};
const Letter kLetters[] = {
    {'S', {1, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0.5f, 1, 0.5f, 1, 0.5f, 1, 1, 1, 1, 0, 1}},
    {'K', {0, 0, 0, 1, 1, 0, 0, 0.55f, 0.3f, 0.4f, 1, 1}},
    {'A', {0, 1, 0.5f, 0, 0.5f, 0, 1, 1, 0.22f, 0.62f, 0.78f, 0.62f}},
    {'R', {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0.5f, 1, 0.5f, 0, 0.5f, 0.4f, 0.5f, 1, 1}},
    {'V', {0, 0, 0.5f, 1, 0.5f, 1, 1, 0}},
    {'O', {0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0}},
};

void draw_word(Canvas& c, const char* word, float x, float y, float w, float h, float t, Rgba colour) {
    for (const char* p = word; *p; p++) {
        for (const Letter& l : kLetters)
            if (l.ch == *p)
                for (size_t i = 0; i + 3 < l.strokes.size(); i += 4)
                    stroke(c, x + l.strokes[i] * w, y + l.strokes[i + 1] * h, x + l.strokes[i + 2] * w,
                           y + l.strokes[i + 3] * h, t, colour);
        x += w * 1.45f;
    }
}

// The rider on the bike, facing right, its rear wheel's centre at (x, y), s pixels a foot.
void draw_rider(Canvas& c, float x, float y, float s, float tilt) {
    const Rgba dark = {30, 30, 34}, bike = {206, 22, 28}, gear = {40, 60, 140};
    auto at = [&](float fx, float fy, float* ox, float* oy) {
        // Feet from the rear axle, y up, turned nose-up by tilt.
        const float cs = std::cos(tilt), sn = std::sin(tilt);
        *ox = x + (fx * cs - fy * sn) * s;
        *oy = y - (fx * sn + fy * cs) * s;
    };
    auto line = [&](float ax, float ay, float bx, float by, float t, Rgba col) {
        float x0, y0, x1, y1;
        at(ax, ay, &x0, &y0);
        at(bx, by, &x1, &y1);
        stroke(c, x0, y0, x1, y1, t * s, col);
    };
    float fx, fy;
    for (float wx : {0.0f, 4.7f}) {
        at(wx, 0, &fx, &fy);
        fill_ring(c, fx, fy, 0.75f * s, 1.05f * s, dark, whole(c));
        fill_ring(c, fx, fy, 0.0f, 0.18f * s, dark, whole(c));
    }
    line(0, 0, 1.9f, 1.4f, 0.09f, dark);           // swingarm
    line(4.7f, 0, 3.9f, 2.5f, 0.1f, dark);         // fork
    line(1.7f, 1.6f, 3.9f, 2.4f, 0.28f, bike);     // tank and shrouds
    line(0.2f, 1.9f, 1.9f, 1.7f, 0.2f, bike);      // seat and rear fender
    line(3.9f, 2.5f, 3.5f, 2.9f, 0.07f, dark);     // handlebar
    line(1.6f, 2.1f, 2.6f, 3.6f, 0.32f, gear);     // torso
    line(2.6f, 3.6f, 3.5f, 2.9f, 0.12f, gear);     // arm
    line(1.8f, 2.0f, 2.4f, 1.3f, 0.16f, gear);     // thigh
    line(2.4f, 1.3f, 2.0f, 0.8f, 0.14f, {240, 240, 236});  // boot
    at(3.0f, 4.1f, &fx, &fy);
    fill_ring(c, fx, fy, 0, 0.45f * s, {250, 210, 20}, whole(c));  // helmet
}

// The checkered flag on its pole, waving: phase 0..1 along one wave.
Canvas flag(float phase) {
    Canvas c(64, 64, 4, kClear);
    fill_rect(c, {6, 2, 9, 64}, {150, 150, 150, 255});
    fill_cloth(c, {9, 6, 51, 30, phase, 1, true, {}});
    return c;
}

}  // namespace

Canvas paint_tach() {
    Canvas c(128, 128, 4, kClear);
    const float cx = 64, cy = 64;
    fill_ring(c, cx, cy, 0, 62, {170, 172, 176, 255}, whole(c));
    fill_ring(c, cx, cy, 0, 58, kDial, whole(c));
    // Thousands of rpm: 0 at the lower left, 16 at the lower right, clockwise
    // over 270 degrees, as the HUD's needle turns.
    auto angle = [](float rpm_k) { return (225.0f - rpm_k / 16.0f * 270.0f) * kPi / 180.0f; };
    for (int i = 0; i <= 32; i++) {
        const float k = float(i) / 2, a = angle(k);
        const bool major = i % 2 == 0;
        const float r0 = major ? 46 : 51, r1 = 56;
        const Rgba col = k >= 13 ? kRed : kWhite;
        stroke(c, cx + std::cos(a) * r0, cy - std::sin(a) * r0, cx + std::cos(a) * r1, cy - std::sin(a) * r1,
               major ? 1.6f : 0.8f, col);
        if (major && i % 4 == 0) {
            const std::string label = std::to_string(i / 2);
            const float lx = cx + std::cos(a) * 36, ly = cy - std::sin(a) * 36, h = 9;
            draw_digits(c, lx - digits_width(h, label) / 2, ly - h / 2, h, label, col, whole(c));
        }
    }
    return c;
}

// The gear digits: a 3 x 3 atlas, cell g (column g mod 3, row g / 3 from the
// top) showing gear g + 1 (gear 0 is first gear).
Canvas paint_shifter() {
    Canvas c(128, 128, 4, kClear);
    const float cell = 128.0f / 3;
    for (int g = 0; g < 9; g++) {
        const float x = cell * float(g % 3) + cell / 2, y = cell * float(g / 3) + cell / 2;
        fill_ring(c, x, y, 0, 19, {20, 20, 24, 230}, whole(c));
        const std::string label = std::to_string(g + 1);
        draw_digits(c, x - digits_width(22, label) / 2, y - 11, 22, label, kWhite, whole(c));
    }
    return c;
}

// A white board in a dark frame, in rows 24..112 of a square picture (the
// HUD shows texture rows 0.1875..0.875); clear above and below.
Canvas paint_pitboard() {
    Canvas c(128, 128, 4, kClear);
    fill_rect(c, {0, 24, 128, 112}, {30, 30, 34, 255});
    fill_rect(c, {5, 29, 123, 107}, {238, 238, 232, 255});
    add_grain(c, {5, 29, 123, 107}, 3, 51);
    return c;
}

Canvas paint_title() {
    Canvas c(512, 256, 3, {0, 0, 0});
    // Sky: deep blue above, haze at the horizon.
    for (int y = 0; y < 256; y++) {
        const float t = std::fmin(1.0f, float(y) / 180.0f);
        fill_rect(c, {0, y, 512, y + 1},
                  {uint8_t(70 + 130 * t), uint8_t(120 + 95 * t), uint8_t(200 + 32 * t)});
    }
    // Far hills, then the dirt with the jump's take-off on the left.
    std::vector<float> hills = {0, 256};
    for (int x = 0; x <= 512; x += 8)
        hills.insert(hills.end(), {float(x), 170 - 18 * std::sin(float(x) * 0.012f) - 8 * std::sin(float(x) * 0.041f)});
    hills.insert(hills.end(), {512, 256});
    fill_polygon(c, hills, {96, 128, 84}, whole(c));
    fill_rect(c, {0, 200, 512, 256}, {132, 94, 60});
    fill_polygon(c, {30, 201, 150, 201, 200, 150, 215, 150, 215, 201}, {150, 108, 70}, whole(c));
    add_grain(c, {0, 196, 512, 256}, 14, 52);
    draw_rider(c, 330, 178, 13, 0.22f);
    // The name, with a shadow.
    draw_word(c, "SKARVO", 62, 34, 44, 62, 6, {30, 30, 40});
    draw_word(c, "SKARVO", 58, 30, 44, 62, 6, {250, 250, 245});
    return c;
}

Canvas paint_flag_frame(int frame) { return flag(float(frame) / float(kFlagFrames)); }

std::string flag_animation_text(DataSet* set) {
    std::string seq = "ANIM1\n" + std::to_string(kFlagFrames) + " " + std::to_string(kFlagFrames) + " 8 1\n";
    for (int i = 0; i < kFlagFrames; i++) seq += std::to_string(i) + (i + 1 < kFlagFrames ? " " : "\n");
    for (int i = 0; i < kFlagFrames; i++) {
        const Canvas f = paint_flag_frame(i);
        if (i < kFlagFrames - 2) {
            seq += z67_encode(f.px.data(), f.w, f.h, 4);
        } else {
            const std::string name = "flags/checkered-" + std::to_string(i) + ".png";
            data_add_member(set, name, canvas_png(f));
            seq += "PNG @" + name + "\n";
        }
    }
    return seq;
}

void screen_images_write(DataSet* set) {
    data_add_member(set, "tach.png", canvas_png(paint_tach()));
    data_add_member(set, "shifter.png", canvas_png(paint_shifter()));
    data_add_member(set, "pitboard.png", canvas_png(paint_pitboard()));
    data_add_member(set, "title.png", canvas_png(paint_title()));
    data_add_member(set, "checkered_flag.seq", flag_animation_text(set));
}
