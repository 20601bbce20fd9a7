// Game-facing audio calls; a null sound or channel is harmless everywhere.
#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {

ChannelPtr AllocChannel() {
  auto channel = std::make_shared<AudioChannel>();
  channel->id = CurrentBackend().Audio().ReserveChannel();
  return channel;
}

ChannelPtr PlaySound(const SoundPtr& sound) {
  auto channel = std::make_shared<AudioChannel>();
  // The handle is made before the sound is checked, so a null sound still gives the caller a
  // channel object rather than null.
  if (sound) channel->id = CurrentBackend().Audio().PlayOnFreeChannel(sound);
  return channel;
}

ChannelPtr PlaySound(const SoundPtr& sound, const ChannelPtr& channel) {
  // An id below zero counts as having no mixer channel, so the backend is not asked.
  if (sound && channel && channel->id >= 0)
    CurrentBackend().Audio().PlayOnChannel(channel->id, sound);
  // The same handle comes back whether or not anything was started, null included.
  return channel;
}

bool ChannelPlaying(const ChannelPtr& channel) {
  return channel && channel->id >= 0 && CurrentBackend().Audio().Playing(channel->id);
}

void SetChannelVolume(const ChannelPtr& channel, float volume) {
  if (channel && channel->id >= 0) CurrentBackend().Audio().SetVolume(channel->id, volume);
}

}  // namespace platform
