// Bike graphics, wheels, riding gear and helmets, painted from a few named
// colours per maker and a style number per model.
#include "tools/skins.h"

#include "bike/bike_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr Rgba kWhite = {240, 240, 236}, kBlack = {22, 22, 24}, kSilver = {182, 186, 190}, kDarkGrey = {58, 60, 64};
constexpr Rgba kGold = {208, 160, 48}, kChrome = {214, 218, 224}, kRubber = {34, 33, 32};

// Makers by the start of the texture's stem, with their colours.
struct Maker {
    const char* marks[3];  // any of these in the stem
    Rgba main, accent, trim, plate, number, frame, fork;
};
const Maker kMakers[] = {
    // red plastics, white swoosh, aluminium frame
    {{"crf", "cr", nullptr}, {206, 22, 28}, kWhite, kBlack, kWhite, kBlack, kSilver, kGold},
    // lime green, black swoosh, green-tinted frame
    {{"kx", nullptr, nullptr}, {112, 200, 30}, kBlack, kWhite, kWhite, kBlack, {150, 176, 120}, kGold},
    // yellow with blue
    {{"rm", nullptr, nullptr}, {250, 210, 20}, {20, 60, 170}, kWhite, kBlack, kWhite, kSilver, kGold},
    // blue with white, blue frame
    {{"yz", nullptr, nullptr}, {20, 60, 180}, kWhite, {30, 30, 30}, {20, 60, 180}, kWhite, {60, 90, 170}, kGold},
    // orange with black, orange steel frame
    {{"sx", nullptr, nullptr}, {240, 110, 10}, kBlack, kWhite, kWhite, kBlack, {230, 100, 20}, {40, 40, 44}},
};

const Maker& maker_of(const std::string& stem) {
    // "sx" names the orange bikes wherever it stands; the others by their start.
    if (stem.find("sx") != std::string::npos) return kMakers[4];
    for (const Maker& m : kMakers)
        for (const char* mark : m.marks)
            if (mark && stem.rfind(mark, 0) == 0) return m;
    return kMakers[0];
}

