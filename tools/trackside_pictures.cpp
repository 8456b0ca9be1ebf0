/*
 * Paints trackside scenery, lens flares and sky faces in code and adds them to a DataSet as PNG
 * members. The texture tables name the files: the writers drop the leading "@" to get the member
 * name, and ".seq" in a name selects an animation instead of a still. Each paint function fills a
 * fresh Canvas back to front, so the order of its draw calls decides what covers what. Randomness
 * comes from hashes with fixed seeds, which makes a repeated run give the same pictures. The sky
 * is computed purely from view direction, so neighbouring faces agree where they meet.
 */
#include "tools/trackside_pictures.h"

#include "world/sky_box.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// Indexed by TreeKind: the writer pairs entry k with TreeKind(k), so the order here has to follow
// the enumerators.
const char* const kTreeTextures[kTreeKinds] = {"@tree-pine.png", "@tree-broadleaf.png", "@tree-poplar.png"};
const char* const kBannerTextures[kBannerSchemes] = {"@banner-feather-red.png", "@banner-feather-blue.png"};
// The position carries the meaning in marshal_still: 0 shows the board face on, 1 turning, 2 on
// its edge, 3 is the walking marshal and 4 the one standing aside. Reordering the names changes
// which pose each file gets.
const char* const kStartFlaggerTextures[5] = {"@flagger-board-30.png", "@flagger-board-turning.png",
                                              "@flagger-board-5.png", "@flagger-walking.png", "@flagger-aside.png"};
// Entry 3 is the one marshal_waving draws chequered, and entries 0 and 1 are the stills, so these
// positions are fixed as well.
const char* const kLapFlaggerTextures[4] = {"@flagger-lap.png", "@flagger-crossed.png", "@flagger-white.seq",
                                            "@flagger-chequered.seq"};
const char* const kPostFlaggerTextures[2] = {"@flagger-post.png", "@flagger-yellow.seq"};
const char* const kFlareTextures[kFlareKinds] = {"@flare-glow.png", "@flare-ring.png", "@flare-disc.png"};

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWaveFrames = 6;  // frames of a waving flag, 8 ticks each

PixRect whole(const Canvas& c) { return {0, 0, c.w, c.h}; }

// Keeps 24 bits of the hash, which a float holds exactly, so the result runs from 0 to just under
// 1 and never rounds up to 1.
float unit_hash(uint32_t x, uint32_t y, uint32_t seed) { return float(texel_hash(x, y, seed) & 0xffffff) / 16777216.0f; }

// Scales the colour and leaves alpha alone. The clamp comes before the narrowing, so 200 at k =
// 1.5 gives 255 instead of an out-of-range conversion.
Rgba shade(Rgba c, float k) {
    auto m = [k](uint8_t v) { return uint8_t(std::clamp(float(v) * k, 0.0f, 255.0f)); };
    return {m(c.r), m(c.g), m(c.b), c.a};
}

// ---------------------------------------------------------------------------
// Trees. The transparent surroundings carry the foliage's colour, so that the
// smaller levels fade the outline to nothing instead of to a dark fringe.

void pine(Canvas& c) {
    const Rgba bark = {92, 64, 44}, needles = {38, 78, 46};
    // The trunk goes down first: the lowest tier ends near y = 230 and covers its top, leaving
    // about 26 rows of bark in view.
    fill_rect(c, {59, 196, 69, 256}, bark);
    add_grain(c, {59, 196, 69, 256}, 18, 11);
    constexpr int kTiers = 7;
    for (int i = 0; i < kTiers; i++) {
        // Tiers start 27 rows apart but are 62 tall, so each overlaps the one above by 35 rows and
        // no gap shows. The last one (i = 6) runs from 168 to 230 with a half width of 58.2, which
        // just fits the 128 wide picture.
        const float top = 6 + float(i) * 27, bottom = top + 62, half = 15 + float(i) * 7.2f;
        // Each tier a triangle whose lower edge hangs in drooping tufts.
        std::vector<float> xy = {64, top, 64 + half, bottom};
        constexpr int kTufts = 6;
        // Walks from right to left because the outline has just reached the right corner; the
        // other direction would make the polygon cross itself. Each tuft adds a notch 7 rows above
        // the lower edge, then a tip 2 rows below it.
        for (int t = kTufts - 1; t >= 0; t--) {
            const float x = 64 - half + 2 * half * (float(t) + 0.5f) / kTufts;
            xy.insert(xy.end(), {x + half / kTufts, bottom - 7, x, bottom + 2});
        }
        xy.insert(xy.end(), {64 - half, bottom});
        fill_polygon(c, xy, shade(needles, 0.85f + 0.05f * float(i % 2)), whole(c));
        // The sunlit side.
        fill_polygon(c, {64, top + 4, 64 - half * 0.8f, bottom - 4, 64 - half * 0.2f, bottom - 6},
                     {70, 118, 64, 110}, whole(c));
    }
}

