/*
 * Names key codes that index the input state's 256-entry tables; all lie in 1..255 and equal the
 * Windows virtual-key codes.
 */
#pragma once
// Key codes the game reads, in the game's own numbering.
namespace platform {
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
// KeyHit takes a query for 48..57 as the menu's and lets the controller drive the pointer.
inline constexpr int kKey0 = 48;  // digits 48..57
// Same as the capital's ASCII code.
inline constexpr int kKeyA = 65;  // letters 65..90
inline constexpr int kKeyB = 66;
inline constexpr int kKeyC = 67;
inline constexpr int kKeyF = 70;
inline constexpr int kKeyG = 71;
inline constexpr int kKeyH = 72;
inline constexpr int kKeyN = 78;
inline constexpr int kKeyT = 84;
inline constexpr int kKeyV = 86;
inline constexpr int kKeyF1 = 112;  // F1..F12 are 112..123
inline constexpr int kKeyF10 = 121;
// Left and right have separate codes, so each side has its own table entry.
inline constexpr int kKeyLeftShift = 160;
inline constexpr int kKeyRightShift = 161;
inline constexpr int kKeyLeftControl = 162;
inline constexpr int kKeyRightControl = 163;
inline constexpr int kKeyLeftAlt = 164;
inline constexpr int kKeyRightAlt = 165;
}  // namespace platform