Rgba scaled(Rgba c, float k) {
    auto s = [k](uint8_t v) { return uint8_t(std::min(255.0f, float(v) * k)); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

uint32_t name_seed(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char ch : s) h = (h ^ uint8_t(ch)) * 16777619u;
    return h;
}

// ---- Bike ------------------------------------------------------------------

void paint_shroud(Canvas& c, const BikeLivery& l) {
    const PixRect r = c.rect(bike_skin::kShroud);
    fill_rect(c, r, l.main);
    const float x0 = float(r.x0), y0 = float(r.y0), w = float(r.w()), h = float(r.h());
    // The swoosh: a band rising from the lower left, its shape by the model's style.
    const float lift[4] = {0.55f, 0.35f, 0.75f, 0.45f};
    const float rise = lift[l.style & 3];
    fill_polygon(c,
                 {x0, y0 + h * 0.95f, x0 + w * 0.35f, y0 + h * (1 - rise), x0 + w, y0 + h * (0.6f - rise * 0.5f), x0 + w,
                  y0 + h * (0.85f - rise * 0.5f), x0 + w * 0.4f, y0 + h * (1.15f - rise), x0, y0 + h * 1.2f},
                 l.accent, r);
    // Two thin stripes above it.
    for (int i = 0; i < 2; i++) {
        const float d = h * (0.12f + 0.08f * float(i));
        fill_polygon(c,
                     {x0, y0 + h * 0.95f - d, x0 + w * 0.35f, y0 + h * (1 - rise) - d, x0 + w,
                      y0 + h * (0.6f - rise * 0.5f) - d, x0 + w, y0 + h * (0.6f - rise * 0.5f) - d + h * 0.035f,
                      x0 + w * 0.35f, y0 + h * (1 - rise) - d + h * 0.035f, x0, y0 + h * 0.95f - d + h * 0.035f},
                     l.trim, r);
    }
    // The maker's mark near the front: a chevron in the trim colour over a disc.
    const float cx = x0 + w * 0.78f, cy = y0 + h * 0.32f;
    fill_ring(c, cx, cy, 0, h * 0.2f, l.trim, r);
    fill_polygon(c, {cx - h * 0.13f, cy - h * 0.06f, cx, cy + h * 0.08f, cx + h * 0.13f, cy - h * 0.06f, cx + h * 0.13f,
                     cy + h * 0.02f, cx, cy + h * 0.16f, cx - h * 0.13f, cy + h * 0.02f},
                 l.main, r);
    shade_rows(c, r, 1.08f, 1.0f, 0.82f);
    add_grain(c, r, 3, 11);
}

void paint_plate(Canvas& c, const SkinRect& where, const BikeLivery& l) {
    const PixRect r = c.rect(where);
    fill_rect(c, r, l.accent);
    fill_rect(c, {r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3}, l.plate);
    // A small maker's bar in a corner of the plate.
    fill_rect(c, {r.x0 + 6, r.y1 - 12, r.x0 + 30, r.y1 - 7}, l.main);
    add_grain(c, r, 2, 12);
}

void paint_tubes(Canvas& c, const SkinRect& where, Rgba colour, float sheen) {
    const PixRect r = c.rect(where);
    fill_rect(c, r, colour);
    shade_rows(c, r, 0.6f, sheen, 0.55f);
    add_grain(c, r, 2, 13);
}

void paint_seat(Canvas& c, const BikeLivery& l) {
    const PixRect r = c.rect(bike_skin::kSeat);
    fill_rect(c, r, kBlack);
    // Ribs across the top, the maker's colour along the side.
    for (int y = r.y0 + 2; y < r.y0 + r.h() * 2 / 3; y += 4) fill_rect(c, {r.x0, y, r.x1, y + 1}, {44, 44, 46});
    fill_rect(c, {r.x0, r.y0 + r.h() * 2 / 3, r.x1, r.y1}, l.main);
    add_grain(c, r, 4, 14);
}

void paint_engine(Canvas& c, const BikeLivery& l) {
    const PixRect r = c.rect(bike_skin::kEngine);
    fill_rect(c, r, l.two_stroke ? kSilver : kDarkGrey);
    // Cylinder fins on the left, the clutch cover's round lid on the right.
    for (int x = r.x0 + 2; x < r.x0 + r.w() / 2; x += 5) fill_rect(c, {x, r.y0, x + 2, r.y1}, scaled(kSilver, 0.7f));
    fill_ring(c, float(r.x0) + float(r.w()) * 0.75f, float(r.y0) + float(r.h()) * 0.5f, 0, float(r.h()) * 0.42f,
              scaled(kSilver, 1.1f), r);
    fill_ring(c, float(r.x0) + float(r.w()) * 0.75f, float(r.y0) + float(r.h()) * 0.5f, float(r.h()) * 0.3f,
              float(r.h()) * 0.34f, kDarkGrey, r);
    add_grain(c, r, 5, 15);
}

void paint_exhaust(Canvas& c, const BikeLivery& l) {
    const PixRect r = c.rect(bike_skin::kExhaust);
    const int split = r.x0 + r.w() / 2;
    // Head pipe: a two-stroke's black expansion chamber, a four-stroke's heat-blued steel.
    for (int x = r.x0; x < split; x++) {
        const float t = float(x - r.x0) / float(split - r.x0);
        const Rgba hot = {uint8_t(150 - 40 * t), uint8_t(110 - 30 * t), uint8_t(80 + 60 * t)};
        fill_rect(c, {x, r.y0, x + 1, r.y1}, l.two_stroke ? kDarkGrey : hot);
    }
    // Silencer: brushed aluminium with a dark end cap.
    fill_rect(c, {split, r.y0, r.x1, r.y1}, kSilver);
    fill_rect(c, {r.x1 - 10, r.y0, r.x1, r.y1}, kDarkGrey);
    shade_rows(c, r, 0.55f, 1.15f, 0.5f);
    add_grain(c, r, 4, 16);
}

void paint_fork(Canvas& c, const BikeLivery& l) {
    const PixRect r = c.rect(bike_skin::kFork);
    const int split = r.x0 + r.w() / 2;
    fill_rect(c, {r.x0, r.y0, split, r.y1}, l.fork);
    fill_rect(c, {split, r.y0, r.x1, r.y1}, kChrome);
    shade_rows(c, r, 0.55f, 1.2f, 0.5f);
}

void paint_black_plastic(Canvas& c) {
    const PixRect r = c.rect(bike_skin::kBlackPlastic);
    fill_rect(c, r, kBlack);
    // Grips: a knurled band on the right.
    for (int x = r.x0 + r.w() * 3 / 4; x < r.x1; x += 3) fill_rect(c, {x, r.y0, x + 1, r.y1}, {50, 50, 50});
    add_grain(c, r, 6, 17);
}

// ---- Wheels ----------------------------------------------------------------

struct WheelColours {
    Rgba rim, hub;
};
const WheelColours kWheelColours[3] = {{kSilver, kSilver}, {kBlack, {200, 40, 30}}, {kGold, {30, 70, 180}}};

// ---- Riding gear and helmet -------------------------------------------------

struct GearColours {
    Rgba main, accent, trim;
};
// Default, then the three alternatives.
const GearColours kGear[4] = {
    {{40, 60, 140}, kWhite, {230, 40, 40}},
    {{200, 30, 30}, kWhite, kBlack},
    {{250, 200, 20}, {20, 40, 120}, kWhite},
    {{30, 30, 34}, {120, 210, 40}, kWhite},
};

int clamp_variant(int v, int last) { return v < 0 ? 0 : v > last ? last : v; }

}  // namespace