// Foliage as overlapping discs inside an ellipse, darker below and lighter to the sun.
void canopy(Canvas& c, float cx, float cy, float rx, float ry, int count, float size, Rgba leaf, uint32_t seed) {
    // Three full passes, not three discs per leaf clump: shadows first, then leaf colour, then
    // highlights, so that no shadow lands on top of a lit disc.
    for (int pass = 0; pass < 3; pass++)
        for (int i = 0; i < count; i++) {
            // The second hash argument is 0..2 for the angle, 7..9 for the radius and 13..15 for
            // the size, so the three draws never share an input and stay unrelated.
            const float a = unit_hash(uint32_t(i), uint32_t(pass), seed) * 2 * kPi;
            // The square root spreads the discs evenly over the area; a plain 0..1 radius would
            // crowd them at the centre.
            const float r = std::sqrt(unit_hash(uint32_t(i), uint32_t(pass) + 7, seed));
            const float x = cx + std::cos(a) * r * rx * 0.85f, y = cy + std::sin(a) * r * ry * 0.85f;
            const float s = size * (0.7f + 0.5f * unit_hash(uint32_t(i), uint32_t(pass) + 13, seed));
            if (pass == 0) fill_ring(c, x, y + s * 0.3f, 0, s, shade(leaf, 0.7f), whole(c));
            if (pass == 1) fill_ring(c, x, y, 0, s * 0.85f, leaf, whole(c));
            if (pass == 2 && y < cy + ry * 0.2f)
                fill_ring(c, x - s * 0.25f, y - s * 0.3f, 0, s * 0.45f, {120, 160, 70, 150}, whole(c));
        }
}

void broadleaf(Canvas& c) {
    const Rgba bark = {84, 62, 46};
    fill_stroke(c, 64, 256, 64, 150, 6, bark, whole(c));
    fill_stroke(c, 64, 180, 40, 130, 3, bark, whole(c));
    fill_stroke(c, 64, 170, 92, 118, 3, bark, whole(c));
    // Painted last so that the foliage hides the ends of the trunk and branches.
    canopy(c, 64, 100, 58, 82, 16, 24, {58, 104, 48}, 21);
}

void poplar(Canvas& c) {
    const Rgba bark = {120, 110, 96};
    fill_stroke(c, 64, 256, 64, 190, 4, bark, whole(c));
    canopy(c, 64, 118, 24, 110, 20, 13, {70, 112, 50}, 23);
}

// ---------------------------------------------------------------------------
// Feather banners: a tall curved flag on a pole, in a team's colours.

void banner(Canvas& c, Rgba cloth, Rgba stripe) {
    fill_rect(c, {5, 0, 9, 256}, {170, 170, 176});
    // Widens along a quarter sine over the top quarter, reaching 0.86 at u = 0.25, then narrows in
    // a straight line to 0.45 at u = 1.
    auto edge = [](float u) {  // width along the height, 0 at the top and the foot
        const float grow = std::sin(kPi / 2 * std::min(1.0f, u * 4.0f));
        return grow * (1.0f - 0.55f * u);
    };
    std::vector<float> outline = {9, 6};
    for (int i = 0; i <= 48; i++) {
        const float u = float(i) / 48, y = 6 + u * 200;
        outline.insert(outline.end(), {9 + 52 * edge(u), y});
    }
    // Returns to the pole at the foot, which gives the cloth a straight lower edge about 23 pixels
    // wide.
    outline.insert(outline.end(), {9, 206});
    fill_polygon(c, outline, cloth, whole(c));
    // A stripe swept along the free edge.
    std::vector<float> band;
    // Down along 62% of the cloth's width and back up along 80%, so the two runs join into one
    // closed strip that narrows with the cloth.
    for (int i = 0; i <= 48; i++) {
        const float u = float(i) / 48, y = 6 + u * 200;
        band.insert(band.end(), {9 + 52 * edge(u) * 0.62f, y});
    }
    for (int i = 48; i >= 0; i--) {
        const float u = float(i) / 48, y = 6 + u * 200;
        band.insert(band.end(), {9 + 52 * edge(u) * 0.8f, y});
    }
    fill_polygon(c, band, stripe, whole(c));
    shade_rows(c, {9, 0, 64, 210}, 1.05f, 1.0f, 0.85f);
}

