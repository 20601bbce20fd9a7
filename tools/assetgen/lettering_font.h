// The lettering the game writes its own words in (the network status line): every
// printable character from space to '~', in the label font's 6-pixel capitals.
// Small letters take their capitals' shapes, as every word the game shows is in
// capitals; the marks the label font lacks are drawn here in its style.
#pragma once

namespace assetgen {

inline constexpr int kLetteringFirst = 32;  // space
inline constexpr int kLetteringLast = 126;  // '~'
inline constexpr int kLetteringCells = kLetteringLast - kLetteringFirst + 1;
inline constexpr int kLetteringCellWidth = 6;
inline constexpr int kLetteringCellHeight = 6;

// Whether pixel (x, y) of character c's cell is inked; false outside the cell.
bool letteringInk(char c, int x, int y);

}  // namespace assetgen
