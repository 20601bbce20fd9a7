#pragma once
// Channels told to play a sound whose samples are not there yet: its file is
// still arriving, or it is still decoding in idle time. Where nothing may wait
// for them (a page has one thread, and the bytes come to that thread), the
// channel holds the sound instead and counts as playing, so whatever raises its
// volume meanwhile goes on; the sound starts from its beginning once ready, at
// the volume the channel has reached by then. A later play or a halt on the
// channel drops the wait.
#include <functional>
#include <vector>

#include "platform/sound/sound.h"

namespace platform {

class PendingStarts {
 public:
  // The channel's next sound, in place of any it held.
  void Hold(int channel, SoundPtr sound);
  // The channel was given another sound, or halted.
  void Drop(int channel);
  void DropAll();
  bool Holds(int channel) const;
  bool Empty() const { return held_.empty(); }
  // Hands each held sound that is ready now to start(channel, sound), in the
  // order they were held, and forgets it. Never waits.
  void StartReady(const std::function<void(int, const SoundPtr&)>& start);

 private:
  struct Held {
    int channel;
    SoundPtr sound;
  };
  std::vector<Held> held_;
};

}  // namespace platform
