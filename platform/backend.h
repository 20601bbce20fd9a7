#pragma once
// The contract between the game's platform layer and a machine. The real backend
// speaks to SDL2, OpenGL and SDL2_mixer; the headless backend records what the
// game did and replays scripted input, for tests. Everything above this interface
// (drawing state, the virtual canvas, the timer, loaders, the sound decoders) is
// shared by every backend; a new machine implements only what is below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/damage.h"
#include "platform/draw/draw_op.h"
#include "platform/input/input_state.h"
#include "platform/sound/sound.h"

namespace platform {

struct DesktopMode {
  int width = 0;
  int height = 0;
  int depth = 0;
  int hertz = 0;  // 0 when the system reports none
};

// Mixes sounds on its own thread. Channel numbers are the device's; a device that
// failed to open answers every call harmlessly.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int ReserveChannel() = 0;                          // -1 if none
  virtual int PlayOnFreeChannel(const SoundPtr& sound) = 0;  // channel, or -1
  virtual void PlayOnChannel(int channel, const SoundPtr& sound) = 0;
  virtual bool Playing(int channel) = 0;
  virtual void SetVolume(int channel, float volume) = 0;  // 0..1
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual DesktopMode Desktop() = 0;
  // Opens the full-screen display at the desktop mode. On failure returns false
  // and sets `error` to the game's message followed by the system's reason.
  virtual bool OpenDisplay(const DesktopMode& mode, std::string& error) = 0;
  // Drawable size in physical pixels: what the picture is drawn into.
  virtual int DrawableWidth() = 0;
  virtual int DrawableHeight() = 0;
  // Window size in the units the pointer is reported in (logical pixels, CSS
  // pixels in a browser). On a high-density screen the drawable is larger; the
  // layer maps the pointer from one to the other using these two sizes alone.
  virtual int WindowWidth() { return DrawableWidth(); }
  virtual int WindowHeight() { return DrawableHeight(); }
  // Moves the system's pointer to a window position, so a pointer driven by a
  // game controller is seen where it points. Backends without one ignore it.
  virtual void MovePointer(float /*x*/, float /*y*/) {}
  // Whether the primary pointer is coarse (a touch screen rather than a mouse).
  virtual bool CoarsePrimaryPointer() { return false; }

  // Makes the renderer's copy of an image match its pixels.
  virtual void Upload(Image& image) = 0;
  // Draws one frame's primitives in order and shows it, waiting for the display's
  // refresh (or waiting out one refresh interval where the driver cannot). Only
  // the pixels inside `damage` differ from the frame shown before; a backend that
  // keeps the last picture may draw and show just those, others draw everything.
  virtual void Present(const std::vector<DrawOp>& ops, const PixelRect& damage) = 0;
  // The frame is the same as the last one shown: wait as Present would, show nothing.
  virtual void PresentUnchanged() = 0;
  // Called once, when the first frame has been handed over (Present or
  // PresentUnchanged has returned) and before the next one is drawn. Work kept
  // off the first frame so as not to delay it may start now, on a worker: the
  // layer starts its sound decoders at the same moment, just after this returns.
  virtual void FirstFrameShown() = 0;

  // Reads pending system events into `input`.
  virtual void PumpEvents(InputState& input) = 0;
  // Sleeps until the clock reaches `deadlineNs`. Requests that must not wait (a quit
  // signal) land in `input`; events may be left for the next PumpEvents.
  virtual void WaitUntil(int64_t deadlineNs, InputState& input) = 0;
  virtual int64_t NowNs() = 0;

  virtual AudioDevice& Audio() = 0;

  // Calls pass once a frame until it returns false (see platform::RunFrames).
  // Here the passes wait for their frames themselves.
  virtual void RunFrames(bool (*pass)()) {
    while (pass()) {
    }
  }
  // The timer's next tick: the next pass waits for it. A backend that calls the
  // passes itself holds the next one back until then.
  virtual void NextPassNotBefore(int64_t /*ns*/) {}

  // Ends the program with this status, the desktop's mode restored.
  [[noreturn]] virtual void Exit(int status) = 0;
};

// The backend the platform layer uses; set once by main() or by a test.
void InstallBackend(std::shared_ptr<Backend> backend);
Backend& CurrentBackend();

}  // namespace platform
