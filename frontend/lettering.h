#pragma once
// The game's own words on the screen, in the capitals of lettering.png: one cell
// per character from space to '~', white, tinted by the drawing colour.
//
// Positions are upright canvas units: canvas units as the screen shows them with
// the picture unturned, so (0, 0) is the field's top-left corner on the screen
// and a negative or past-400 position lies in a margin. Text reads left to right
// and upright on the screen whatever the screen's turn.
#include <string_view>

inline constexpr int kLetterWidth = 6;  // a cell of lettering.png
inline constexpr int kLetterHeight = 6;
inline constexpr int kLetterPitch = 7;  // one empty column between letters
inline constexpr char kFirstLetter = ' ', kLastLetter = '~';

// The width of a line of text, from its first cell's left to its last's right.
int LettersWidth(std::string_view text);
// The lettering.png cell of a character; one outside space to '~' shows as '?'.
int LetterCell(char c);
// Draws `text` with its first cell's top-left corner at upright (x, y), in the
// drawing colour and alpha; leaves the rotation at rest (0).
void DrawLetters(float x, float y, std::string_view text);
