#pragma once
// What the page around the game's canvas is told (web/shell.html holds it).
namespace platform::web {

// The game has ended where the desktop program would exit: the page shows its
// end screen, with a way to play again, instead of a dead canvas.
void ShowEndScreen(int status);

// The page's canvas gives the game no WebGL context: the page says that the
// game needs WebGL (before the end screen, which it then leaves out).
void ShowCannotDraw();

}  // namespace platform::web
