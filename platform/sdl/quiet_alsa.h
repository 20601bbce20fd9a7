#pragma once
// While the audio device is being opened, the sound library underneath SDL on
// Linux (libasound) prints its own error lines straight to stderr, eight of them
// when there is no sound card. The game says once in its own words that it plays
// without sound; the library's lines would only bury that. This silences the
// library for as long as it lives, and gives it its own reporting back after.
namespace platform::sdl {

class QuietAlsa {
 public:
  // Silences libasound if SDL has loaded it (its audio subsystem started on the
  // ALSA driver); otherwise does nothing.
  QuietAlsa();
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;
  ~QuietAlsa();

 private:
  void* library_ = nullptr;
};

}  // namespace platform::sdl