std::vector<BikeLivery> bike_liveries() {
    std::vector<BikeLivery> out;
    for (int i = 0; g_bike_models[i]; i++) {
        const BikeInfo* b = g_bike_models[i];
        std::string stem = b->assets[kAssetBikeTexture];
        if (stem.size() < 6 || stem[0] != '@' || stem.compare(stem.size() - 4, 4, ".png") != 0) continue;
        stem = stem.substr(1, stem.size() - 5);
        bool seen = false;
        for (const BikeLivery& l : out) seen = seen || l.stem == stem;
        if (seen) continue;
        const Maker& m = maker_of(stem);
        BikeLivery l{stem, m.main, m.accent, m.trim, m.plate, m.number, m.frame, m.fork, false, 0};
        l.two_stroke = std::strchr(b->bike_class, 'f') == nullptr;
        l.style = int(name_seed(stem) % 4);
        // The special edition: white plastics in the maker's blue and yellow.
        if (stem.find("_se") != std::string::npos) {
            l.main = kWhite;
            l.accent = {20, 60, 180};
            l.trim = {250, 210, 20};
        }
        out.push_back(l);
    }
    return out;
}

BikeLivery bike_livery_variant(const BikeLivery& base, int variant) {
    BikeLivery l = base;
    if (variant == 1) {
        // Black plastics with the maker's colour as the swoosh, black plates.
        l.accent = base.main;
        l.main = kBlack;
        l.plate = kBlack;
        l.number = kWhite;
    } else if (variant == 2) {
        // White plastics, the maker's colour on the plates.
        l.accent = base.main;
        l.main = kWhite;
        l.trim = base.accent.r + base.accent.g + base.accent.b > 600 ? kBlack : base.accent;
        l.plate = base.main;
        l.number = kWhite;
    }
    return l;
}

Canvas paint_bike_skin(const BikeLivery& l) {
    Canvas c(bike_skin::kSide, bike_skin::kSide, 3, kBlack);
    paint_shroud(c, l);
    paint_plate(c, bike_skin::kSidePlate, l);
    paint_plate(c, bike_skin::kFrontPlate, l);
    const PixRect fender = c.rect(bike_skin::kFender);
    fill_rect(c, fender, l.main);
    shade_rows(c, fender, 1.1f, 1.0f, 0.8f);
    paint_seat(c, l);
    paint_tubes(c, bike_skin::kFrame, l.frame, 1.15f);
    paint_tubes(c, bike_skin::kSwingarm, kSilver, 1.2f);
    paint_engine(c, l);
    paint_exhaust(c, l);
    paint_fork(c, l);
    paint_black_plastic(c);
    return c;
}

std::string bike_skin_tags(const BikeLivery& l) {
    char text[160];
    std::snprintf(text, sizeof text, "[numberbackground:%.3f,%.3f,%.3f] [numberforeground:%.3f,%.3f,%.3f]",
                  l.plate.r / 255.0, l.plate.g / 255.0, l.plate.b / 255.0, l.number.r / 255.0, l.number.g / 255.0,
                  l.number.b / 255.0);
    return text;
}

