// "tileinfo" and "texturelist": the tile types of a terrain.
#include "world/tileinfo.h"

#include "engine/message_log.h"
#include "engine/scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr float kMinKey = 1.0f / 1048576.0f;  // 2^-20: a given point's key is never 0
constexpr int kLineSize = 1024;               // at most 1023 characters a line
constexpr float kPi = 3.14159265358979323846f;

void warn(const char* fmt, const char* arg = nullptr) {
    // A line holds at most 1023 characters and the formats that quote an unknown word cap it at
    // 950 or 40, so the text fits; snprintf would cut anything longer.
    char text[1100];
    std::snprintf(text, sizeof text, fmt, arg);
    util_print_message(text);
}

// Mode and texture are left at 0 here. A caller that wants a working spray sets both afterwards,
// as parse_roost and the texturelist reader do.
void roost_defaults(RoostType* r) {
    *r = RoostType{};
    r->count = 10.0f;
    r->dig = 1.0f;
    r->slip_threshold = 4.0f;
    r->slow_angle = kPi / 2;
    r->fast_angle = kPi / 16;
    r->slow_speed = 0.0f;
    r->fast_speed = 64.0f;
    r->size = 0.25f;
    r->grow = 4.0f;
    r->drag = 0.5f;
    r->vscale = 1.0f;
    r->randomize = 15.0f;
    for (int i = 0; i < 4; i++) r->colour[i] = 255;
    r->fade[0] = r->fade[1] = r->fade[2] = 0;
    // The same value that "fade_a=-256" gives: -256 / 128 = -2 a tick, which takes alpha from 255
    // to 0 in about 128 ticks, one second.
    r->fade[3] = -2;
}

// The low 8 bits of the integer part of v, for any finite v.
int low_byte(double v) {
    if (!std::isfinite(v)) return 0;
    // fmod comes before the cast because converting a double beyond the int64_t range is
    // undefined. 300 gives 44, and -2.5 is cut to -2 and gives 254.
    return int(int64_t(std::fmod(std::trunc(v), 256.0)) & 0xff);
}

uint32_t load_texture(const TileLoaders* loaders, const char* name) {
    return loaders && loaders->texture ? loaders->texture(name) : 0;
}

// The texture of a tile by the terrain's method.
void load_tile_texture(TileType* t, const char* name, int method, const TileLoaders* loaders) {
    if (method == kTileMethodSoftware) {
        const uint8_t* pixels = nullptr;
        int32_t w = 0, h = 0;
        // On failure the image fields keep what they held: null from tile_type_defaults, or the
        // image of an earlier texture line for the same tile.
        if (loaders && loaders->image && loaders->image(name, &pixels, &w, &h)) {
            t->image = pixels;
            t->image_width = w;
            t->image_height = h;
        }
    } else {
        t->texture = load_texture(loaders, name);
    }
}

// Numbers too large for a float read as infinite; no tile value can be that.
bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Wider than is_blank: roost words also split at form feed and backspace.
bool is_word_separator(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n' || c == '\b';
}

// The words of a "roost" line; a double quote starts a run that may hold
// separators and ends at the next double quote (the quotes themselves are dropped).
template <class F>
void for_each_word(std::string_view s, F&& f) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_word_separator(s[i])) i++;
        if (i >= s.size()) break;
        std::string word;
        bool quoted = false;
        // A quote may open in the middle of a word: texture="my dust.png" count=5 gives the words
        // texture=my dust.png and count=5. A quote that is never closed runs to the end of the
        // line.
        while (i < s.size() && (quoted || !is_word_separator(s[i]))) {
            if (s[i] == '"') quoted = !quoted;
            else word += s[i];
            i++;
        }
        // Two quotes with nothing between them still make a word, an empty one.
        f(word);
    }
}

enum RoostKey { kTexture, kSplash, kFloat, kColour, kFade };

