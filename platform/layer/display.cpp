// Opening the display, ending the program, and resetting the layer for tests.
#include <cstdio>
#include <new>
#include <string>
#include <system_error>

#include "platform/layer/layer_state.h"
#include "platform/layer/limits.h"
#include "platform/platform.h"

namespace platform {

int DesktopWidth() { return CurrentBackend().Desktop().width; }
int DesktopHeight() { return CurrentBackend().Desktop().height; }
int DesktopDepth() { return CurrentBackend().Desktop().depth; }
int DesktopHertz() { return CurrentBackend().Desktop().hertz; }

void SetGraphicsDriver(int /*defaultFlags*/) {
  // One driver exists: OpenGL, double-buffered, without alpha, depth or stencil.
}

void Graphics(int width, int height, int depth, int hertz, int /*flags*/) {
  Backend& backend = CurrentBackend();
  std::string error;
  if (!backend.OpenDisplay({width, height, depth, hertz}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    // A limit in reach is the likelier cause than the one the library names.
    if (const std::string limits = LimitsInReach(); !limits.empty())
      std::fprintf(stderr, "antipodes: cannot open the display within the process's limits: %s\n",
                   limits.c_str());
    std::fflush(stderr);
    backend.Exit(1);
  }
  LayerState& l = Layer();
  l.displayOpen = true;
  FollowWindowSize();
  l.screen.Recompute();
  // Opening the display discards whatever was typed or clicked before it.
  backend.PumpEvents(l.input);
  l.input.FlushKeys();
  l.input.FlushMouse();
  l.input.exposed = true;
}

bool FollowWindowSize() {
  LayerState& l = Layer();
  if (!l.displayOpen) return false;
  Backend& backend = CurrentBackend();
  const float drawableW = static_cast<float>(backend.DrawableWidth());
  const float drawableH = static_cast<float>(backend.DrawableHeight());
  const float windowW = static_cast<float>(backend.WindowWidth());
  const float windowH = static_cast<float>(backend.WindowHeight());
  VirtualScreen& s = l.screen;
  if (drawableW <= 0.0f || drawableH <= 0.0f) return false;  // minimised: keep the last mapping
  if (s.screenW == drawableW && s.screenH == drawableH && s.windowW == windowW &&
      s.windowH == windowH)
    return false;
  s.screenW = drawableW;
  s.screenH = drawableH;
  s.windowW = windowW > 0.0f ? windowW : drawableW;
  s.windowH = windowH > 0.0f ? windowH : drawableH;
  s.Recompute();
  l.input.exposed = true;
  return true;
}

void End() {
  std::fflush(stdout);
  CurrentBackend().Exit(0);
  __builtin_unreachable();  // every backend's Exit ends the program or throws
}

// The page is built without exceptions or run-time types: nothing there throws,
// and this is never called.
void EndForWantOf(const std::exception& failure) {
  const char* what = "cannot go on";
  std::string limits;
#if defined(__cpp_rtti) && defined(__cpp_exceptions)
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
    what = "out of memory";
  else if (dynamic_cast<const std::system_error*>(&failure) != nullptr)
    what = "out of memory or threads: a thread could not start";
  try {
    limits = LimitsInReach();
  } catch (const std::bad_alloc&) {
    // Too little memory left to say more: the line goes out without them.
  }
#endif
  std::fflush(stdout);
  std::fprintf(stderr, "antipodes: %s (%s)%s%s\n", what, failure.what(), limits.empty() ? "" : "; ",
               limits.c_str());
  std::fflush(stderr);
  CurrentBackend().Exit(1);
  __builtin_unreachable();
}

void RunFrames(bool (*pass)()) { CurrentBackend().RunFrames(pass); }

void ResetPlatformState() {
  Layer() = LayerState{};
  SeedRnd(0);
}

}  // namespace platform
