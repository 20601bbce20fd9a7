#pragma once
// The game on the headless platform, set up as start-up leaves it: the globals at
// their load values, the embedded files registered, the display open at the given
// size, the virtual canvas mapped, and the start-up palette installed. Shared by
// the unit tests and the headless benchmarks.
#include <memory>

#include "app/globals.h"
#include "assets/embedded.h"
#include "palette/palette.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

inline std::shared_ptr<platform::HeadlessBackend> StartHeadlessGame(int width = 1024,
                                                                     int height = 768) {
  using namespace platform;
  ResetGlobals();
  ResetPlatformState();
  ClearResources();
  RegisterEmbeddedFiles();
  auto backend = std::make_shared<HeadlessBackend>(DesktopMode{width, height, 24, 60});
  InstallBackend(backend);
  dWidth = width;
  dHeight = height;
  dDepth = 24;
  dHertz = 60;
  Graphics(width, height, 24, 60, 0);
  SetBorderMode(4);
  SetVirtualResolution(400, 400);
  SetScreenFocus(200, 200);
  SetOrigin(-200, -200);
  argb = red = green = blue = {0, 0, 0};
  SwitchColor(StartupScheme());
  return backend;
}