// ---------------------------------------------------------------------------
// The marshal: a person in dark trousers and an orange vest on a 128 x 256
// picture of 9 ft, drawn in figure units (a 7 ft figure on the same picture)
// and shrunk about the feet, so that raised boards and flags stay inside it.

constexpr float kFigureScale = 0.76f;
// Shrinks about (64, 252), the point between the feet, which stays put. A 30-second board held up
// has its top near figure y = -22, above the picture; fy brings it to about row 44.
float fx(float x) { return 64 + (x - 64) * kFigureScale; }
float fy(float y) { return 252 - (252 - y) * kFigureScale; }
// For lengths and thicknesses, which are scaled but not shifted.
float fl(float l) { return l * kFigureScale; }

void figure_stroke(Canvas& c, float x0, float y0, float x1, float y1, float t, Rgba colour) {
    fill_stroke(c, fx(x0), fy(y0), fx(x1), fy(y1), fl(t), colour, whole(c));
}
void figure_disc(Canvas& c, float x, float y, float r, Rgba colour) { fill_ring(c, fx(x), fy(y), 0, fl(r), colour, whole(c)); }
// Takes the points by value, since they are converted to pixels in place. Callers must pass figure
// units, not values already run through fx and fy.
void figure_polygon(Canvas& c, std::vector<float> xy, Rgba colour) {
    for (size_t i = 0; i + 1 < xy.size(); i += 2) xy[i] = fx(xy[i]), xy[i + 1] = fy(xy[i + 1]);
    fill_polygon(c, xy, colour, whole(c));
}

struct Pose {
    // 0 hangs straight down and pi points straight up, so 2.75 is an arm nearly overhead.
    float left_arm = 0.15f, right_arm = 0.15f;  // from hanging down, outwards, radians
    float stride = 0;                           // legs apart, radians each
};

struct Hand {
    float x, y;  // figure units
};

constexpr float kShoulderY = 92, kArm = 56;

// The single source for where a hand is: person draws the arm to it, and callers ask again with
// the same angle to attach a board or flag. At the default 0.15 the right hand is at about (87,
// 147); at 2.75 it is at about (100, 40).
Hand hand(bool right, float angle) {
    const float sx = right ? 79 : 49, dir = right ? 1.0f : -1.0f;
    return {sx + dir * std::sin(angle) * kArm, kShoulderY + std::cos(angle) * kArm};
}

// Limbs come first so that the vest covers the shoulder and hip joints; the bands, head and cap
// then go on top. Whatever the marshal holds is drawn afterwards by the caller.
void person(Canvas& c, const Pose& p) {
    const Rgba trousers = {42, 46, 70}, vest = {244, 118, 28}, shirt = {228, 228, 222}, skin = {222, 176, 140},
               cap = {30, 36, 80}, shoe = {24, 22, 20}, bands = {225, 228, 215};
    for (float side : {-1.0f, 1.0f}) {
        const float hx = 64 + side * 7, x = hx + side * std::sin(p.stride) * 96, y = 150 + std::cos(p.stride) * 96;
        figure_stroke(c, hx, 148, x, y, 6.5f, trousers);
        figure_stroke(c, x - 1, y, x + side * 9, y, 3.5f, shoe);
    }
    for (bool right : {false, true}) {
        const Hand h = hand(right, right ? p.right_arm : p.left_arm);
        figure_stroke(c, right ? 79 : 49, kShoulderY, h.x, h.y, 5.5f, shirt);
        figure_disc(c, h.x, h.y, 4.8f, skin);
    }
    figure_polygon(c, {47, 84, 81, 84, 78, 152, 50, 152}, vest);
    figure_polygon(c, {49, 118, 80, 118, 80, 123, 49, 123}, bands);  // reflective bands
    figure_polygon(c, {50, 134, 79, 134, 79, 139, 50, 139}, bands);
    figure_polygon(c, {60, 76, 68, 76, 68, 86, 60, 86}, skin);
    figure_disc(c, 64, 66, 12.5f, skin);
    figure_polygon(c, {51, 63, 52, 55, 58, 50, 70, 50, 76, 55, 77, 63}, cap);
    figure_polygon(c, {64, 60, 84, 61, 84, 64, 64, 64}, cap);  // the brim
}

