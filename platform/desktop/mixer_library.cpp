#include "platform/sdl/mixer_library.h"

#include <dlfcn.h>

#include <future>
#include <memory>
#include <mutex>
#include <system_error>

namespace platform::sdl {
namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

// The functions are shared by whoever uses the mixer (the audio device, each
// sound's chunk), not only by the load below: at exit the static future may be
// destroyed before the device is closed, and the device still calls through them.
struct Loaded {
  std::shared_ptr<const MixerApi> api;
  std::string error;
};

template <typename F>
bool Bind(void* library, const char* name, F& slot, std::string& error) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    error = std::string(kLibrary) + " has no " + name;
    return false;
  }
  slot = reinterpret_cast<F>(symbol);
  return true;
}

Loaded Load() {
  Loaded out;
  // Never closed: the mixer's thread and its sounds live until the program ends.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    out.error = why != nullptr ? why : kLibrary;
    return out;
  }
  MixerApi m{};
  const bool ok = Bind(library, "Mix_OpenAudio", m.OpenAudio, out.error) &&
                  Bind(library, "Mix_CloseAudio", m.CloseAudio, out.error) &&
                  Bind(library, "Mix_QuerySpec", m.QuerySpec, out.error) &&
                  Bind(library, "Mix_AllocateChannels", m.AllocateChannels, out.error) &&
                  Bind(library, "Mix_ReserveChannels", m.ReserveChannels, out.error) &&
                  Bind(library, "Mix_HaltChannel", m.HaltChannel, out.error) &&
                  Bind(library, "Mix_PlayChannelTimed", m.PlayChannelTimed, out.error) &&
                  Bind(library, "Mix_Playing", m.Playing, out.error) &&
                  Bind(library, "Mix_Volume", m.Volume, out.error) &&
                  Bind(library, "Mix_QuickLoad_RAW", m.QuickLoadRaw, out.error) &&
                  Bind(library, "Mix_FreeChunk", m.FreeChunk, out.error) &&
                  Bind(library, "Mix_SetPostMix", m.SetPostMix, out.error);
  if (ok) out.api = std::make_shared<const MixerApi>(m);
  return out;
}

std::mutex& Guard() {
  static std::mutex guard;
  return guard;
}
// The load, once started; a static future waits for its worker at exit.
std::shared_future<Loaded>& Loading() {
  static std::shared_future<Loaded> loading;
  return loading;
}

}  // namespace

void StartLoadingMixer() {
  std::lock_guard<std::mutex> lock(Guard());
  if (Loading().valid()) return;
  try {
    Loading() = std::async(std::launch::async, Load).share();
  } catch (const std::system_error&) {
    // No worker can start: the first use of the mixer loads it itself.
  }
}

std::shared_ptr<const MixerApi> Mixer(std::string& error) {
  std::shared_future<Loaded> loading;
  {
    std::lock_guard<std::mutex> lock(Guard());
    if (!Loading().valid()) Loading() = std::async(std::launch::deferred, Load).share();
    loading = Loading();
  }
  const Loaded& loaded = loading.get();
  if (!loaded.api) error = loaded.error;
  return loaded.api;
}

}  // namespace platform::sdl