Canvas paint_wheel_skin(int variant) {
    using namespace wheel_skin;
    const WheelColours& wc = kWheelColours[clamp_variant(variant, 2)];
    Canvas c(kSide, kSide, 3, kRubber);
    // Tread: staggered knobs, lighter where they stand out.
    const PixRect tread = c.rect(kTread);
    for (int row = 0; row < 3; row++)
        for (int x = (row % 2) * 4; x < c.w; x += 8) {
            const int y = tread.y0 + 2 + row * 10;
            fill_rect(c, {x, y, x + 5, y + 7}, {70, 68, 66});
            fill_rect(c, {x, y, x + 5, y + 1}, {96, 94, 90});
        }
    add_grain(c, tread, 6, 21);
    // Sidewall: rubber with a band of raised lettering blocks near the rim.
    const PixRect side = c.rect(kSidewall);
    for (int x = 4; x < c.w; x += 16) fill_rect(c, {x, side.y0 + 14, x + 10, side.y0 + 20}, {80, 78, 74});
    add_grain(c, side, 5, 22);
    const PixRect rim = c.rect(kRim);
    fill_rect(c, rim, wc.rim);
    shade_rows(c, rim, 0.6f, 1.2f, 0.6f);
    const PixRect hub = c.rect(kHub);
    fill_rect(c, hub, wc.hub);
    shade_rows(c, hub, 0.7f, 1.15f, 0.7f);
    // Spokes: bright wires on a dark gap.
    const PixRect spokes = c.rect(kSpokes);
    fill_rect(c, spokes, kBlack);
    for (int x = spokes.x0 + 1; x < spokes.x1; x += 4) fill_rect(c, {x, spokes.y0, x + 2, spokes.y1}, kChrome);
    // The brake disc: steel with drilled holes round its middle.
    const PixRect disc = c.rect(kDisc);
    fill_rect(c, disc, kDarkGrey);
    const float cx = float(disc.x0) + float(disc.w()) / 2, cy = float(disc.y0) + float(disc.h()) / 2;
    const float r = float(disc.w()) / 2;
    fill_ring(c, cx, cy, r * 0.45f, r * 0.98f, {168, 170, 172}, disc);
    for (int i = 0; i < 12; i++) {
        const float a = float(i) * 6.2831853f / 12;
        fill_ring(c, cx + std::cos(a) * r * 0.72f, cy + std::sin(a) * r * 0.72f, 0, r * 0.07f, kDarkGrey, disc);
    }
    return c;
}

Canvas paint_rider_skin(int variant) {
    using namespace rider_skin;
    const GearColours& g = kGear[clamp_variant(variant, 3)];
    Canvas c(kSide, kSide, 3, g.main);
    // Jersey: a chest panel and shoulder stripes in front, a plain yoke behind.
    const PixRect front = c.rect(kJerseyFront), back = c.rect(kJerseyBack);
    const float fx = float(front.x0), fy = float(front.y0), fw = float(front.w()), fh = float(front.h());
    fill_polygon(c, {fx + fw * 0.2f, fy + fh * 0.3f, fx + fw * 0.8f, fy + fh * 0.3f, fx + fw * 0.65f, fy + fh,
                     fx + fw * 0.35f, fy + fh},
                 g.accent, front);
    for (const PixRect& r : {front, back}) {
        fill_rect(c, {r.x0, r.y0 + r.h() / 8, r.x1, r.y0 + r.h() / 8 + 6}, g.trim);
        fill_rect(c, {r.x0, r.y1 - 10, r.x1, r.y1}, g.accent);
    }
    fill_rect(c, {back.x0 + back.w() / 4, back.y0 + back.h() / 4, back.x1 - back.w() / 4, back.y0 + back.h() / 4 + 12},
              g.accent);
    // Sleeves: stripes towards the cuff.
    const PixRect sleeve = c.rect(kSleeve);
    for (int i = 0; i < 2; i++) {
        const int x = sleeve.x0 + sleeve.w() * 3 / 5 + i * 18;
        fill_rect(c, {x, sleeve.y0, x + 8, sleeve.y1}, i ? g.trim : g.accent);
    }
    fill_rect(c, {sleeve.x1 - 8, sleeve.y0, sleeve.x1, sleeve.y1}, kBlack);  // the cuff
    // Gloves: the accent colour with dark knuckle pads.
    const PixRect glove = c.rect(kGlove);
    fill_rect(c, glove, g.accent);
    for (int i = 0; i < 4; i++) fill_rect(c, {glove.x0 + 12 + i * 26, glove.y0 + 6, glove.x0 + 30 + i * 26, glove.y0 + 14}, kBlack);
    // Pants: panels down the side, grey leather over the knee.
    const PixRect pants = c.rect(kPants);
    fill_rect(c, {pants.x0, pants.y0, pants.x0 + pants.w() / 5, pants.y1}, g.accent);
    fill_rect(c, {pants.x1 - pants.w() / 5, pants.y0, pants.x1, pants.y1}, g.accent);
    fill_rect(c, {pants.x0, pants.y1 - pants.h() / 4, pants.x1, pants.y1}, {120, 120, 122});
    fill_rect(c, c.rect(kBelt), kBlack);
    // Boots: white with black buckles and a black sole.
    const PixRect boot = c.rect(kBoot);
    fill_rect(c, boot, kWhite);
    for (int i = 0; i < 4; i++) {
        const int y = boot.y0 + 6 + i * 12;
        fill_rect(c, {boot.x0, y, boot.x1, y + 4}, kBlack);
        fill_rect(c, {boot.x0 + boot.w() / 2 - 6, y - 1, boot.x0 + boot.w() / 2 + 6, y + 5}, kSilver);
    }
    fill_rect(c, {boot.x0, boot.y1 - 8, boot.x1, boot.y1}, kBlack);
    fill_rect(c, c.rect(kSkin), {214, 170, 140});
    add_grain(c, {0, 0, c.w, c.h}, 3, 31 + uint32_t(variant));
    return c;
}

