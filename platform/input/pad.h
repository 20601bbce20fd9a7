#pragma once
// A game controller as the layer sees it, whatever the machine: its buttons and
// axes in one fixed numbering (the common layout: A at the bottom of the four
// face buttons, Y at the top). Backends keep it up to date from the system's
// events; the layer turns it into the keys, pointer and left button the game
// already reads, so the game itself knows nothing of controllers.
//
// In a match (and in the intro):
//   left stick or d-pad left/right  walk                  (Left / Right held)
//   right stick left/right          turn the aim, fine    (V / B held); pushed fully, coarse (C /
//   N) left / right shoulder           turn the aim, fine    (V / B held) right / left trigger
//   power up / down       (T / G held) A                               fire (Space) Y flip the
//   picture      (Enter) B or Back                       leave the match       (Escape) Start
//   shortens the intro    (a typed character)
// In the menu, the sticks and the d-pad move the pointer, A is the left button,
// Y turns the picture (Enter). B and Back do nothing there: Escape would end the
// program. The layer takes the menu to be showing while the game reads the
// colour-scheme digits, which only the menu does.
#include <array>

namespace platform {

enum PadButton {
  kPadA,
  kPadB,
  kPadX,
  kPadY,
  kPadBack,
  kPadStart,
  kPadLeftShoulder,
  kPadRightShoulder,
  kPadUp,
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadButtonCount
};

enum PadAxis {
  kPadLeftX,
  kPadLeftY,
  kPadRightX,
  kPadRightY,  // -1..1, right and down positive
  kPadLeftTrigger,
  kPadRightTrigger,  // 0..1
  kPadAxisCount
};

struct PadState {
  std::array<bool, kPadButtonCount> down{};
  std::array<int, kPadButtonCount> presses{};  // since the layer last looked
  std::array<float, kPadAxisCount> axes{};
};

}  // namespace platform