// One "key=" of a roost line. The kind selects how the value is read and stored, and index selects
// the target within that kind; texture and splash have a single target and ignore it.
struct RoostKeyInfo {
    const char* key;
    RoostKey kind;
    int index;  // float offset, colour or fade channel
};

// Float fields of RoostType by position after mode and texture.
float* roost_float(RoostType* r, int i) {
    // The order here must match the kFloat indices in kRoostKeys, 0 for count to 11 for randomize;
    // i is not checked.
    float* fields[] = {&r->count, &r->dig, &r->slip_threshold, &r->slow_angle, &r->fast_angle, &r->slow_speed,
                       &r->fast_speed, &r->size, &r->grow, &r->drag, &r->vscale, &r->randomize};
    return fields[i];
}

// Looked up by prefix, first match wins. The closing '=' keeps short keys from matching longer
// ones, so "r=" does not catch "randomize=3", and warn_bad_key relies on it being the last
// character.
const RoostKeyInfo kRoostKeys[] = {
    {"texture=", kTexture, 0},      {"splash=", kSplash, 0},        {"count=", kFloat, 0},
    {"dig=", kFloat, 1},            {"slip_threshold=", kFloat, 2}, {"slow_angle=", kFloat, 3},
    {"fast_angle=", kFloat, 4},     {"slow_speed=", kFloat, 5},     {"fast_speed=", kFloat, 6},
    {"size=", kFloat, 7},           {"grow=", kFloat, 8},           {"drag=", kFloat, 9},
    {"vscale=", kFloat, 10},        {"randomize=", kFloat, 11},     {"r=", kColour, 0},
    {"g=", kColour, 1},             {"b=", kColour, 2},             {"a=", kColour, 3},
    {"fade_r=", kFade, 0},          {"fade_g=", kFade, 1},          {"fade_b=", kFade, 2},
    {"fade_a=", kFade, 3},
};

void warn_bad_key(const char* key) {
    std::string name(key, std::strlen(key) - 1);  // without '='
    warn("tileinfo warning: bad %s\n", name.c_str());
}

void parse_roost(RoostType* r, std::string_view arg, const TileLoaders* loaders) {
    // Starting from the defaults with mode 1 means the line needs to name only what it changes; an
    // empty roost line is already a complete spray.
    roost_defaults(r);
    r->mode = 1;
    bool textured = false;
    for_each_word(arg, [&](const std::string& word) {
        const RoostKeyInfo* info = nullptr;
        for (const RoostKeyInfo& k : kRoostKeys) {
            if (word.compare(0, std::strlen(k.key), k.key) == 0) {
                info = &k;
                break;
            }
        }
        if (!info) {
            warn("tileinfo warning: unknown roost parameter '%.40s'\n", word.c_str());
            return;
        }
        std::string_view value = std::string_view(word).substr(std::strlen(info->key));
        double d = 0;
        // Splash, colour and fade use this double. Float keys scan the value again as a float, so
        // that one beyond float range turns infinite and is refused.
        bool number = scan_text(value, "%lf", &d) == 1;
        switch (info->kind) {
        case kTexture:
            r->texture = load_texture(loaders, std::string(value).c_str());
            // Set even when the load gave 0, so a named texture that fails to load is not replaced
            // by the default one.
            textured = true;
            break;
        case kSplash:
            // "splash=0" or a value that is no number leaves the mode at 1, without a warning.
            if (number && d != 0) r->mode = 2;
            break;
        case kFloat: {
            float f = 0;
            if (scan_text(value, "%f", &f) == 1 && std::isfinite(f)) *roost_float(r, info->index) = f;
            else warn_bad_key(info->key);
            break;
        }
        case kColour:
            if (number) r->colour[info->index] = uint8_t(low_byte(d));
            else warn_bad_key(info->key);
            break;
        case kFade:
            // The file gives change per second, the record change per tick.
            if (number) r->fade[info->index] = int8_t(uint8_t(low_byte(d * (1.0 / 128.0))));
            else warn_bad_key(info->key);
            break;
        }
    });
    if (!textured) r->texture = load_texture(loaders, "@roost.png");
}

