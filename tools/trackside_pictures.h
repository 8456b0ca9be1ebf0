#pragma once
// The pictures of the default track's billboards and flaggers, its lens
// flare and its sky: trees and feather banners with transparent
// surroundings, a marshal in a high-visibility vest in every pose the
// flaggers show (waving ones as animations), the flare's glows and rings,
// and the five sky faces with the sun where the track's light comes from.
#include "tools/canvas.h"
#include "tools/data_set.h"

#include <string>

// Billboard textures ("@" names as the track files give them).
enum TreeKind { kTreePine, kTreeBroadleaf, kTreePoplar, kTreeKinds };
extern const char* const kTreeTextures[kTreeKinds];
constexpr int kBannerSchemes = 2;
extern const char* const kBannerTextures[kBannerSchemes];
// Flaggers: the start flagger's five (the 30-second board up, turning, turned
// sideways, walking off, standing aside), the lap flagger's four (standing,
// crossed flags at half race, the white flag of the last lap, the chequered
// flag), a checkpoint marshal's two (yellow flag furled, yellow flag waving).
extern const char* const kStartFlaggerTextures[5];
extern const char* const kLapFlaggerTextures[4];
extern const char* const kPostFlaggerTextures[2];
// Lens flare elements.
enum FlareKind { kFlareGlow, kFlareRing, kFlareDisc, kFlareKinds };
extern const char* const kFlareTextures[kFlareKinds];

// Billboard pictures: 128 x 256 RGBA trees, 64 x 256 banners, 128 x 256 marshals.
Canvas paint_tree(TreeKind kind);
Canvas paint_banner(int scheme);
// One picture of a flagger texture (frame of its animation, 0 for still ones).
Canvas paint_flagger(const char* texture, int frame);
Canvas paint_flare(FlareKind kind);
// A 256 x 256 sky face (0..4: n, e, s, w, u) with the sun towards sun (any
// length) and the haze colour at the horizon.
Canvas paint_sky_face(int face, const float sun[3], const uint8_t haze[3]);

// The members: billboard, flagger and flare pictures (waving flaggers as
// ".seq" animations of PNG frames).
void trackside_pictures_write(DataSet* set);
// The track's sky faces as "skies/<name>-<face>.png" members; returns the
// "lighting" lines that name them.
std::string sky_faces_write(DataSet* set, const std::string& name, const float sun[3], const uint8_t haze[3]);
