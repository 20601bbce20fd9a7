// The layered art put together the way the game draws it, for the contact sheet:
// each layer tinted with its palette colour and blended over the background colour.
#pragma once

#include <array>

#include "image.h"

namespace assetgen {

using Palette3 = std::array<Rgba, 3>;

inline constexpr Palette3 kStartupColours{Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 255},
                                          Rgba{127, 127, 127, 255}};
inline constexpr Palette3 kOrangeColours{Rgba{242, 101, 34, 255}, Rgba{13, 0, 76, 255},
                                         Rgba{0, 116, 107, 255}};

// The menu picture, cells 2, 1, 0 tinted with colours 2, 1, 0.
Image previewMenu(const Image& menu, const Palette3& colours);
// Both HUD bars over a strip of sky and ground: team 1's bar (colour 1 labels) above,
// team 0's (colour 0 labels) below.
Image previewHud(const Image& hud, const Palette3& colours);

}  // namespace assetgen