// Exchange sort over the given points, ascending by key.
void sort_points(float* key, float* a, float* b, int n) {
    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++) {
            if (key[j] < key[i]) {
                std::swap(key[i], key[j]);
                std::swap(a[i], a[j]);
                if (b) std::swap(b[i], b[j]);
            }
        }
    }
}

// Names kept for the transition rule, one per tile type.
struct NameList {
    std::string names[kMaxTileTypes];
    const char* ptrs[kMaxTileTypes];
};

// Runs after the whole table is read, because a transition may name a material that comes later in
// the file.
void derive_descriptors(TileTable* tiles, NameList& list) {
    // The pointers are taken once no name will change again, since assigning to a string can move
    // its characters.
    for (int i = 0; i < tiles->count; i++) list.ptrs[i] = list.names[i].c_str();
    for (int i = 0; i < tiles->count; i++) {
        int32_t d = tile_parse_transition(list.ptrs[i], list.ptrs, tiles->count);
        // A plain tile is its own material twice with mask 0: tile 5 gets 0x050500.
        tiles->types[i].descriptor = d >= 0 ? uint32_t(d) : (uint32_t(i) << 16) | (uint32_t(i) << 8);
    }
}

// The first tile type whose name is material followed by '.', or -1.
int find_material(std::string_view material, const char* const* names, int count) {
    for (int t = 0; t < count; t++) {
        std::string_view n = names[t];
        // The '.' must follow directly, so "dirt" finds "dirt.png" but not "dirt2.png" or
        // "dirt-grass.png". The size test comes first and keeps the index into n in range.
        if (n.size() > material.size() && n.compare(0, material.size(), material) == 0 && n[material.size()] == '.')
            return t;
    }
    return -1;
}

}  // namespace

void tile_type_defaults(TileType* t) {
    *t = TileType{};
    for (int i = 0; i < kTilePoints; i++) {
        t->friction[i] = 1.0f;
        t->roll_a[i] = 5.0f;
        t->roll_b[i] = 15.0f;
    }
    // Slot 0 is a default point with key 1, and the other keys stay 0, which marks them unused.
    // The first point a file gives goes into slot 0 and so replaces the default.
    t->friction_key[0] = 1.0f;
    t->roll_key[0] = 1.0f;
    const float erosion[kTileErosionValues] = {1.0f, 50.0f, 150.0f, 2.0f, 4.0f, 0.25f, 10.0f, 15.0f};
    std::copy(erosion, erosion + kTileErosionValues, t->erosion);
    for (RoostType& r : t->roost) {
        roost_defaults(&r);
        r.mode = 0;
    }
}

// The result points into texture_name and lives only as long as it does, so the readers copy it
// into a string. "@dirt.png" gives "dirt.png" and "@tiles/dirt.png" gives "/dirt.png".
const char* tile_kept_name(const char* texture_name) {
    const char* slash = std::strrchr(texture_name, '/');
    if (slash) return slash;
    return texture_name[0] == '@' ? texture_name + 1 : texture_name;
}

