#pragma once
// A backend without a screen, a sound card or a clock of its own, for tests. It
// records every frame it is handed, replays scripted input frame by frame (frame n
// is the time after the n-th presented frame), runs on a virtual clock that a
// presented frame moves to the next refresh, and records each sound started.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/raster.h"
#include "platform/layer/layer_state.h"

namespace platform {

// Thrown by Exit(): the game asked to end with this status.
struct ProgramExit : std::runtime_error {
  explicit ProgramExit(int s) : std::runtime_error("program ended"), status(s) {}
  int status;
};

struct SoundEvent {
  int frame;          // presented frames before it
  std::string sound;  // file name
  int channel;
  float volume;  // the channel's volume when it started
};

class HeadlessAudio final : public AudioDevice {
 public:
  explicit HeadlessAudio(std::function<int64_t()> clock, std::function<int()> frame)
      : clock_(std::move(clock)), frame_(std::move(frame)) {}
  int ReserveChannel() override;
  int PlayOnFreeChannel(const SoundPtr& sound) override;
  void PlayOnChannel(int channel, const SoundPtr& sound) override;
  bool Playing(int channel) override;
  void SetVolume(int channel, float volume) override;

  std::vector<SoundEvent> played;
  float Volume(int channel) const { return channels_[channel].volume; }
  int CountPlayed(const std::string& name) const;
  static constexpr int kChannels = 32;

 private:
  struct Channel {
    SoundPtr sound;
    int64_t startNs = 0;
    float volume = 1.0f;
    bool reserved = false;
  };
  void Start(int channel, const SoundPtr& sound);
  Channel channels_[kChannels];
  std::function<int64_t()> clock_;
  std::function<int()> frame_;
};

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(DesktopMode mode = {1024, 768, 24, 60});

  // --- the script ---
  using Action = std::function<void(InputState&)>;
  void At(int frame, Action action);  // runs when `frame` frames have been presented
  void PressKey(int frame, int key);
  void ReleaseKey(int frame, int key);
  void TapKey(int frame, int key);  // press, and release one frame later
  void TypeChar(int frame, int c);
  void MoveMouse(int frame, float px, float py);  // drawable pixels
  void PressMouse(int frame, PointerKind kind = PointerKind::kMouse);
  void ReleaseMouse(int frame);
  void Click(int frame, float px, float py);  // move, press, release a frame later
  void Tap(int frame, float px, float py);    // the same with a finger
  void RequestQuit(int frame);
  // The window changes size: a resize, or a move to a denser screen (drawable in
  // physical pixels, window in the pointer's units).
  void Resize(int frame, int drawableW, int drawableH, int windowW, int windowH);
  // Positions the pointer was moved to for a game controller, in window units.
  std::vector<std::pair<float, float>> pointerMoves;

  // --- what happened ---
  int Presented() const { return presented_; }  // frames handed over, shown or not
  int Skipped() const { return skipped_; }      // of them, identical to the last
  const std::vector<DrawOp>& LastFrame() const { return lastFrame_; }
  const PixelRect& LastDamage() const {
    return lastDamage_;
  }  // of the last frame; empty if skipped
  // Presented() at each FirstFrameShown call (the layer makes one, after its first frame).
  const std::vector<int>& FirstFrameCalls() const { return firstFrameCalls_; }
  std::vector<std::string> uploads;  // image names, in order
  HeadlessAudio& Sounds() { return audio_; }
  // Paints every presented frame into `Screen()` when enabled, as the real screen
  // is drawn: the whole of the first frame, then only what each frame changes.
  void EnableRaster(bool on) { raster_ = on; }
  const RasterImage& Screen() const { return screen_; }
  // Moves the virtual clock, as a slow frame would.
  void AdvanceClock(int64_t ns) { nowNs_ += ns; }
  bool displayOpened = false;
  bool coarsePointer = false;  // what CoarsePrimaryPointer answers: a touch screen

  // --- Backend ---
  DesktopMode Desktop() override { return mode_; }
  bool OpenDisplay(const DesktopMode& mode, std::string& error) override;
  int DrawableWidth() override { return drawableW_ > 0 ? drawableW_ : mode_.width; }
  int DrawableHeight() override { return drawableH_ > 0 ? drawableH_ : mode_.height; }
  int WindowWidth() override { return windowW_ > 0 ? windowW_ : DrawableWidth(); }
  int WindowHeight() override { return windowH_ > 0 ? windowH_ : DrawableHeight(); }
  void MovePointer(float x, float y) override { pointerMoves.emplace_back(x, y); }
  bool CoarsePrimaryPointer() override { return coarsePointer; }
  void Upload(Image& image) override { uploads.push_back(image.name); }
  void Present(const std::vector<DrawOp>& ops, const PixelRect& damage) override;
  void PresentUnchanged() override;
  void FirstFrameShown() override { firstFrameCalls_.push_back(presented_); }
  void PumpEvents(InputState& input) override;
  void WaitUntil(int64_t deadlineNs, InputState& input) override;
  int64_t NowNs() override { return nowNs_; }
  AudioDevice& Audio() override { return audio_; }
  [[noreturn]] void Exit(int status) override { throw ProgramExit(status); }

 private:
  void EndOfFrame();
  DesktopMode mode_;
  int drawableW_ = 0, drawableH_ = 0, windowW_ = 0, windowH_ = 0;  // 0: the desktop's
  std::multimap<int, Action> script_;
  std::vector<DrawOp> lastFrame_;
  PixelRect lastDamage_;
  int presented_ = 0;
  int skipped_ = 0;
  std::vector<int> firstFrameCalls_;
  int64_t nowNs_ = 0;
  bool raster_ = false;
  RasterImage screen_;
  HeadlessAudio audio_;
};

}  // namespace platform
