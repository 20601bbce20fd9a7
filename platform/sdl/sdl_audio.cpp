#include "platform/sdl/sdl_audio.h"

#include "platform/sdl/mixer_library.h"
#include "platform/sdl/quiet_alsa.h"
#include "platform/sdl/sdl_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::sdl {

// The device's view of a sound. When the sound is already in the device's format
// (the music is) the chunk points straight at the sound's own samples, which the
// device keeps alive while it may play them (see started_); otherwise at a
// converted copy held here.
struct SdlAudio::DeviceSound {
  std::vector<Uint8> converted;
  Mix_Chunk* chunk = nullptr;
  std::shared_ptr<MixerLife> life;
  std::shared_ptr<const MixerApi> mixer;

  DeviceSound() = default;
  DeviceSound(const DeviceSound&) = delete;
  DeviceSound& operator=(const DeviceSound&) = delete;
  ~DeviceSound() {
    if (chunk == nullptr) return;
    // Sounds are often released after the program has closed the mixer (globals go
    // last); the mixer plays nothing then, and only the chunk's memory is left.
    if (life && life->open)
      mixer->FreeChunk(chunk);
    else
      SDL_free(chunk);
  }
};

namespace {

// Interleaved 16-bit samples converted to the device's format, rate and channels.
std::vector<Uint8> ToDeviceFormat(const Pcm& pcm, Uint16 format, int channels, int rate) {
  std::vector<Uint8> out;
  const size_t inBytes = pcm.samples.size() * sizeof(int16_t);
  if (format == AUDIO_S16SYS && rate == pcm.rate) {
    if (pcm.channels == 1) {
      out.resize(inBytes * static_cast<size_t>(channels));
      auto* dst = reinterpret_cast<int16_t*>(out.data());
      for (const int16_t s : pcm.samples) dst = std::fill_n(dst, channels, s);
      return out;
    }
  }
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.rate, format,
                         static_cast<Uint8>(channels), rate);
  if (stream == nullptr) return out;
  if (SDL_AudioStreamPut(stream, pcm.samples.data(), static_cast<int>(inBytes)) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
    const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(std::max(got, 0)));
  }
  SDL_FreeAudioStream(stream);
  return out;
}

}  // namespace

bool SdlAudio::Ready() {
  if (tried_) return open_;
  tried_ = true;
  std::string reason;
  bool failed = true;
  {
    const QuietAlsa quiet;  // the game's own line below says whether there is sound
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      reason = SDL_GetError();
    } else if ((mix_ = Mixer(reason)) == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (mix_->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      reason = SDL_GetError();  // the mixer reports through SDL's error
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      failed = false;
    }
  }
  if (failed) {
    std::FILE* const report = host::NoSoundReport();
    std::fprintf(report, "antipodes: no audio device (%s); playing without sound\n",
                 !reason.empty() ? reason.c_str() : "unknown reason");
    std::fflush(report);
    return false;
  }
  mix_->QuerySpec(&rate_, &format_, &channels_);
  mix_->AllocateChannels(kChannels);
  if (format_ == AUDIO_S16SYS && channels_ > 0) {
    limiter_ = std::make_unique<MixLimiter>(rate_);
    mixLevel_ = MixLimiter::kMixLevel;
    mix_->SetPostMix(&SdlAudio::PostMix, this);
  }
  mix_->Volume(-1, MixerVolume(1.0f));  // channels start at full level, as before
  life_ = std::make_shared<MixerLife>();
  open_ = true;
  return true;
}

void SdlAudio::Close() {
  if (!open_) return;
  mix_->HaltChannel(-1);
  mix_->SetPostMix(nullptr, nullptr);
  mix_->CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  life_->open = false;
  open_ = false;
  pending_.DropAll();
  started_.fill(nullptr);  // nothing plays any more: the sounds may go
}

int SdlAudio::Start(int channel, const SoundPtr& sound, Mix_Chunk* chunk) {
  const int playing = mix_->PlayChannelTimed(channel, chunk, sound->Loops() ? -1 : 0, -1);
  if (ValidChannel(playing)) started_[playing] = sound;
  return playing;
}

