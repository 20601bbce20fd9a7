// The mixer in the browser: linked into the page, so there is nothing to load
// and no worker to wait for (platform/sdl/mixer_library.h is the contract).
#include "platform/sdl/mixer_library.h"

#include <memory>

namespace platform::sdl {
namespace {

// The page's audio runs at the machine's rate (often 48 kHz). Opened at
// exactly the rate asked for, the mixer hands SDL its 44.1 kHz mix and SDL
// resamples it a buffer at a time; at the machine's rate every sound would be
// resampled whole when first played, the long music in one go, stalling frames.
int OpenAtExactRate(int frequency, Uint16 format, int channels, int chunksize) {
  return Mix_OpenAudioDevice(frequency, format, channels, chunksize, nullptr, 0);
}

}  // namespace

void StartLoadingMixer() {}

std::shared_ptr<const MixerApi> Mixer(std::string& /*error*/) {
  return std::make_shared<const MixerApi>(
      MixerApi{OpenAtExactRate, Mix_CloseAudio, Mix_QuerySpec, Mix_AllocateChannels,
               Mix_ReserveChannels, Mix_HaltChannel, Mix_PlayChannelTimed, Mix_Playing, Mix_Volume,
               Mix_QuickLoad_RAW, Mix_FreeChunk, Mix_SetPostMix});
}

}  // namespace platform::sdl
