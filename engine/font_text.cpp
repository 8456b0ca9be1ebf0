// Measuring text and laying it out as glyph quads: the escape, tab and line
// rules shared by every text drawn.
#include "engine/font.h"

#include <cmath>

// Entries 9 to 15 are brighter forms of 1 to 7, while 8 is as black as 0.
const FontRgba kFontPalette[16] = {
    {0, 0, 0, 1},       {0.75f, 0, 0, 1},    {0, 0.75f, 0, 1},    {0.75f, 0.75f, 0, 1},
    {0, 0, 0.75f, 1},   {0.75f, 0, 0.75f, 1}, {0, 0.75f, 0.75f, 1}, {0.75f, 0.75f, 0.75f, 1},
    {0, 0, 0, 1},       {1, 0, 0, 1},        {0, 1, 0, 1},        {1, 1, 0, 1},
    {0, 0, 1, 1},       {1, 0, 1, 1},        {0, 1, 1, 1},        {1, 1, 1, 1},
};

namespace {

constexpr char kEsc = 27;
constexpr int kMaxEscapeNumbers = 64;
constexpr int kEscapeNumberCap = 1000000;  // larger numbers mean nothing; no overflow

bool final_byte(char c) { return c >= '@' && c <= '~'; }

// The result lies strictly right of x for a positive space: with space 0.5 the stops are 4 apart,
// so 3 goes to 4 and 4 goes to 8. A space of zero would divide by zero, hence the early return.
float tab_stop(float x, float space) {
    if (space <= 0) return x;
    return space * 8 * (std::floor(x / (8 * space)) + 1);
}

// Applies the numbers of one "ESC [ ... m" sequence to the colour word.
uint32_t apply_escape(uint32_t word, const char* seq, size_t len) {
    // Other sequences are swallowed by the caller but leave the colour as it was. The length test
    // comes first because it makes the reads of seq[1] and seq[len - 1] valid.
    if (len < 3 || seq[1] != '[' || seq[len - 1] != 'm') return word;
    int numbers[kMaxEscapeNumbers];
    int count = 0, value = 0;
    // The loop runs up to and including the final 'm', which closes the last field: "1;31m" yields
    // 1 and 31. Bytes that are neither digits nor ';' are skipped.
    for (size_t i = 2; i < len; i++) {
        char c = seq[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > kEscapeNumberCap) value = kEscapeNumberCap;
        } else if (c == ';' || i == len - 1) {
            // An empty field counts as 0, as "ESC [ m" resets.
            if (count < kMaxEscapeNumbers) numbers[count++] = value;
            value = 0;
        }
    }
    // Numbers act from left to right, so "31;0" ends in the default colour and "0;31" in red.
    for (int k = 0; k < count; k++) {
        int n = numbers[k];
        if (n == 0) {
            // The colour index stays in the word, unused while the default flag is set.
            word = (word | kFontDefaultColour) & ~kFontBold;
        } else if (n == 1) {
            word |= kFontBold;
        } else if (n == 22) {
            word &= ~kFontBold;
        } else if (n >= 30 && n <= 37 && !(word & kFontShadow)) {
            // Text takes 30 to 37 and a shadow word takes 40 to 47, so one string can carry both
            // colours and be laid out once for each. Only the low three bits and the default flag
            // change.
            word = (word & ~(kFontDefaultColour | 0x7u)) | uint32_t(n - 30);
        } else if (n >= 40 && n <= 47 && (word & kFontShadow)) {
            word = (word & ~(kFontDefaultColour | 0x7u)) | uint32_t(n - 40);
        }
    }
    return word;
}

struct Batch {
    float positions[kFontBatchQuads * 8];
    float coordinates[kFontBatchQuads * 8];
    uint16_t indices[kFontBatchQuads * 6];
    float colours[kFontBatchQuads * 16];
    int count = 0;
    FontQuadSink sink;
    void* ctx;

    // The arrays are refilled from the start afterwards, so the sink must be done with the
    // pointers, or have copied the data, when it returns.
    void flush() {
        if (count == 0) return;
        sink(ctx, FontQuads{count, positions, coordinates, indices, colours});
        count = 0;
    }
    void add(float x0, float y0, float x1, float y1, const float* rect, const float* rgba) {
        // A full batch is sent before the new quad gets its index, which keeps q inside the
        // arrays. A partly filled batch stays until someone calls flush.
        if (count == kFontBatchQuads) flush();
        const int q = count++;
        const float p[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        // The quad's top edge shows the glyph's top row.
        const float t[8] = {rect[0], rect[3], rect[2], rect[3], rect[2], rect[1], rect[0], rect[1]};
        for (int i = 0; i < 8; i++) {
            positions[q * 8 + i] = p[i];
            coordinates[q * 8 + i] = t[i];
        }
        // Two triangles share the corners 0 and 2 of the quad: quad 2 uses vertices 8, 9, 10 and
        // 8, 10, 11. Numbering restarts with each batch.
        const uint16_t v = uint16_t(q * 4);
        const uint16_t idx[6] = {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)};
        for (int i = 0; i < 6; i++) indices[q * 6 + i] = idx[i];
        for (int i = 0; i < 16; i++) colours[q * 16 + i] = rgba[i % 4];
    }
};

}  // namespace

