#pragma once
// TShot: the one projectile of a turn, and TNode, a point of its trail.
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "state/globals.h"

class TNode {
 public:
  TNode() = default;
  TNode(float px, float py) : x(px), y(py) {}
  float x = 0.0f, y = 0.0f;
};

class TShot {
 public:
  TShot() = default;

  float x = 0.0f, y = 0.0f;
  float xVel = 0.0f, yVel = 0.0f;            // positive yVel is down the screen
  int team = 0;                              // the shooter's vert
  std::vector<std::shared_ptr<TNode>> tail;  // launch point, then one node per frame of flight
  int hit = 0;
  float alpha = 0.0f;
  int bx = 0, by = 0, w = 0, h = 0;  // the blast rectangle

  static constexpr int cSize = 16;  // half-size of the crater and the blast
  // Kept with the game's state.
  static inline platform::SoundPtr& sfxExp = globals.shotShared.sfxExp;
  static inline platform::SoundPtr& sfxExp2 = globals.shotShared.sfxExp2;
  static inline platform::SoundPtr& sfxShoot = globals.shotShared.sfxShoot;

  void Init(float x, float y, float xVel, float yVel, int team);
  void Logic();
  void Draw();
};
