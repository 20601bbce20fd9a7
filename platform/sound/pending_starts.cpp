/*
 * Keeps at most one waiting sound per channel, in the order held, until StartReady finds it
 * decoded and passes it on.
 */
#include "platform/sound/pending_starts.h"

#include <algorithm>

namespace platform {

void PendingStarts::Hold(int channel, SoundPtr sound) {
  // This runs for a null sound too, which therefore just ends the channel's wait.
  Drop(channel);
  if (sound) held_.push_back({channel, std::move(sound)});
}

void PendingStarts::Drop(int channel) {
  std::erase_if(held_, [channel](const Held& h) { return h.channel == channel; });
}

void PendingStarts::DropAll() { held_.clear(); }

bool PendingStarts::Holds(int channel) const {
  return std::any_of(held_.begin(), held_.end(),
                     [channel](const Held& h) { return h.channel == channel; });
}

void PendingStarts::StartReady(const std::function<void(int, const SoundPtr&)>& start) {
  // Taken out before they start: starting one may hold or drop others.
  std::vector<Held> ready;
  std::erase_if(held_, [&ready](Held& h) {
    // The pointer needs no check: Hold stores no null sound.
    if (!h.sound->Ready()) return false;
    ready.push_back(std::move(h));
    return true;
  });
  for (const Held& h : ready) start(h.channel, h.sound);
}

}  // namespace platform