// The text must start at the escape byte, which is not checked. The '[' is stepped over by hand
// because it lies between '@' and '~' and would otherwise end the sequence: ESC "[31m" is 5 bytes,
// ESC "c" is 2, and a lone ESC at the end is 1.
size_t font_escape_length(const char* text) {
    size_t i = 1;
    if (text[i] == '[') i++;
    for (; text[i]; i++)
        if (final_byte(text[i])) return i + 1;
    return i;
}

// The limit counts bytes kept, not bytes read. Each look ahead tests the size first, since a
// string_view need not end in a zero.
std::string font_plain_text(std::string_view text, size_t max_bytes) {
    std::string out;
    for (size_t i = 0; i < text.size() && text[i] != 0 && out.size() < max_bytes;) {
        const char c = text[i];
        if (c == kEsc) {
            size_t j = i + 1;
            if (j < text.size() && text[j] == '[') j++;
            while (j < text.size() && text[j] != 0 && !final_byte(text[j])) j++;
            if (j < text.size() && final_byte(text[j])) j++;
            i = j;
            continue;
        }
        // The cast keeps bytes from 128 up, which would be negative where char is signed. Tabs and
        // line breaks are dropped with the other control bytes.
        if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
        i++;
    }
    return out;
}

// The result is the pen's position at the end, in line heights, and a line break puts the pen back
// to 0: "ab\nc" measures just "c".
float font_text_width_face(const FontFace* face, const char* text) {
    if (!text) return 0;
    const float space = face->advance[uint8_t(' ')];
    float x = 0;
    for (size_t i = 0; text[i];) {
        const char c = text[i];
        if (c == kEsc) {
            i += font_escape_length(text + i);
            continue;
        }
        if (c == '\t')
            x = tab_stop(x, space);
        else if (c == '\r' || c == '\n')
            x = 0;
        else
            x += face->advance[uint8_t(c)];
        i++;
    }
    return x;
}

float font_text_width(const char* text) { return font_text_width_face(&g_font_main, text); }

// An escape sequence counts as content, even when nothing printable follows it.
bool font_text_blank(const char* text) {
    if (!text) return true;
    for (; *text; text++)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != '\v' && *text != '\f')
            return false;
    return true;
}

// The pen starts at (0, 0) with y pointing up, and each line is one unit high. The colour word is
// a local copy, so changes made by escapes don't reach the caller. The count returned covers all
// batches, not just the last.
int font_layout_text(const FontFace* face, float r, float g, float b, float a, const char* text, uint32_t word,
                     FontQuadSink sink, void* ctx) {
    if (!text) return 0;
    Batch batch;
    batch.sink = sink;
    batch.ctx = ctx;
    const float space = face->advance[uint8_t(' ')];
    float x = 0, y = 0;
    int quads = 0;
    for (size_t i = 0; text[i];) {
        const char c = text[i];
        // With kFontNoEscapes the escape byte falls through to the glyph branch and its codes are
        // laid out as ordinary characters.
        if (c == kEsc && !(word & kFontNoEscapes)) {
            const size_t n = font_escape_length(text + i);
            word = apply_escape(word, text + i, n);
            i += n;
            continue;
        }
        i++;
        if (c == ' ') {
            x += space;
        } else if (c == '\r') {
            x = 0;
        } else if (c == '\n') {
            y -= 1;
            x = 0;
        } else if (c == '\t') {
            x = tab_stop(x, space);
        } else {
            const auto u = uint8_t(c);
            const float adv = face->advance[u];
            const float* rect = face->rect[u];
            // A byte without a glyph adds no quad, but still moves the pen by its advance, so the
            // layout agrees with font_text_width_face.
            if (rect[0] != rect[2]) {
                float rgba[4];
                if (word & kFontDefaultColour) {
                    // Bold brightens the caller's colour, capped at 1: 0.5 becomes 0.75 and 0.9
                    // becomes 1.
                    const float lift = word & kFontBold ? 0.25f : 0.0f;
                    rgba[0] = std::fmin(1.0f, r + lift);
                    rgba[1] = std::fmin(1.0f, g + lift);
                    rgba[2] = std::fmin(1.0f, b + lift);
                } else {
                    const FontRgba& p = kFontPalette[word & kFontIndexMask];
                    rgba[0] = p.r;
                    rgba[1] = p.g;
                    rgba[2] = p.b;
                }
                // Opacity comes from the caller for palette colours too; the palette's own alpha
                // is not read.
                rgba[3] = a;
                batch.add(x, y, x + adv, y + 1, rect, rgba);
                quads++;
            }
            x += adv;
        }
    }
    // Sends the quads left in the last batch; without it short texts would never reach the sink.
    batch.flush();
    return quads;
}