Mix_Chunk* SdlAudio::ChunkFor(const SoundPtr& sound) {
  auto copy = std::static_pointer_cast<DeviceSound>(sound->deviceData);
  if (copy && copy->life == life_) return copy->chunk;
  copy = std::make_shared<DeviceSound>();
  copy->life = life_;
  copy->mixer = mix_;
  // Waits here if the sound is still being decoded in the background.
  const Pcm& pcm = sound->Samples();
  if (pcm.channels > 0 && pcm.rate > 0 && !pcm.samples.empty()) {
    if (format_ == AUDIO_S16SYS && rate_ == pcm.rate && channels_ == pcm.channels) {
      // No copy: 7.6 MB of music would otherwise be duplicated, and copying it
      // stalls the frame that first plays it. The mixer only reads the samples.
      auto* samples = reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm.samples.data()));
      copy->chunk =
          mix_->QuickLoadRaw(samples, static_cast<Uint32>(pcm.samples.size() * sizeof(int16_t)));
    } else {
      copy->converted = ToDeviceFormat(pcm, format_, channels_, rate_);
      if (!copy->converted.empty())
        copy->chunk =
            mix_->QuickLoadRaw(copy->converted.data(), static_cast<Uint32>(copy->converted.size()));
    }
  }
  sound->deviceData = copy;  // kept even when empty, so a bad sound is not retried
  return copy->chunk;
}

int SdlAudio::ReserveChannel() {
  if (!Ready() || reserved_ >= kChannels) return -1;
  // Reserved channels are the lowest ones; Mix_ReserveChannels keeps free-channel
  // plays off all of them.
  mix_->ReserveChannels(reserved_ + 1);
  return reserved_++;
}

int SdlAudio::PlayOnFreeChannel(const SoundPtr& sound) {
  // A sound whose bytes have not come has nothing to play yet; asked again later it may.
  if (!sound || sound->Arriving() || !Ready()) return -1;
  Mix_Chunk* chunk = ChunkFor(sound);
  if (chunk == nullptr) return -1;
  for (int channel = reserved_; channel < kChannels; ++channel) {
    if (mix_->Playing(channel) || pending_.Holds(channel)) continue;
    // A free channel starts at full volume whatever it was last set to, and is set
    // before the sound starts so that not one buffer plays at the old level.
    mix_->Volume(channel, MixerVolume(1.0f));
    return Start(channel, sound, chunk);
  }
  return -1;
}

void SdlAudio::PlayOnChannel(int channel, const SoundPtr& sound) {
  if (!sound || !ValidChannel(channel) || !Ready()) return;
  pending_.Drop(channel);
  if (!host::kWaitForSamples && !sound->Ready()) {
    mix_->HaltChannel(channel);  // as a start would replace what plays there
    pending_.Hold(channel, sound);
    return;
  }
  if (Mix_Chunk* chunk = ChunkFor(sound)) Start(channel, sound, chunk);
}

void SdlAudio::StartReadySounds() {
  if (!open_ || pending_.Empty()) return;
  pending_.StartReady([this](int channel, const SoundPtr& sound) {
    if (Mix_Chunk* chunk = ChunkFor(sound)) Start(channel, sound, chunk);
  });
}

bool SdlAudio::Playing(int channel) {
  return ValidChannel(channel) && Ready() &&
         (pending_.Holds(channel) || mix_->Playing(channel) != 0);
}

void SdlAudio::SetVolume(int channel, float volume) {
  if (!ValidChannel(channel) || !Ready()) return;
  const float v = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as silence
  mix_->Volume(channel, MixerVolume(v));
}

int SdlAudio::MixerVolume(float volume) const {
  return static_cast<int>(std::lround(volume * mixLevel_ * MIX_MAX_VOLUME));
}

void SdlAudio::PostMix(void* self, Uint8* stream, int length) {
  auto* audio = static_cast<SdlAudio*>(self);
  const size_t frames = static_cast<size_t>(std::max(length, 0)) /
                        (sizeof(int16_t) * static_cast<size_t>(audio->channels_));
  audio->limiter_->Process(reinterpret_cast<int16_t*>(stream), frames, audio->channels_);
}

}  // namespace platform::sdl
