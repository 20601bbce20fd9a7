// The mixer in the browser: linked into the page, so there is nothing to load
// and no worker to wait for (platform/sdl/mixer_library.h is the contract).
#include "platform/sdl/mixer_library.h"

namespace platform::sdl {

void StartLoadingMixer() {}

const MixerApi* Mixer(std::string& /*error*/) {
  static const MixerApi api{Mix_OpenAudio,      Mix_CloseAudio,  Mix_QuerySpec,
                            Mix_AllocateChannels, Mix_ReserveChannels, Mix_HaltChannel,
                            Mix_PlayChannelTimed, Mix_Playing,   Mix_Volume,
                            Mix_QuickLoad_RAW,  Mix_FreeChunk};
  return &api;
}

}  // namespace platform::sdl
