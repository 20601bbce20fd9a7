#pragma once
// TMan: one soldier. Everything that differs between the two sides (which colour
// he walks through, which stops him, which way he falls and is drawn) follows
// from his orientation vert.
#include "platform/platform.h"
#include "state/globals.h"

class TMan {
 public:
  TMan() = default;

  int x = 0, y = 0;  // left foot pixel; the feet are (x, y) and (x + 1, y)
  int yVel = 0;      // pixels per frame along screen y
  int vert = 0;      // +1 or -1
  int frame = 0;     // image cell: 1 when vert is +1 (drawn head down)
  int index = 0;     // palette entry of his tint: 1 - frame
  int live = 0;
  int bx = 0, by = 0, w = 0, h = 0;  // his crater rectangle
  float alpha = 0.0f;                // the crater's fade

  // man.png, two cells of 6 x 15, handle (2, 7); kept with the game's state.
  static inline platform::ImagePtr& img = globals.manShared.img;

  void Init(int vert);
  void Logic();
  void Move(int dir);
  void Kill();
  void Draw();
};