// With "grass.png" as tile 1 and "dirt.png" as tile 2, "grass-dirt-0110.png" gives A = 1, B = 2
// and mask 6, so 0x010206. Indices stay below 256, so a valid result is never negative and -1 is
// free to mean no transition.
int32_t tile_parse_transition(const char* name, const char* const* names, int count) {
    std::string_view s = name;
    size_t dash = s.find('-');
    if (dash == std::string_view::npos) return -1;
    int a = find_material(s.substr(0, dash), names, count);
    if (a < 0) return -1;
    std::string_view rest = s.substr(dash + 1);
    // A variant such as "grass-alt1.png" has grass as both materials. The digit is required: in
    // "grass-alt.png" the text "alt" is looked up as a second material instead.
    if (rest.size() > 3 && rest.compare(0, 3, "alt") == 0 && rest[3] >= '0' && rest[3] <= '9')
        return (a << 16) | (a << 8);
    // The second material ends at the next dash or dot; with neither, it is all the remaining
    // text.
    size_t end = rest.find_first_of("-.");
    int b = find_material(rest.substr(0, end), names, count);
    if (b < 0) return -1;  // no second material: plain
    int mask = 0;
    // The size test guarantees four characters after the dash. With fewer, the pair is kept with
    // mask 0.
    if (end != std::string_view::npos && rest[end] == '-' && rest.size() >= end + 5) {
        std::string_view bits = rest.substr(end + 1, 4);
        bool valid = true;
        for (char c : bits) {
            if (c != '0' && c != '1') valid = false;
            // The first character ends up as the highest bit, so "0110" becomes 6 and "1000"
            // becomes 8.
            mask = mask * 2 + (c == '1');
        }
        if (!valid) mask = 0;
    }
    return (a << 16) | (b << 8) | mask;
}

// The lines of the file change cur, and "addtile" copies it into the table and starts a fresh one.
// Settings therefore come before their addtile, and any after the last addtile are dropped.
// Reading stops once 256 tiles are stored.
int tile_parse_tileinfo_from(TileTable* tiles, const ScanSource& src, int method, const TileLoaders* loaders) {
    tiles->count = 0;
    auto list = std::make_unique<NameList>();
    TileType cur;
    tile_type_defaults(&cur);
    std::string cur_name;
    int frictions = 0, rolls = 0, roosts = 0;
    char line[kLineSize];
    while (tiles->count < kMaxTileTypes && scan_gets(src, line, kLineSize)) {
        const char* p = line;
        while (*p && is_blank(*p)) p++;
        if (!*p) continue;
        const char* kw_end = p;
        while (*kw_end && !is_blank(*kw_end)) kw_end++;
        std::string keyword(p, kw_end);
        const char* q = kw_end;
        while (*q == ' ' || *q == '\t') q++;
        // Only the line end is cut, so blanks at the end of the line remain part of a texture
        // name.
        std::string arg(q, q + std::strcspn(q, "\r\n"));

        if (keyword == "texture") {
            load_tile_texture(&cur, arg.c_str(), method, loaders);
            cur_name = tile_kept_name(arg.c_str());
        } else if (keyword == "friction") {
            float v, k;
            if (scan_text(arg, "%f %f", &v, &k) != 2 || !finite({v, k})) {
                warn("tileinfo warning: bad friction parameters\n");
            } else if (frictions >= kTilePoints) {
                warn("tileinfo warning: too many friction points\n");
            } else {
                cur.friction[frictions] = std::max(v, 0.0f);
                // Raising the key to at least 2^-20 keeps a given point apart from the unused
                // ones: "friction 0.8 0" is stored with key 2^-20, not 0.
                cur.friction_key[frictions] = std::max(k, kMinKey);
                frictions++;
            }
        } else if (keyword == "roll_resist") {
            float a, b, k;
            if (scan_text(arg, "%f %f %f", &a, &b, &k) != 3 || !finite({a, b, k})) {
                warn("tileinfo warning: bad roll_resist parameters\n");
            } else if (rolls >= kTilePoints) {
                warn("tileinfo warning: too many roll_resist points\n");
            } else {
                cur.roll_a[rolls] = std::max(a, 0.0f);
                cur.roll_b[rolls] = std::max(b, 0.0f);
                cur.roll_key[rolls] = std::max(k, kMinKey);
                rolls++;
            }
        } else if (keyword == "roost") {
            // Slots fill from 0 without gaps, so the first one with mode 0 ends the list.
            if (roosts >= kTileRoostTypes) warn("tileinfo warning: too many roost types\n");
            else parse_roost(&cur.roost[roosts++], arg, loaders);
        } else if (keyword.compare(0, 6, "erode_") == 0) {
            // Must stay in the order of the TileErosion enum, since the position found here is the
            // index into erosion.
            static const char* const kErosion[kTileErosionValues] = {
                "erode_depth", "erode_lower", "erode_upper", "erode_displacement",
                "erode_radius", "erode_max_slope", "erode_off_speed", "erode_on_speed"};
            int which = -1;
            for (int i = 0; i < kTileErosionValues; i++)
                if (keyword == kErosion[i]) which = i;
            float v;
            if (which < 0) warn("tileinfo warning: Unknown identifier '%.950s'\n", keyword.c_str());
            else if (scan_text(arg, "%f", &v) == 1 && std::isfinite(v)) cur.erosion[which] = v;
            else warn("tileinfo warning: bad %s\n", keyword.c_str());
        } else if (keyword == "addtile") {
            // The points may come in any order in the file, so they are sorted before the tile is
            // copied.
            sort_points(cur.friction_key, cur.friction, nullptr, frictions);
            sort_points(cur.roll_key, cur.roll_a, cur.roll_b, rolls);
            // Stored while count is still this tile's index. A tile without a texture line has an
            // empty name, which holds no dash and so comes out plain.
            list->names[tiles->count] = cur_name;
            tiles->types[tiles->count++] = cur;
            tile_type_defaults(&cur);
            cur_name.clear();
            frictions = rolls = roosts = 0;
        } else {
            warn("tileinfo warning: Unknown identifier '%.950s'\n", keyword.c_str());
        }
    }
    derive_descriptors(tiles, *list);

    return 1;
}