// A flag on a stick held in a hand, the stick leaning by lean (radians from
// upright, towards dir), its cloth flying towards dir: waving at phase 0..1,
// or furled round the stick (phase < 0).
void flag_on_stick(Canvas& c, Hand h, float lean, int dir, float phase, bool chequered, Rgba colour) {
    // A lean beyond pi / 2 turns the stick downwards: at 2.6 the tip ends about 55 units below the
    // hand, which is how the lowered flags are held.
    const float tx = h.x + float(dir) * std::sin(lean) * 64, ty = h.y - std::cos(lean) * 64;
    figure_stroke(c, h.x, h.y + 4, tx, ty, 1.6f, {60, 50, 40});
    // A furled flag is just a thicker stroke over the outer 55% of the stick.
    if (phase < 0) {
        const float mx = h.x + (tx - h.x) * 0.45f, my = h.y + (ty - h.y) * 0.45f;
        figure_stroke(c, mx, my, tx, ty, 4.0f, chequered ? Rgba{210, 210, 210} : colour);
        return;
    }
    // fill_cloth works in pixels, so the tip and the cloth's size are converted here rather than
    // by a figure_ helper.
    fill_cloth(c, {fx(tx), fy(ty), fl(46), fl(30), phase, dir, chequered, colour, 6, 4});
}

// The 30-second board on a stick: facing (width 1), turning, or on its edge (0).
void board(Canvas& c, Hand h, float width, const char* digits) {
    figure_stroke(c, h.x, h.y + 3, h.x, h.y - 34, 1.6f, {60, 50, 40});
    // The floor of 1.5 keeps an edge-on board visible as a thin dark line. Width 1 gives a half
    // width of 24, and 0.45 gives 10.8, which shows the pale face but no digits.
    const float half = std::max(1.5f, 24 * width), top = h.y - 62, bottom = h.y - 30;
    figure_polygon(c, {h.x - half, top, h.x + half, top, h.x + half, bottom, h.x - half, bottom}, {30, 30, 30});
    if (half > 4) {
        figure_polygon(c, {h.x - half + 2, top + 2, h.x + half - 2, top + 2, h.x + half - 2, bottom - 2, h.x - half + 2,
                           bottom - 2},
                       {240, 240, 236});
        if (width > 0.8f) {
            // The digits are drawn in pixels, upright and unsquashed, which suits only a board
            // that faces the viewer. At 24 units high they leave 4 units above and below on the 32
            // unit board.
            const float dh = fl(24);
            draw_digits(c, fx(h.x) - digits_width(dh, digits) / 2, fy(top + 4), dh, digits, {20, 20, 20}, whole(c));
        }
    }
}

// Clear, but tinted close to the vest's orange, for the same reason as the trees' surroundings.
Canvas blank_marshal() { return Canvas(128, 256, 4, {230, 120, 40, 0}); }

