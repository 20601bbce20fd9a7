#pragma once
#include <array>
#include <cstdint>

// Installs the three colours of a scheme as the palette; colour 2 becomes the clear colour.
int SwitchColor(const std::array<int, 3>& scheme);
// The scheme of a digit key (0..9) and the start-up scheme.
std::array<int, 3> SchemeForDigit(int digit);
std::array<int, 3> StartupScheme();
// Sets the drawing colour to palette colour i (0, 1 or 2).
void SetPaletteColor(int i);
