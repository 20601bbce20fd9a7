#pragma once
// The mixer device. Opened on first use; if there is no device, or it will not
// open, the game says so once and plays on in silence, every call answering as a
// device with nothing playing would.
#include <SDL2/SDL_mixer.h>

#include <array>
#include <memory>

#include "platform/backend.h"
#include "platform/sound/mix_limiter.h"
#include "platform/sound/pending_starts.h"

namespace platform::sdl {

struct MixerApi;

class SdlAudio final : public AudioDevice {
 public:
  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio() override { Close(); }

  // Stops every sound and closes the device; sounds released later know not to
  // touch the mixer. Later calls are harmless.
  void Close();
  // Opens the device now if it is not open yet (otherwise its first use does).
  void Open() { Ready(); }
  // Starts the sounds channels were holding until their samples came (in the
  // browser only; see PendingStarts). The backend calls it every frame.
  void StartReadySounds();

  int ReserveChannel() override;
  int PlayOnFreeChannel(const SoundPtr& sound) override;
  void PlayOnChannel(int channel, const SoundPtr& sound) override;
  bool Playing(int channel) override;
  void SetVolume(int channel, float volume) override;

  static constexpr int kChannels = 32;

 private:
  struct MixerLife {
    bool open = true;
  };
  struct DeviceSound;

  bool Ready();
  bool ValidChannel(int channel) const { return channel >= 0 && channel < kChannels; }
  Mix_Chunk* ChunkFor(const SoundPtr& sound);
  int Start(int channel, const SoundPtr& sound, Mix_Chunk* chunk);
  // The mixer's volume for a channel at `volume` (0..1): the mix level included.
  int MixerVolume(float volume) const;
  // The mixer's last step, on its thread: the limiter over the whole mix.
  static void PostMix(void* self, Uint8* stream, int length);

  bool tried_ = false;
  bool open_ = false;
  int reserved_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  Uint16 format_ = 0;
  std::shared_ptr<MixerLife> life_;
  std::shared_ptr<const MixerApi> mix_;  // the mixer library, once the device is open
  // The sound each channel was last started with. Holding it keeps its samples
  // alive for as long as the mixer may read them, whoever else lets go of it.
  std::array<SoundPtr, kChannels> started_;
  PendingStarts pending_;
  // Where the device mixes 16-bit samples (it always has so far): every channel at
  // the limiter's mix level, and the limiter after them. Only the mixer's thread
  // touches it while the device is open.
  float mixLevel_ = 1.0f;
  std::unique_ptr<MixLimiter> limiter_;
};

}  // namespace platform::sdl
