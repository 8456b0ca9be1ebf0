#pragma once
// Who rides a bike: its model, the number on its plates and its four
// graphics textures, as race reset hands them to bike creation.

constexpr int kIdentityModelChars = 64;
constexpr int kIdentityNumberChars = 8;
constexpr int kIdentityTextureChars = 256;

struct RiderIdentity {
    char model[kIdentityModelChars];      // bike model name (before its alias)
    char number[kIdentityNumberChars];    // number text
    // Texture names; empty for the model's own.
    char rider_texture[kIdentityTextureChars];   // riding gear
    char helmet_texture[kIdentityTextureChars];
    char bike_texture[kIdentityTextureChars];    // bike graphics
    char wheel_texture[kIdentityTextureChars];
};

// A texture name of the identity for bike creation: NULL for the model's own.
inline const char* identity_texture(const char* name) { return name && *name ? name : nullptr; }
