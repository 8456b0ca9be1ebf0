#include "tools/tileinfo_rabbithill.h"

#include "tools/ground_textures.h"

namespace {

// Packed dirt grips well and throws a lot; grass is slicker, rolls harder and
// throws little. Keys are the wheel contacts' (the first point at key 1).
const char kDirt[] =
    "friction 1.1 1\n"
    "roll_resist 5 15 1\n"
    "roost texture=@roost.png count=10 r=140 g=100 b=70 a=255 fade_a=-256\n"
    "roost texture=@roost.png count=3 size=0.5 grow=6 r=170 g=140 b=110 a=160 fade_a=-128 fast_speed=32\n"
    "erode_depth 1\n";
const char kGrass[] =
    "friction 0.85 1\n"
    "roll_resist 7 20 1\n"
    "roost texture=@roost.png count=4 r=80 g=110 b=50 a=255 fade_a=-384\n"
    "erode_depth 0.5\n"
    "erode_lower 80\n";

}  // namespace

std::string tileinfo_rabbithill() {
    std::string out;
    out += "texture @dirt.png\n";
    out += kDirt;
    out += "addtile\n";
    out += "texture @grass.png\n";
    out += kGrass;
    out += "addtile\n";
    for (int mask = 1; mask < 15; mask++) {
        out += "texture @" + ground_transition_name(mask) + ".png\n";
        // A transition rides like the material of most of its corners.
        int dirt_corners = __builtin_popcount(unsigned(mask));
        out += dirt_corners >= 2 ? kDirt : kGrass;
        out += "addtile\n";
    }
    return out;
}

void tileinfo_rabbithill_write(DataSet* set) { data_add_loose(set, "rabbithill/tileinfo", tileinfo_rabbithill()); }
