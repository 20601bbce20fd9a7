#pragma once
// While SDL's audio starts and its device is opened, the sound library underneath
// SDL on Linux (libasound) prints its own error lines straight to stderr: eight of
// them when there is no sound card, one for every look at the devices when its
// configuration is missing. The game says once in its own words that it plays
// without sound; the library's lines would only bury that. This silences the
// library for as long as it lives, and gives it its own reporting back after.
#include <memory>

namespace platform::sdl {

class QuietAlsa {
 public:
  // Silences libasound if SDL may use it (no audio driver is named, or ALSA is);
  // the library is loaded here then, before SDL would load it itself.
  QuietAlsa();
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;
  ~QuietAlsa();

 private:
  // The library's handle; closing it gives back the reference taken here.
  std::unique_ptr<void, int (*)(void*)> library_;
};

}  // namespace platform::sdl
