#pragma once
// SDL2_mixer, opened at run time rather than at exec. The library brings some
// forty others with it (synthesisers, codecs the game never plays), and loading
// them all before the first frame would keep the window waiting; nothing plays
// before the intro is over, so they are loaded on a worker once the first frame
// is up, and the first use of the mixer waits for that if it must.
#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>

namespace platform::sdl {

// The parts of the mixer the game uses, with the library's own signatures.
struct MixerApi {
  int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
  void (*CloseAudio)();
  int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
  int (*AllocateChannels)(int channels);
  int (*ReserveChannels)(int channels);
  int (*HaltChannel)(int channel);
  int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
  int (*Playing)(int channel);
  int (*Volume)(int channel, int volume);
  Mix_Chunk* (*QuickLoadRaw)(Uint8* mem, Uint32 len);
  void (*FreeChunk)(Mix_Chunk* chunk);
  void (*SetPostMix)(void (*mix)(void* arg, Uint8* stream, int length), void* arg);
};

// Starts loading the library on a worker; later calls do nothing.
void StartLoadingMixer();
// The library's functions, loading it now if no worker has (or waiting for the
// worker). Null if it cannot be loaded; `error` then says why. The functions stay
// valid while the returned pointer (or a copy) is held, whatever ends first.
std::shared_ptr<const MixerApi> Mixer(std::string& error);

}  // namespace platform::sdl