Canvas paint_helmet_skin(int variant) {
    using namespace helmet_skin;
    const GearColours& g = kGear[clamp_variant(variant, 3)];
    Canvas c(kSide, kSide, 3, g.main);
    // Shell: stripes from front to back over the crown, a star on each side.
    const PixRect shell = c.rect(kShell);
    fill_rect(c, {shell.x0, shell.y0 + 6, shell.x1, shell.y0 + 14}, g.accent);
    fill_rect(c, {shell.x0, shell.y0 + 16, shell.x1, shell.y0 + 19}, g.trim);
    for (float side : {0.25f, 0.75f}) {
        const float cx = float(shell.x0) + float(shell.w()) * side, cy = float(shell.y0) + float(shell.h()) * 0.6f, r = 12;
        std::vector<float> star;
        for (int i = 0; i < 10; i++) {
            const float a = float(i) * 3.14159265f / 5 - 1.5707963f, k = i % 2 ? 0.42f : 1.0f;
            star.push_back(cx + std::cos(a) * r * k);
            star.push_back(cy + std::sin(a) * r * k);
        }
        fill_polygon(c, star, g.accent, shell);
    }
    shade_rows(c, shell, 1.15f, 1.0f, 0.8f);
    const PixRect peak = c.rect(kPeak);
    fill_rect(c, peak, g.accent);
    fill_rect(c, {peak.x0, peak.y1 - 4, peak.x1, peak.y1}, g.trim);
    // Chin guard with three dark vents.
    const PixRect chin = c.rect(kChin);
    for (int i = 0; i < 3; i++)
        fill_rect(c, {chin.x0 + 10 + i * 16, chin.y0 + 10, chin.x0 + 20 + i * 16, chin.y1 - 10}, kBlack);
    // Goggle lens: smoked, lighter at the top; frame and strap black with a coloured band.
    const PixRect lens = c.rect(kLens);
    fill_rect(c, lens, {70, 90, 110});
    shade_rows(c, lens, 1.6f, 1.0f, 0.7f);
    const PixRect strap = c.rect(kStrap);
    fill_rect(c, strap, kBlack);
    fill_rect(c, {strap.x0, strap.y0 + strap.h() / 3, strap.x1, strap.y0 + strap.h() * 2 / 3}, g.accent);
    add_grain(c, {0, 0, c.w, c.h}, 2, 41 + uint32_t(variant));
    return c;
}

void skins_write(DataSet* set) {
    // The 350 SX-F wears its 450 sibling's graphics: those names are links.
    struct Shared {
        const char* stem;
        const char* wears;
    };
    static const Shared kShared[] = {{"350sxfv2013", "450sxfv2013"}, {"350sxf", "450sxf"}};
    const char* const suffixes[3] = {"", "-alt1", "-alt2"};
    for (const BikeLivery& base : bike_liveries()) {
        const char* wears = nullptr;
        for (const Shared& s : kShared)
            if (base.stem == s.stem) wears = s.wears;
        for (int v = 0; v < 3; v++) {
            const std::string name = base.stem + suffixes[v] + ".png";
            if (wears) {
                data_add_member(set, name, "LINK @" + std::string(wears) + suffixes[v] + ".png\n");
                continue;
            }
            const BikeLivery l = bike_livery_variant(base, v);
            data_add_member(set, name, canvas_png(paint_bike_skin(l), bike_skin_tags(l)));
        }
    }
    for (int v = 0; v < 3; v++) data_add_member(set, std::string("wheels") + suffixes[v] + ".png", canvas_png(paint_wheel_skin(v)));
    const char* const gear[4] = {"", "-alt1", "-alt2", "-alt3"};
    for (int v = 0; v < 4; v++) {
        data_add_member(set, std::string("rider_body") + gear[v] + ".png", canvas_png(paint_rider_skin(v)));
        data_add_member(set, std::string("rider_head") + gear[v] + ".png", canvas_png(paint_helmet_skin(v)));
    }
}
