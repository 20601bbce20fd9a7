/*
 * Tests drive the platform layer through a script and a virtual clock instead of real devices.
 * Each presented or skipped frame advances the frame count and the clock; the next event pump then
 * runs the scripted actions that have come due. The audio side reads the same clock and count
 * through callbacks, so sounds end and are logged in virtual time.
 */
#include "platform/headless/headless_backend.h"

#include <cmath>

namespace platform {

int HeadlessAudio::ReserveChannel() {
  for (int i = 0; i < kChannels; ++i) {
    // A channel keeps its sound after it has ended, so one that has ever played is not handed out
    // here.
    if (!channels_[i].reserved && !channels_[i].sound) {
      channels_[i].reserved = true;
      return i;
    }
  }
  return -1;
}

// The callers check the channel range; sound must not be null. The log entry keeps the volume at
// the start, so later changes do not alter it.
void HeadlessAudio::Start(int channel, const SoundPtr& sound) {
  Channel& c = channels_[channel];
  c.sound = sound;
  c.startNs = clock_();
  played.push_back({frame_(), sound->Name(), channel, c.volume});
}

int HeadlessAudio::PlayOnFreeChannel(const SoundPtr& sound) {
  for (int i = 0; i < kChannels; ++i) {
    if (!channels_[i].reserved && !Playing(i)) {
      // The volume is reset so that an earlier sound's setting does not carry over. PlayOnChannel,
      // by contrast, keeps what SetVolume gave.
      channels_[i].volume = 1.0f;
      Start(i, sound);
      return i;
    }
  }
  return -1;
}

void HeadlessAudio::PlayOnChannel(int channel, const SoundPtr& sound) {
  // An out-of-range channel, such as the -1 of a failed reservation, is ignored; a busy one starts
  // over with the new sound.
  if (channel >= 0 && channel < kChannels) Start(channel, sound);
}

bool HeadlessAudio::Playing(int channel) {
  if (channel < 0 || channel >= kChannels || !channels_[channel].sound) return false;
  const Channel& c = channels_[channel];
  if (c.sound->Loops()) return true;
  const auto lengthNs = static_cast<int64_t>(c.sound->Seconds() * 1e9);
  // A half-second sound started at 1.0 s plays until just before 1.5 s of virtual time.
  return clock_() < c.startNs + lengthNs;
}

void HeadlessAudio::SetVolume(int channel, float volume) {
  if (channel >= 0 && channel < kChannels) channels_[channel].volume = volume;
}

int HeadlessAudio::CountPlayed(const std::string& name) const {
  int n = 0;
  for (const SoundEvent& e : played) n += e.sound == name;
  return n;
}

// The callbacks hold this object's address, so it must stay where it was built.
HeadlessBackend::HeadlessBackend(DesktopMode mode)
    : mode_(mode), audio_([this] { return nowNs_; }, [this] { return presented_; }) {}

// A multimap keeps entries with equal keys in insertion order, so actions for one frame run in the
// order they were scripted.
void HeadlessBackend::At(int frame, Action action) { script_.emplace(frame, std::move(action)); }
void HeadlessBackend::PressKey(int frame, int key) {
  At(frame, [key](InputState& in) { in.Press(key); });
}
void HeadlessBackend::ReleaseKey(int frame, int key) {
  At(frame, [key](InputState& in) { in.Release(key); });
}
void HeadlessBackend::TapKey(int frame, int key) {
  PressKey(frame, key);
  // Releasing a frame later leaves the key down for one whole frame.
  ReleaseKey(frame + 1, key);
}
void HeadlessBackend::TypeChar(int frame, int c) {
  At(frame, [c](InputState& in) { in.chars.push_back(c); });
}
void HeadlessBackend::MoveMouse(int frame, float px, float py) {
  At(frame, [px, py](InputState& in) {
    in.mouseX = px;
    in.mouseY = py;
  });
}
void HeadlessBackend::PressMouse(int frame, PointerKind kind) {
  At(frame, [kind](InputState& in) {
    ++in.mouseHits;
    in.mouseDown = true;
    in.pressKind = kind;
  });
}
void HeadlessBackend::ReleaseMouse(int frame) {
  At(frame, [](InputState& in) { in.mouseDown = false; });
}
void HeadlessBackend::Click(int frame, float px, float py) {
  // The move is scripted before the press, so the press finds the pointer already in place.
  MoveMouse(frame, px, py);
  PressMouse(frame);
  ReleaseMouse(frame + 1);
}
void HeadlessBackend::Tap(int frame, float px, float py) {
  MoveMouse(frame, px, py);
  PressMouse(frame, PointerKind::kTouch);
  ReleaseMouse(frame + 1);
}
void HeadlessBackend::RequestQuit(int frame) {
  At(frame, [](InputState& in) { in.quitRequested = true; });
}

void HeadlessBackend::Resize(int frame, int drawableW, int drawableH, int windowW, int windowH) {
  At(frame, [this, drawableW, drawableH, windowW, windowH](InputState& in) {
    drawableW_ = drawableW;
    drawableH_ = drawableH;
    windowW_ = windowW;
    windowH_ = windowH;
    // This makes the next Flip present the whole screen instead of only the differences.
    in.exposed = true;
  });
}

bool HeadlessBackend::OpenDisplay(const DesktopMode& mode, std::string& /*error*/) {
  // A size of 0 or less keeps the current one.
  mode_.width = mode.width > 0 ? mode.width : mode_.width;
  mode_.height = mode.height > 0 ? mode.height : mode_.height;
  displayOpened = true;
  Layer().input.mouseX = static_cast<float>(mode_.width / 2);
  Layer().input.mouseY = static_cast<float>(mode_.height / 2);
  return true;
}

void HeadlessBackend::EndOfFrame() {
  // Raising the count is what makes the next frame's scripted actions due.
  ++presented_;
  // A synchronised present returns at the next refresh.
  const double hz = mode_.hertz > 0 ? mode_.hertz : 60;
  const double period = 1e9 / hz;
  const auto next =
      static_cast<int64_t>((std::floor(static_cast<double>(nowNs_) / period) + 1) * period);
  nowNs_ = std::max(nowNs_ + 1, next);
}

void HeadlessBackend::Present(const std::vector<DrawOp>& ops, const PixelRect& damage) {
  // A copy is needed, as Flip reuses its frame storage.
  lastFrame_ = ops;
  lastDamage_ = damage;
  if (raster_) {
    PixelRect clip = damage;
    // On the first painted frame, or after a change of mode size, the old picture is gone, so the
    // damage alone would leave gaps; everything is painted on black.
    if (screen_.width != mode_.width || screen_.height != mode_.height) {
      screen_.width = mode_.width;
      screen_.height = mode_.height;
      screen_.rgb.assign(static_cast<size_t>(mode_.width) * mode_.height, 0);
      clip = WholeScreen(mode_.width, mode_.height);
    }
    Paint(screen_, ops, clip);
  }
  EndOfFrame();
}

void HeadlessBackend::PresentUnchanged() {
  ++skipped_;
  lastDamage_ = {};
  EndOfFrame();
}

void HeadlessBackend::PumpEvents(InputState& input) {
  while (!script_.empty() && script_.begin()->first <= presented_) {
    // The action leaves the script before it runs, so it may add others; those already due run in
    // this same loop.
    auto node = script_.extract(script_.begin());
    node.mapped()(input);
  }
}

void HeadlessBackend::WaitUntil(int64_t deadlineNs, InputState& input) {
  // Events are pumped once, before time moves. A deadline already past leaves the clock alone, so
  // it never runs backwards.
  PumpEvents(input);
  if (deadlineNs > nowNs_) nowNs_ = deadlineNs;
}

}  // namespace platform
