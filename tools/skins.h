#pragma once
// The pictures the bikes and riders wear: every bike's graphics with its
// "-alt1" and "-alt2" variants, the wheels, the riding gear and the helmet with
// their variants, painted by the layout of tools/skin_layout.h.
#include "tools/canvas.h"
#include "tools/data_set.h"

#include <string>
#include <vector>

// One bike graphics set: the texture's stem ("crf450v2013") and what it shows.
struct BikeLivery {
    std::string stem;
    Rgba main, accent, trim;  // plastics, swoosh, thin stripes
    Rgba plate, number;       // number plates and their digits
    Rgba frame, fork;
    bool two_stroke;
    int style;  // 0..3: the swoosh's shape
};

// The liveries of every bike texture the bike table names, in table order
// without repeats; variant 1 and 2 are the "-alt1" and "-alt2" colourings.
std::vector<BikeLivery> bike_liveries();
BikeLivery bike_livery_variant(const BikeLivery& base, int variant);

Canvas paint_bike_skin(const BikeLivery& l);
// The tag text of a bike skin: its number plate colours.
std::string bike_skin_tags(const BikeLivery& l);
Canvas paint_wheel_skin(int variant);   // 0 default, 1 and 2 the alternatives
Canvas paint_rider_skin(int variant);   // 0 default, 1..3
Canvas paint_helmet_skin(int variant);  // 0 default, 1..3

void skins_write(DataSet* set);
