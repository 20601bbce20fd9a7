#pragma once
// The game on the headless platform, set up as start-up leaves it: the globals at
// their load values, the embedded files registered, the display open at the given
// size, the virtual canvas mapped, and the start-up palette installed. Shared by
// the unit tests and the headless benchmarks.
#include <cstdint>
#include <memory>

#include "app/game.h"
#include "assets/embedded.h"
#include "battle/match.h"
#include "battle/team.h"
#include "net/net_status.h"
#include "palette/palette.h"
#include "platform/headless/headless_backend.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "state/globals.h"

inline std::shared_ptr<platform::HeadlessBackend> StartHeadlessGame(int width = 1024,
                                                                    int height = 768) {
  using namespace platform;
  ResetGlobals();
  ResetPlatformState();
  ClearNetStatus();
  ClearResources();
  RegisterEmbeddedFiles();
  auto backend = std::make_shared<HeadlessBackend>(DesktopMode{width, height, 24, 60});
  InstallBackend(backend);
  OpenGameDisplay();  // the backend's desktop is width x height, 24 bits, 60 Hz
  InstallStartupPalette();
  return backend;
}

// A fresh match that depends on nothing but its seed: the view upright, the
// scaling mode and the drag mode at their start, a new frame timer, no input
// pending. A game of two computers (a and b both 0) is an attract match.
inline void StartSeededMatch(uint32_t seed, int a, int b) {
  using namespace platform;
  screenRot = screenTarget = 0;
  SetScreenRotation(0);
  borderMode = 0;
  SetBorderMode(kBorderWholeScale);
  timer = CreateTimer(60.0);
  TTeam::dMode = 0;
  Layer().input.FlushKeys();
  Layer().input.FlushMouse();
  SeedRnd(static_cast<int>(seed));
  demoMode = a == 0 && b == 0 ? 1 : 0;  // attract mode's computers also turn the view
  InitGame(a, b);
}
