#pragma once
// What the page around the game's canvas is told, and what it asks of the game
// (web/shell.html holds the page's side).
#include "platform/input/input_state.h"

namespace platform::web {

// The game has ended where the desktop program would exit: the page shows its
// end screen, with a way to play again, instead of a dead canvas.
void ShowEndScreen(int status);

// The page's canvas gives the game no WebGL context: the page says that the
// game needs WebGL (before the end screen, which it then leaves out).
void ShowCannotDraw();

// Whether the page's primary pointer is coarse: a touch screen, as the browser
// tells it by its `pointer: coarse` media feature.
bool PrimaryPointerCoarse();

// The page's buttons beside the canvas act as keys do: its fit button presses
// F, its help button holds H while it is on. Moves what they did since the last
// call into the game's input.
void TakePageInput(InputState& input);

}  // namespace platform::web