// Chooses pose and props by texture name. A name that matches none of the stills gives the blank,
// fully transparent canvas.
Canvas marshal_still(const char* texture) {
    Canvas c = blank_marshal();
    // A std::string makes == compare the characters; two char pointers would compare addresses.
    const std::string name = texture;
    if (name == kStartFlaggerTextures[0] || name == kStartFlaggerTextures[1] || name == kStartFlaggerTextures[2]) {
        Pose p;
        p.right_arm = 2.75f;
        person(c, p);
        const float width = name == kStartFlaggerTextures[0] ? 1.0f : name == kStartFlaggerTextures[1] ? 0.45f : 0.0f;
        board(c, hand(true, p.right_arm), width, "30");
    } else if (name == kStartFlaggerTextures[3] || name == kStartFlaggerTextures[4]) {
        Pose p;
        p.stride = name == kStartFlaggerTextures[3] ? 0.22f : 0;
        p.left_arm = name == kStartFlaggerTextures[3] ? 0.35f : 0.12f;
        person(c, p);
        // The board carried low and edge-on.
        const Hand h = hand(true, p.right_arm);
        // Three units wide and reaching from just above the hand to 34 units below it, drawn over
        // the hand.
        figure_polygon(c, {h.x - 1.5f, h.y - 6, h.x + 1.5f, h.y - 6, h.x + 1.5f, h.y + 34, h.x - 1.5f, h.y + 34},
                       {30, 30, 30});
    } else if (name == kLapFlaggerTextures[0] || name == kPostFlaggerTextures[0]) {
        Pose p;
        person(c, p);
        const bool yellow = name == kPostFlaggerTextures[0];
        flag_on_stick(c, hand(true, p.right_arm), 2.6f, 1, -1, false, yellow ? Rgba{250, 220, 30} : Rgba{240, 240, 240});
    } else if (name == kLapFlaggerTextures[1]) {
        Pose p;
        p.left_arm = p.right_arm = 2.55f;
        person(c, p);
        // Two furled flags crossed over the head: green and white.
        flag_on_stick(c, hand(false, p.left_arm), 0.5f, 1, -1, false, {40, 170, 70});
        flag_on_stick(c, hand(true, p.right_arm), 0.5f, -1, -1, false, {240, 240, 240});
    }
    return c;
}

// A flag waved over the head: the right arm swings, the stick leans in over
// the head and the cloth flies out to the left.
Canvas marshal_waving(const char* texture, int frame) {
    Canvas c = blank_marshal();
    // Divided by the frame count, not by one less, so the frame after the last would equal frame 0
    // and the loop closes without a repeated picture.
    const float phase = float(frame) / kWaveFrames;
    // Arm and stick share this value and so move together: over the six frames the arm goes
    // between about 2.33 and 2.77 radians while the stick goes from nearly upright to a lean of
    // about 0.51.
    const float swing = std::sin(2 * kPi * phase);
    Pose p;
    p.right_arm = 2.55f + 0.25f * swing;
    person(c, p);
    const std::string name = texture;
    const bool chequered = name == kLapFlaggerTextures[3];
    const Rgba colour = name == kPostFlaggerTextures[1] ? Rgba{250, 220, 30} : Rgba{242, 242, 240};
    flag_on_stick(c, hand(true, p.right_arm), 0.25f + 0.3f * swing, -1, phase, chequered, colour);
    return c;
}

bool waving(const char* texture) { return std::strstr(texture, ".seq") != nullptr; }

// A ".seq" of PNG frames: "ANIM1", frame and image counts, ticks a frame, looping.
std::string wave_animation(DataSet* set, const char* texture) {
    // Counts on one leading character and a four-letter ending: "@flagger-white.seq" has 18
    // characters, and the 13 kept are "flagger-white". A name shorter than five would make the
    // length wrap round.
    const std::string base = std::string(texture + 1, std::strlen(texture) - 5);  // no "@", no ".seq"
    std::string seq = "ANIM1\n" + std::to_string(kWaveFrames) + " " + std::to_string(kWaveFrames) + " 8 1\n";
    // The playing order, here each image once: "0 1 2 3 4 5".
    for (int i = 0; i < kWaveFrames; i++) seq += std::to_string(i) + (i + 1 < kWaveFrames ? " " : "\n");
    for (int i = 0; i < kWaveFrames; i++) {
        const std::string member = "flaggers/" + base + "-" + std::to_string(i) + ".png";
        // Adds the frames to the set as a side effect, while the text that names them is only
        // returned; the caller stores it under the ".seq" name.
        data_add_member(set, member, canvas_png(marshal_waving(texture, i)));
        seq += "PNG @" + member + "\n";
    }
    return seq;
}

// ---------------------------------------------------------------------------
// The sky.

