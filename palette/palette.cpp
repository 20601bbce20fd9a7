#include "palette/palette.h"

#include "platform/platform.h"
#include "state/globals.h"

namespace {
constexpr int C(uint32_t v) { return static_cast<int>(v); }

// Colours 0, 1 and 2 of the schemes of the digit keys 0 to 9.
constexpr std::array<std::array<int, 3>, 10> kDigitSchemes = {{
    {C(0xFFEFEFFF), C(0xFF7F7F8F), C(0xFF000010)},  // 0: pale lavender, grey-blue, blue-black
    {C(0xFFFFFFFF), C(0xFF000000), C(0xFF7F7F7F)},  // 1: white, black, grey
    {C(0xFF0054A6), C(0xFF000000), C(0xFFBFBFBF)},  // 2: blue, black, light grey
    {C(0xFF005826), C(0xFFF49AC1), C(0xFF7F7F7F)},  // 3: dark green, pink, grey
    {C(0xFFED1C24), C(0xFF0D004C), C(0xFFFFF200)},  // 4: red, dark navy, yellow
    {C(0xFFFFFFFF), C(0xFF9E0B0F), C(0xFF1F1F1F)},  // 5: white, dark red, near black
    {C(0xFFBFBFBF), C(0xFF000000), C(0xFF0054A6)},  // 6: light grey, black, blue
    {C(0xFFFFF799), C(0xFF000010), C(0xFF9E0B0F)},  // 7: pale yellow, blue-black, dark red
    {C(0xFFF26522), C(0xFF0D004C), C(0xFF00746B)},  // 8: orange, dark navy, teal
    {C(0xFFFFFFFF), C(0xFF00A651), C(0xFF1F1F1F)},  // 9: white, green, near black
}};
}  // namespace

std::array<int, 3> SchemeForDigit(int digit) {
  return kDigitSchemes[static_cast<size_t>(digit) % 10];
}

std::array<int, 3> StartupScheme() { return {C(0xFFFFFFFF), C(0xFF000000), C(0xFF7F7F7F)}; }

int SwitchColor(const std::array<int, 3>& scheme) {
  for (size_t i = 0; i < 3; ++i) {
    const auto v = static_cast<uint32_t>(scheme[i]);
    argb[i] = scheme[i];
    red[i] = static_cast<int>((v >> 16) & 255);
    green[i] = static_cast<int>((v >> 8) & 255);
    blue[i] = static_cast<int>(v & 255);
  }
  platform::SetClsColor(red[2], green[2], blue[2]);
  return 0;
}

void SetPaletteColor(int i) { platform::SetColor(red[i], green[i], blue[i]); }
