/*
 * Paints shapes into a byte picture in memory and turns it into a PNG. Polygons, strokes, rings
 * and digits all end in paint_spans, which converts the crossings of a scan line into coverage for
 * each pixel and hands that to Canvas::blend; the cloth takes its own sixteen samples a pixel
 * instead. Rectangle fills, grain and row shading cut their rectangle to the picture and then
 * rewrite its pixels directly. Later calls paint over earlier ones, so their order decides the
 * result.
 */
#include "tools/canvas.h"

#include "tools/png_writer.h"

#include <algorithm>
#include <cmath>

namespace {

// Adding a half before the cast rounds to nearest: 99.6 becomes 100.1 and then 100.
uint8_t clamp_byte(float v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5f); }

// A rectangle wholly outside the picture comes back inverted (x1 < x0). The pixel loops then run
// zero times, but a width taken from it may be negative.
PixRect clipped(const Canvas& c, PixRect r) {
    return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, c.w), std::min(r.y1, c.h)};
}

// Coverage by four sub-rows a pixel row: spans(sy, add) reports the inside
// spans [x0, x1) of the line y = sy; each adds its exact overlap with every
// pixel of the row, a quarter for each sub-row.
template <class Spans>
void paint_spans(Canvas& c, int y0, int y1, PixRect clip, Rgba colour, Spans spans) {
    const PixRect r = clipped(c, clip);
    y0 = std::max(y0, r.y0);
    y1 = std::min(y1, r.y1);
    // This must come before the buffer is sized: a negative width cast to size_t would ask for an
    // enormous vector.
    if (r.x1 <= r.x0) return;
    std::vector<float> row(size_t(r.x1 - r.x0));
    for (int y = y0; y < y1; y++) {
        std::fill(row.begin(), row.end(), 0.0f);
        bool any = false;
        for (int j = 0; j < 4; j++) {
            spans(float(y) + (float(j) + 0.5f) / 4, [&](float a, float b) {
                // Cutting the span to the clip also keeps the index into row within its bounds.
                a = std::max(a, float(r.x0));
                b = std::min(b, float(r.x1));
                for (int x = int(std::floor(a)); x < int(std::ceil(b)); x++) {
                    // A span from 2.3 to 4.5 overlaps pixels 2, 3 and 4 by 0.7, 1 and 0.5; four
                    // equal sub-rows add up to just those coverages.
                    const float k = std::min(b, float(x + 1)) - std::max(a, float(x));
                    if (k > 0) row[size_t(x - r.x0)] += k * 0.25f, any = true;
                }
            });
        }
        if (!any) continue;
        for (int x = r.x0; x < r.x1; x++)
            if (row[size_t(x - r.x0)] > 0) c.blend(x, y, colour, std::min(1.0f, row[size_t(x - r.x0)]));
    }
}

}  // namespace

// Unsigned arithmetic wraps by definition, so the value is the same on every platform. The shifts
// fold high bits into the low ones, which matters because add_grain uses only the lowest eight.
uint32_t texel_hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Canvas::Canvas(int width, int height, int channel_count, Rgba fill)
    : w(width), h(height), channels(channel_count), px(size_t(width) * size_t(height) * size_t(channel_count)) {
    fill_rect(*this, {0, 0, w, h}, fill);
}

// Unlike set and blend, this does no bounds check, so the caller must pass a pixel inside the
// picture. Pictures without alpha report 255.
Rgba Canvas::get(int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
    return {p[0], p[1], p[2], channels == 4 ? p[3] : uint8_t(255)};
}

void Canvas::set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    if (channels == 4) p[3] = c.a;
}

// Coverage and alpha multiply into one weight: half coverage of an opaque 200 over 100 gives 150.
// The old colour takes part even where its alpha is 0, and set drops the alpha again on a
// three-channel picture.
void Canvas::blend(int x, int y, Rgba c, float k) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const float a = k * float(c.a) / 255.0f;
    Rgba d = get(x, y);
    auto mix = [a](uint8_t dst, uint8_t src) { return clamp_byte(float(dst) + (float(src) - float(dst)) * a); };
    d.r = mix(d.r, c.r);
    d.g = mix(d.g, c.g);
    d.b = mix(d.b, c.b);
    d.a = clamp_byte(float(d.a) + (255.0f - float(d.a)) * a);
    set(x, y, d);
}