int tile_parse_texturelist_from(TileTable* tiles, const ScanSource& src, int method, const TileLoaders* loaders) {
    tiles->count = 0;
    auto list = std::make_unique<NameList>();
    char line[kLineSize];
    while (tiles->count < kMaxTileTypes && scan_gets(src, line, kLineSize)) {
        std::string_view s = line;
        while (!s.empty() && scan_is_space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
        // Only the line end goes: a last line without one keeps its last character.
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
        if (s.empty()) continue;
        float friction = 1.0f, a = 5.0f, b = 15.0f;
        int used = 0;
        float f0, f1, f2;
        // used is where the name starts, after the numbers and the blanks behind them: "0.8 4 12
        // dirt.png" gives friction 0.8, resistances 4 and 12, and used = 9. If three finite
        // numbers are not found, the whole line is the name and the defaults hold.
        if (scan_text(s, "%f %f %f %n", &f0, &f1, &f2, &used) == 3 && finite({f0, f1, f2})) {
            friction = f0;
            a = f1;
            b = f2;
            s.remove_prefix(std::min(size_t(used), s.size()));
        }
        std::string name = "@" + std::string(s);
        TileType& t = tiles->types[tiles->count];
        tile_type_defaults(&t);
        // Friction and resistance keep the single default point with key 1, so these tiles have
        // one value each whatever the key.
        t.friction[0] = friction;
        for (int i = 0; i < kTilePoints; i++) {
            t.roll_a[i] = a;
            t.roll_b[i] = b;
        }
        // The older format has no roost lines, so each tile gets one default spray in slot 0; the
        // other slots stay unused.
        roost_defaults(&t.roost[0]);
        t.roost[0].mode = 1;
        t.roost[0].texture = load_texture(loaders, "@roost.png");
        load_tile_texture(&t, name.c_str(), method, loaders);
        list->names[tiles->count] = tile_kept_name(name.c_str());
        tiles->count++;
    }
    derive_descriptors(tiles, *list);

    return 1;
}

int tile_parse_tileinfo(TileTable* tiles, VfsFile* f, int method, const TileLoaders* loaders) {
    return tile_parse_tileinfo_from(tiles, scan_source_vfs(f), method, loaders);
}

int tile_parse_texturelist(TileTable* tiles, VfsFile* f, int method, const TileLoaders* loaders) {
    return tile_parse_texturelist_from(tiles, scan_source_vfs(f), method, loaders);
}
