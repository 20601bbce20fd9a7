#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sdl/display_loss.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/quit_signals.h"
#include "platform/sdl/sanitizer_support.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sub_buffer_present.h"
#include "platform/sdl/window_focus.h"
#include "platform/sdl/window_mode.h"

namespace platform {
namespace {

using sdl::FramePacer;
using sdl::GlRenderer;
using sdl::SdlAudio;

// SDL falls back to its offscreen and dummy drivers when no display can be
// reached, and the game would then run invisibly. Unless a driver is named in the
// environment, only drivers that show something on a screen are tried.
void OfferOnlyVisibleVideoDrivers() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return;
  // Without a runtime directory no Wayland compositor can be reached, and trying
  // makes the Wayland library complain on stderr.
  const bool waylandPossible =
      std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !waylandPossible) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
}

// Mesa's software renderer starts one rasteriser thread per core and wakes every
// one of them for each frame it draws. The game's frames are a few textured
// quads: waking sixteen threads costs more than all of their pixel work, so
// unless the player has chosen, it gets one thread per two million pixels of
// screen (one up to 1920 x 1080), at most four. Other drivers ignore the setting.
void ChooseSoftwareRasteriserThreads(const SDL_Rect& screen) {
  const char* chosen = std::getenv("LP_NUM_THREADS");
  if (chosen != nullptr && *chosen != '\0') return;
  const int64_t pixels = static_cast<int64_t>(screen.w) * screen.h;
  const int64_t threads = std::clamp<int64_t>((pixels + 2'099'999) / 2'100'000, 1, 4);
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

// SDL names the drivers it tried; say what the player can act on instead.
std::string NoDisplayReason() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    return "No available video device (DISPLAY is not set)";
  return std::string("No available video device (cannot open display \"") + display + "\")";
}

class SdlBackend final : public Backend {
 public:
  SdlBackend() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours keep the request standing
    sdl::InstallQuitSignalHandlers();
    // A click that brings the window to the front is still a click on the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  }
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;
  ~SdlBackend() override { Shutdown(); }

  DesktopMode Desktop() override;
  bool OpenDisplay(const DesktopMode& mode, std::string& error) override;
  int DrawableWidth() override { return drawableW_; }
  int DrawableHeight() override { return drawableH_; }
  int WindowWidth() override { return windowW_; }
  int WindowHeight() override { return windowH_; }
  void MovePointer(float x, float y) override;
  bool CoarsePrimaryPointer() override { return sdl::host::CoarsePrimaryPointer(); }
  void Upload(Image& image) override { renderer_.Upload(image); }
  void Present(const std::vector<DrawOp>& ops, const PixelRect& damage) override;
  void PresentUnchanged() override {
    audio_.StartReadySounds();
    pacer_.AfterSkip();
  }
  void FirstFrameShown() override { sdl::host::FirstFrameShown(audio_); }
  void PumpEvents(InputState& input) override;
  void WaitUntil(int64_t deadlineNs, InputState& input) override;
  int64_t NowNs() override { return sdl::MonotonicNs(); }
  AudioDevice& Audio() override { return audio_; }
  [[noreturn]] void Exit(int status) override;
  void RunFrames(bool (*pass)()) override { sdl::host::RunFrames(pass); }
  void NextPassNotBefore(int64_t ns) override { sdl::host::NextPassNotBefore(ns); }

 private:
  bool StartVideo();
  void CloseWindow();
  void Shutdown();
  void ReadSizes();
  void Handle(const SDL_Event& event, InputState& input);
  void TakeStandingRequests(InputState& input);

  bool videoTried_ = false;
  bool videoReady_ = false;
  std::string videoError_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlRenderer renderer_;
  sdl::SubBufferPresent subBuffer_;
  FramePacer pacer_;
  SdlAudio audio_;
  sdl::SdlPads pads_;
  int windowW_ = 0, windowH_ = 0;
  int drawableW_ = 0, drawableH_ = 0;
  bool fullScreen_ = true;
  bool fitPending_ = false;  // a new window waits for its frame, to fit inside the desktop
  static constexpr int64_t kPumpIntervalNs = 1'000'000;
  int64_t lastPumpNs_ = INT64_MIN / 2;                    // when the system's events were last read
  std::optional<std::pair<float, float>> warpedPointer_;  // in window coordinates
};