// Each edge is rounded by itself, so two layout rectangles that share an edge value meet without a
// gap or an overlap.
PixRect Canvas::rect(const SkinRect& r) const {
    return {int(std::lround(r.u0 * float(w))), int(std::lround(r.v0 * float(h))), int(std::lround(r.u1 * float(w))),
            int(std::lround(r.v1 * float(h)))};
}

void fill_rect(Canvas& c, PixRect r, Rgba colour) {
    r = clipped(c, r);
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) c.set(x, y, colour);
}

// The hash gives d from -128 to 127, so a variation of 8 shifts a pixel by -8 to just under +8,
// equally in all three colours. It depends on picture coordinates, not on r, so neighbouring
// rectangles with one seed continue the same pattern.
void add_grain(Canvas& c, PixRect r, int variation, uint32_t seed) {
    r = clipped(c, r);
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) {
            const int d = int(texel_hash(uint32_t(x), uint32_t(y), seed) & 0xff) - 128;
            Rgba p = c.get(x, y);
            const float k = float(d * variation) / 128.0f;
            p.r = clamp_byte(float(p.r) + k);
            p.g = clamp_byte(float(p.g) + k);
            p.b = clamp_byte(float(p.b) + k);
            c.set(x, y, p);
        }
}

void shade_rows(Canvas& c, PixRect r, float top, float middle, float bottom) {
    r = clipped(c, r);
    for (int y = r.y0; y < r.y1; y++) {
        // With five rows and brightness 0.6, 1.0, 0.4 the factors are 0.6, 0.8, 1.0, 0.7 and 0.4.
        // A single row takes the middle value, which also avoids dividing by zero. The rows
        // counted are those left after clipping.
        const float t = r.h() > 1 ? float(y - r.y0) / float(r.h() - 1) : 0.5f;
        const float k = t < 0.5f ? top + (middle - top) * t * 2 : middle + (bottom - middle) * (t - 0.5f) * 2;
        for (int x = r.x0; x < r.x1; x++) {
            Rgba p = c.get(x, y);
            p.r = clamp_byte(float(p.r) * k);
            p.g = clamp_byte(float(p.g) * k);
            p.b = clamp_byte(float(p.b) * k);
            c.set(x, y, p);
        }
    }
}

void fill_polygon(Canvas& c, const std::vector<float>& xy, Rgba colour, PixRect clip) {
    const size_t n = xy.size() / 2;
    if (n < 3) return;
    float y0 = xy[1], y1 = xy[1];
    for (size_t i = 1; i < n; i++) {
        y0 = std::min(y0, xy[2 * i + 1]);
        y1 = std::max(y1, xy[2 * i + 1]);
    }
    std::vector<float> xs;
    paint_spans(c, int(std::floor(y0)), int(std::ceil(y1)) + 1, clip, colour, [&](float sy, auto add) {
        xs.clear();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // The test is strict on one side only, so a corner lying exactly on the line isn't
            // counted twice when the outline passes through it, and crossings come in pairs.
            // Horizontal edges never pass it, so the divisor is never zero.
            if ((yi > sy) != (yj > sy)) xs.push_back((xj - xi) * (sy - yi) / (yj - yi) + xi);
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) add(xs[k], xs[k + 1]);  // even-odd
    });
}

void fill_stroke(Canvas& c, float x0, float y0, float x1, float y1, float t, Rgba colour, PixRect clip) {
    float dx = x1 - x0, dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    dx = dx / len * t;
    dy = dy / len * t;
    // (dx, dy) now has length t, and (-dy, dx) is its perpendicular. A stroke from (10, 5) to (20,
    // 5) with t = 2 gets the corners (8, 7), (22, 7), (22, 3) and (8, 3), reaching t past both
    // ends.
    fill_polygon(c, {x0 - dx - dy, y0 - dy + dx, x1 + dx - dy, y1 + dy + dx, x1 + dx + dy, y1 + dy - dx, x0 - dx + dy,
                     y0 - dy - dx},
                 colour, clip);
}

void fill_ring(Canvas& c, float cx, float cy, float inner, float outer, Rgba colour, PixRect clip) {
    paint_spans(c, int(std::floor(cy - outer)), int(std::ceil(cy + outer)) + 1, clip, colour, [&](float sy, auto add) {
        const float dy2 = (sy - cy) * (sy - cy);
        if (dy2 > outer * outer) return;
        const float o = std::sqrt(outer * outer - dy2);
        if (dy2 >= inner * inner) {
            add(cx - o, cx + o);
            return;
        }
        const float i = std::sqrt(inner * inner - dy2);
        add(cx - o, cx - i);
        add(cx + i, cx + o);
    });
}

