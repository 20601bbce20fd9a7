#pragma once
// Sounds are decoded completely into 16-bit PCM when loaded, so starting one costs
// the mixer nothing. A sound may be decoded on a worker thread (the long music is,
// while the intro plays); anything that needs its samples waits for them.
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Pcm {
  std::vector<int16_t> samples;  // interleaved when stereo
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;  // samples per channel
};

// Decodes a whole Ogg Vorbis stream held in memory. An empty Pcm on failure.
Pcm DecodeVorbis(const unsigned char* data, size_t size);

struct DecodeGate;

// Set when a background decode's result is wanted now, or not at all. It shares
// the gate its worker waits at, which must outlive every sound (sounds held by
// globals are released during the program's exit, after function statics).
struct DecodeRequest {
  std::shared_ptr<DecodeGate> gate;
  std::atomic<bool> wanted{false};     // someone waits for the samples
  std::atomic<bool> cancelled{false};  // the sound is gone: skip the work
  // The sound's file is still arriving: nothing decodes, and nobody waits for
  // the samples, until its bytes are there (or will not come).
  std::atomic<bool> arriving{false};
  std::atomic<bool> done{false};  // decoded in idle time to the end: the samples cost nothing now
  // What to decode, set before the worker may begin (under the gate's mutex).
  const unsigned char* data = nullptr;
  size_t size = 0;
  std::shared_ptr<const void> owner;  // keeps bytes that came late alive while they decode
};

class Sound {
 public:
  Sound(std::string name, bool loop, Pcm pcm);
  Sound(std::string name, bool loop, std::future<Pcm> pending,
        std::shared_ptr<DecodeRequest> request = nullptr);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  const std::string& Name() const { return name_; }
  bool Loops() const { return loop_; }
  bool Ready() const;     // decoded (never blocks)
  bool Arriving() const;  // its file's bytes have not come yet
  // Blocks until decoded. A sound still arriving has no samples yet: an empty
  // Pcm at once, and a later call decodes once the bytes are there.
  const Pcm& Samples();
  double Seconds();

  std::shared_ptr<void> deviceData;  // the audio device's copy, made at first play

 private:
  std::string name_;
  bool loop_;
  mutable std::mutex mutex_;
  std::future<Pcm> pending_;
  std::shared_ptr<DecodeRequest> request_;
  Pcm pcm_;
  bool decoded_ = false;
};

using SoundPtr = std::shared_ptr<Sound>;

// Loads "embed::NAME"; flags bit 0 set makes it loop. Null when the name is
// unknown or its file is still arriving.
SoundPtr LoadSound(std::string_view url, int flags = 0);
// Same, but decodes on a worker thread; the first use waits if it is not done.
// The worker holds off until the display has shown its first frame (or the
// samples are wanted sooner): decoding beside the driver's start-up slows the
// start-up down, and nothing needs a sound before the intro is on the screen.
// A file still arriving gives a sound that begins decoding once its bytes have
// come (one that never comes gives a sound with no samples).
SoundPtr LoadSoundInBackground(std::string_view url, int flags = 0);
// Lets background decodes begin; the layer calls it once the first frame is shown.
void StartBackgroundDecoding();
// Where there are no threads to decode on (a browser page), background decodes run in the game's
// idle time: a backend about to wait until deadlineNs calls this first. Elsewhere it does nothing.
// True while background decodes are left for later idle time.
bool DecodeWhileIdle(int64_t deadlineNs);

}  // namespace platform
