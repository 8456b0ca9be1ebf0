#pragma once
// The track as a scene for the POV-Ray ray tracer ("track.pov" in the track's
// home folder): one mesh per distinct statue model, the statues and billboards
// as unions, the ground as a height field over "terrain.png". Nothing reads it back.
#include <cstdint>
#include <string>
#include <string_view>

struct VfsFile;

// The texture name behind a texture number, nullptr when it has none
// (tex_name_by_tid; tests put their own table here).
using PovTextureName = const char* (*)(uint32_t texture);
extern PovTextureName g_pov_texture_name;

// The scene identifier of a model or texture name: a leading "@" and any
// folders dropped (the last "/" kept, it becomes "_"), the last ending cut,
// "_" before a leading digit, every character but a letter or digit as "_".
// An empty result or a scene keyword gets a "_" in front, so every name
// gives a usable identifier.
std::string pov_identifier(std::string_view name);
// 1 when the name may stand inside a quoted scene string: letters, digits
// and "._/-" only, and no "..", so it can neither close the string nor name
// a file outside the track.
int pov_name_safe(std::string_view name);
// Writes the scene to an open stream; 1 when every write succeeded.
int pov_write_scene(VfsFile* f);
// Writes "@" + track folder + "/track.pov" through a temporary file; 1 when
// it is in place, else 0 after "Can't open 'track.pov'" in the messages.
int pov_export_track();