bool SdlBackend::StartVideo() {
  if (videoTried_) return videoReady_;
  videoTried_ = true;
  OfferOnlyVisibleVideoDrivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string reason = SDL_GetError();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool xOnly = chosen == nullptr || *chosen == '\0' || SDL_strcasecmp(chosen, "x11") == 0;
    videoError_ =
        xOnly && reason.find("not available") != std::string::npos ? NoDisplayReason() : reason;
    return false;
  }
  sdl::EndAtOnceIfDisplayLost();
  videoReady_ = true;
  return true;
}

DesktopMode SdlBackend::Desktop() {
  DesktopMode result;
  if (!StartVideo()) return result;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return result;
  sdl::host::FitDesktopMode(mode);
  result.width = mode.w;
  result.height = mode.h;
  result.depth = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  result.hertz = mode.refresh_rate;
  return result;
}

bool SdlBackend::OpenDisplay(const DesktopMode& mode, std::string& error) {
  if (!StartVideo()) {
    error = "Unable to set display mode: " + videoError_;
    return false;
  }
  CloseWindow();
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  SDL_Rect bounds{};
  const Uint32 kWindowFlags = sdl::host::kWindowFlags;
  if (!sdl::host::WindowBounds(bounds)) {
    error = std::string("Unable to set display mode: ") + SDL_GetError();
    return false;
  }
  ChooseSoftwareRasteriserThreads(bounds);
  // The window is made at the display's own place and size: without a window
  // manager (Xvfb, a bare X server) the full-screen flag alone leaves it smaller.
  window_ = SDL_CreateWindow("Antipodes", bounds.x, bounds.y, bounds.w, bounds.h, kWindowFlags);
  fullScreen_ = (kWindowFlags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;  // the page is a window
  if (window_ == nullptr) {
    error = std::string("Unable to set display mode: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    error = std::string("Unable to create GL Context: ") + SDL_GetError();
    CloseWindow();
    sdl::host::CannotDraw();
    return false;
  }
  std::string reason;
  if (!renderer_.Init(reason)) {
    error = "Unable to create GL Context: " + reason;
    CloseWindow();
    return false;
  }
  subBuffer_.Init(window_);
  const bool swapWaits = sdl::host::SwapsWait();
  const int hertz = mode.hertz > 0 ? mode.hertz : Desktop().hertz;
  // A display that reports no rate (Xvfb) has no refresh for the swap to wait on.
  pacer_.Configure(hertz, swapWaits && hertz > 0);
  ReadSizes();

  SDL_StartTextInput();
  pads_.Start();
  const int px = (mode.width > 0 ? mode.width : windowW_) / 2;
  const int py = (mode.height > 0 ? mode.height : windowH_) / 2;
  SDL_WarpMouseInWindow(window_, px, py);
  warpedPointer_ = std::make_pair(static_cast<float>(px), static_cast<float>(py));
  // Whatever was typed or clicked before the game could see it is dropped; window
  // and quit events stay.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  return true;
}

void SdlBackend::ReadSizes() {
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
}

void SdlBackend::MovePointer(float x, float y) {
  if (window_ == nullptr) return;
  SDL_WarpMouseInWindow(window_, static_cast<int>(x), static_cast<int>(y));
}

void SdlBackend::Present(const std::vector<DrawOp>& ops, const PixelRect& damage) {
  audio_.StartReadySounds();  // once a frame: sounds whose samples have come since the last
  if (window_ == nullptr) {
    pacer_.AfterSkip();
    return;
  }
  if (subBuffer_.Active()) {
    // The back buffer holds the last picture: only the damage is drawn and copied.
    // A clear confined to part of the screen is drawn pixel by pixel like any
    // shape, while a whole-screen clear is nearly free: a large damage is
    // cheaper drawn whole.
    const PixelRect whole = WholeScreen(drawableW_, drawableH_);
    const PixelRect area = damage.Area() * 2 > whole.Area() ? whole : damage;
    renderer_.Draw(ops, drawableW_, drawableH_, area);
    subBuffer_.Show(area, drawableH_);
  } else {
    renderer_.Draw(ops, drawableW_, drawableH_, WholeScreen(drawableW_, drawableH_));
    SDL_GL_SwapWindow(window_);
  }
  pacer_.AfterSwap();
}

void SdlBackend::TakeStandingRequests(InputState& input) {
  if (warpedPointer_) {
    input.mouseX = warpedPointer_->first;
    input.mouseY = warpedPointer_->second;
    warpedPointer_.reset();
  }
  if (sdl::QuitSignalReceived()) input.quitRequested = true;
  sdl::host::TakeSurroundingsInput(input);
}

void SdlBackend::Handle(const SDL_Event& event, InputState& input) {
  switch (event.type) {
    case SDL_QUIT:
      input.quitRequested = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          // Whoever changed the size (F11, the player's window manager, or a tool
          // with no window manager at all), the layer re-maps the canvas onto the
          // new size before the next frame and draws it whole.
          ReadSizes();
          // Mesa's software renderer sizes its buffers anew only at a swap: a
          // copied rectangle never makes it look, and every later frame would be
          // drawn into buffers of the old size. One swap of the last picture
          // (still whole in the back buffer) has it look now.
          if (subBuffer_.Active()) SDL_GL_SwapWindow(window_);
          input.exposed = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          sdl::TakeKeyboardFocus(window_);
          input.exposed = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          input.exposed = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      // F11 belongs to the window: it switches between full screen and a window.
      // (In the browser the page takes F11 before the game sees it.)
      if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0 && window_ != nullptr) {
        fullScreen_ = !fullScreen_;
        if (fullScreen_) {
          sdl::ShowFullScreen(window_);
        } else {
          sdl::ShowAsWindow(window_);
        }
        fitPending_ = !fullScreen_;
        ReadSizes();
        input.exposed = true;
      }
      sdl::TranslateInputEvent(event, input);
      break;
    default:
      if (!pads_.Handle(event, input.pad)) sdl::TranslateInputEvent(event, input);
      break;
  }
}

void SdlBackend::PumpEvents(InputState& input) {
  TakeStandingRequests(input);
  if (!videoReady_) return;
  // A frame asks for its input a dozen times within a fraction of a millisecond;
  // reading the display connection once for all of them is as fresh as reading it
  // each time, and a still menu then costs the system almost nothing.
  const int64_t now = NowNs();
  if (now - lastPumpNs_ < kPumpIntervalNs) return;
  lastPumpNs_ = now;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    Handle(event, input);
  if (fitPending_ && window_ != nullptr) fitPending_ = !sdl::FitFrameInsideDesktop(window_);
}

void SdlBackend::WaitUntil(int64_t deadlineNs, InputState& input) {
  // Nothing reacts to input before the next frame, which is what this waits for:
  // one precise sleep, and the events are read when it is over (the timer pumps
  // then). Waking for every pointer movement would only cost the system time.
  TakeStandingRequests(input);
  if (deadlineNs > NowNs()) sdl::SleepUntilNs(deadlineNs);
  TakeStandingRequests(input);
}

void SdlBackend::CloseWindow() {
  subBuffer_.Reset();
  if (context_ != nullptr) {
    renderer_.Release();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
}

void SdlBackend::Shutdown() {
  audio_.Close();
  sdl::KeepLibrariesForLeakReport();
  pads_.Stop();
  CloseWindow();
  if (videoReady_ || SDL_WasInit(0) != 0) SDL_Quit();  // gives the desktop its mode back
  videoReady_ = false;
}

void SdlBackend::Exit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Everything the game still holds (images, sounds in globals) is released by the
  // static destructors after this; by then they find the context and mixer gone.
  Shutdown();
  sdl::host::Ended(status);
  std::exit(status);
}

}  // namespace

std::shared_ptr<Backend> MakeSdlBackend() { return std::make_shared<SdlBackend>(); }

}  // namespace platform