float smooth(float e0, float e1, float x) {
    // The two edges must differ, or this divides by zero. Below e0 the result is 0, above e1 it is
    // 1, and it is flat at both ends, so blends start and stop without a visible crease.
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Value noise on the plane, 0..1, smooth between lattice points.
float noise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    // Goes through int32_t because converting a negative float straight to unsigned is undefined.
    // The wrap is harmless: for x = -0.5 the cell is -1, and ix + 1 wraps to 0, the same lattice
    // point that the next cell starts from.
    const uint32_t ix = uint32_t(int32_t(fx)), iy = uint32_t(int32_t(fy));
    const float u = smooth(0, 1, x - fx), v = smooth(0, 1, y - fy);
    const float a = unit_hash(ix, iy, seed), b = unit_hash(ix + 1, iy, seed), c = unit_hash(ix, iy + 1, seed),
                d = unit_hash(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners; at u = v = 1 the terms cancel down to d.
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

float clouds(float x, float y) {
    float sum = 0, amp = 0.5f, f = 1;
    for (int o = 0; o < 4; o++) {
        sum += amp * noise(x * f, y * f, 41 + uint32_t(o));
        amp *= 0.5f;
        f *= 2.03f;
    }
    // The four amplitudes 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so this brings the sum
    // back to 0..1, the range that the cloud thresholds expect.
    return sum / 0.9375f;
}

// dir may have any length, but sun must already be a unit vector, as the angle to it is taken from
// a plain dot product. The layers go on in order: gradient, clouds, glow, then the sun's disc over
// everything.
Rgba sky_colour(const float dir[3], const float sun[3], const uint8_t haze[3]) {
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    const float d[3] = {dir[0] / len, dir[1] / len, dir[2] / len};
    const float zenith[3] = {62, 112, 196}, ground[3] = {128, 138, 130};
    float rgb[3];
    if (d[1] >= 0) {
        // The root makes the haze give way quickly: at a height of 0.25 the colour is already
        // halfway to the zenith's. Both branches give pure haze at height 0, so the horizon has no
        // step.
        const float f = std::sqrt(d[1]);
        for (int i = 0; i < 3; i++) rgb[i] = float(haze[i]) + (zenith[i] - float(haze[i])) * f;
    } else {
        const float f = std::min(1.0f, -d[1] * 4);
        for (int i = 0; i < 3; i++) rgb[i] = float(haze[i]) + (ground[i] - float(haze[i])) * f;
    }
    // Fair-weather clouds on a plane above, thinning towards the horizon.
    if (d[1] > 0.02f) {
        // Where the view ray meets a flat layer overhead, which packs the clouds closer towards
        // the horizon. The test above keeps the divisor well away from zero, and the fade in k is
        // still 0 at that height, so the cut-off leaves no edge.
        const float px = d[0] / d[1] * 2.2f, pz = d[2] / d[1] * 2.2f;
        const float k = smooth(0.56f, 0.78f, clouds(px, pz)) * smooth(0.03f, 0.25f, d[1]) * 0.9f;
        // A second sample a little to the side varies the cloud's brightness between 0.88 and 1,
        // so it isn't one flat white.
        const float underside = 0.88f + 0.12f * smooth(0.5f, 0.9f, clouds(px + 0.35f, pz + 0.35f));
        for (int i = 0; i < 3; i++) rgb[i] += (246 * underside - rgb[i]) * k;
    }
    // Rounding can push the product of two unit vectors slightly past 1, where acos returns NaN;
    // the clamp prevents that.
    const float cos_sun = std::clamp(d[0] * sun[0] + d[1] * sun[1] + d[2] * sun[2], -1.0f, 1.0f);
    const float theta = std::acos(cos_sun);
    // A tight halo plus a wide faint one, together adding up to 130 at the sun's centre. The sum
    // may pass 255 and is clamped only on return.
    const float glow = 95 * std::exp(-theta / 0.09f) + 35 * std::exp(-theta / 0.5f);
    const float warm[3] = {1.0f, 0.96f, 0.85f};
    for (int i = 0; i < 3; i++) rgb[i] += glow * warm[i];
    // Full inside 0.032 radians and gone by 0.040, which leaves a soft rim around a disc about 2
    // degrees in radius.
    const float disc = 1 - smooth(0.032f, 0.040f, theta);
    const float white[3] = {255, 254, 248};
    for (int i = 0; i < 3; i++) rgb[i] += (white[i] - rgb[i]) * disc;
    return {uint8_t(std::clamp(rgb[0], 0.0f, 255.0f)), uint8_t(std::clamp(rgb[1], 0.0f, 255.0f)),
            uint8_t(std::clamp(rgb[2], 0.0f, 255.0f))};
}

}  // namespace

Canvas paint_tree(TreeKind kind) {
    // The clear background takes a green near the foliage colour of the kind being painted.
    Canvas c(128, 256, 4, kind == kTreePine ? Rgba{40, 80, 46, 0} : Rgba{60, 104, 50, 0});
    if (kind == kTreePine) pine(c);
    if (kind == kTreeBroadleaf) broadleaf(c);
    if (kind == kTreePoplar) poplar(c);
    return c;
}

Canvas paint_banner(int scheme) {
    Canvas c(64, 256, 4, {200, 40, 40, 0});
    if (scheme == 0)
        banner(c, {214, 34, 40}, {245, 245, 240});
    else
        banner(c, {30, 70, 180}, {250, 210, 30});
    return c;
}

// Stills ignore frame.
Canvas paint_flagger(const char* texture, int frame) {
    return waving(texture) ? marshal_waving(texture, frame) : marshal_still(texture);
}

Canvas paint_flare(FlareKind kind) {
    Canvas c(64, 64, 4, {255, 255, 255, 0});
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Measured from texel centres, so the shape is symmetric about the middle; r is 1 at
            // the edge midpoints and about 1.4 in the corners.
            const float dx = (float(x) + 0.5f - 32) / 32, dy = (float(y) + 0.5f - 32) / 32;
            const float r = std::sqrt(dx * dx + dy * dy);
            float a = 0;
            if (kind == kFlareGlow) a = std::exp(-r * r * 9) * (1 - smooth(0.8f, 1.0f, r));
            // A narrow bell around r = 0.78 that drops to about a third of its peak 0.05 away, and
            // to practically nothing before the picture's edge.
            if (kind == kFlareRing) a = std::exp(-(r - 0.78f) * (r - 0.78f) * 400) * 0.9f;
            if (kind == kFlareDisc) a = 0.55f * (1 - smooth(0.82f, 0.98f, r));
            // Colour stays white everywhere and only alpha carries the shape.
            c.set(x, y, {255, 255, 255, uint8_t(std::clamp(a * 255, 0.0f, 255.0f))});
        }
    return c;
}