void fill_cloth(Canvas& c, const Cloth& k) {
    constexpr float kPi = 3.14159265f;
    const int x0 = k.dir > 0 ? std::max(0, int(k.attach)) : std::max(0, int(std::floor(k.attach - k.width)));
    const int x1 = k.dir > 0 ? std::min(c.w, int(std::ceil(k.attach + k.width)) + 1) : std::min(c.w, int(k.attach) + 1);
    for (int y = 0; y < c.h; y++)
        for (int x = x0; x < x1; x++) {
            int hits = 0;
            float light = 0;
            bool dark_square = false;
            for (int j = 0; j < 4; j++)
                for (int i = 0; i < 4; i++) {
                    const float sx = float(x) + (float(i) + 0.5f) / 4, sy = float(y) + (float(j) + 0.5f) / 4;
                    // u runs from 0 at the pole to 1 at the free end in either direction.
                    const float u = k.dir > 0 ? (sx - k.attach) / k.width : (k.attach - sx) / k.width;
                    if (u < 0 || u >= 1) continue;
                    // The cloth hangs from the pole and waves more towards its free end.
                    const float wave = 2 * kPi * (u * 1.2f - k.phase);
                    // Subtracting the wave and 3u moves the cloth down the picture by that much:
                    // nothing at the pole, and at the free end a sag of 3 pixels with up to 4 more
                    // either way.
                    const float v = (sy - k.top - 4.0f * u * std::sin(wave) - 3.0f * u) / k.height;
                    if (v < 0 || v >= 1) continue;
                    hits++;
                    light += 0.8f + 0.25f * std::cos(wave);
                    // The last sample that hits decides the square for the whole pixel. With 8 by
                    // 5 squares, u = 0.3 and v = 0.5 give 2 + 2, which is even and so light.
                    dark_square = ((int(u * float(k.squares_x)) + int(v * float(k.squares_y))) % 2) != 0;
                }
            if (!hits) continue;
            const float shade = light / float(hits);
            Rgba base = k.colour;
            if (k.checkered) base = dark_square ? Rgba{25, 25, 25} : Rgba{235, 235, 235};
            auto lit = [shade](uint8_t v) { return uint8_t(std::fmin(255.0f, float(v) * shade)); };
            const Rgba col = {lit(base.r), lit(base.g), lit(base.b), uint8_t(255 * hits / 16)};
            // An empty pixel takes the cloth's colour unmixed, with the coverage as its alpha, so
            // its hidden colour can't tint the edge. Otherwise coverage goes in as the weight, and
            // the alpha is set to 255 so that it doesn't count twice.
            if (c.get(x, y).a == 0)
                c.set(x, y, col);
            else
                c.blend(x, y, {col.r, col.g, col.b, 255}, float(hits) / 16);
        }
}

namespace {

// Segments a..g of each digit: top, top right, bottom right, bottom, bottom left, top left, middle.
constexpr uint8_t kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

}  // namespace

// The factor must equal the advance in draw_digits. It counts every character and includes the gap
// after the last one.
float digits_width(float height, const std::string& digits) { return float(digits.size()) * height * 0.62f; }

void draw_digits(Canvas& c, float x, float y, float height, const std::string& digits, Rgba colour, PixRect clip) {
    const float w = height * 0.5f, t = height * 0.13f, advance = height * 0.62f;
    for (char ch : digits) {
        if (ch >= '0' && ch <= '9') {
            // Bit i of the mask switches on bars[i], so the order of the bars below must stay that
            // of the segment table.
            const uint8_t s = kSegments[ch - '0'];
            const float half = height / 2;
            // Bars as rectangles (x0, y0, x1, y1), relative to the digit's corner.
            const float bars[7][4] = {
                {0, 0, w, t},           {w - t, 0, w, half},      {w - t, half, w, height}, {0, height - t, w, height},
                {0, half, t, height},   {0, 0, t, half},          {0, half - t / 2, w, half + t / 2},
            };
            for (int i = 0; i < 7; i++)
                if (s & (1 << i)) {
                    const float* b = bars[i];
                    fill_polygon(c, {x + b[0], y + b[1], x + b[2], y + b[1], x + b[2], y + b[3], x + b[0], y + b[3]},
                                 colour, clip);
                }
        }
        x += advance;
    }
}

std::string canvas_png(const Canvas& c, const std::string& tags) {
    return png_encode(c.px.data(), c.w, c.h, c.channels, tags);
}