Canvas paint_sky_face(int face, const float sun[3], const uint8_t haze[3]) {
    const float len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    // Normalised once here, since sky_colour relies on it for every texel.
    const float s[3] = {sun[0] / len, sun[1] / len, sun[2] / len};
    Canvas c(256, 256, 3, {0, 0, 0});
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            float d[3];
            sky_face_direction(face, (float(x) + 0.5f) / 256, (float(y) + 0.5f) / 256, d);
            c.set(x, y, sky_colour(d, s, haze));
        }
    return c;
}

void trackside_pictures_write(DataSet* set) {
    // The + 1 skips the "@", which belongs to references and not to member names.
    for (int k = 0; k < kTreeKinds; k++) data_add_member(set, kTreeTextures[k] + 1, canvas_png(paint_tree(TreeKind(k))));
    for (int k = 0; k < kBannerSchemes; k++) data_add_member(set, kBannerTextures[k] + 1, canvas_png(paint_banner(k)));
    auto flagger = [set](const char* texture) {
        if (waving(texture))
            data_add_member(set, texture + 1, wave_animation(set, texture));
        else
            data_add_member(set, texture + 1, canvas_png(paint_flagger(texture, 0)));
    };
    for (const char* t : kStartFlaggerTextures) flagger(t);
    for (const char* t : kLapFlaggerTextures) flagger(t);
    for (const char* t : kPostFlaggerTextures) flagger(t);
    for (int k = 0; k < kFlareKinds; k++) data_add_member(set, kFlareTextures[k] + 1, canvas_png(paint_flare(FlareKind(k))));
}

// Adds the five faces and returns the lines that refer to them, such as "sky_n @skies/NAME-n.png",
// for the caller to place in a file of its own.
std::string sky_faces_write(DataSet* set, const std::string& name, const float sun[3], const uint8_t haze[3]) {
    // The index is also the face number given to sky_face_direction, so the order must match that
    // function's numbering.
    static const char* const kFaces[5] = {"n", "e", "s", "w", "u"};
    std::string lines;
    for (int f = 0; f < 5; f++) {
        const std::string member = "skies/" + name + "-" + kFaces[f] + ".png";
        data_add_member(set, member, canvas_png(paint_sky_face(f, sun, haze)));
        lines += std::string("sky_") + kFaces[f] + " @" + member + "\n";
    }
    return lines;
}
