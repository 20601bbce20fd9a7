#include "platform/sound.h"

#include <vorbis/vorbisfile.h>

#include <condition_variable>
#include <cstdio>

#include "platform/resources.h"

namespace platform {
namespace {

size_t VorbisRead(void* out, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  return static_cast<MemoryStream*>(source)->Read(out, size * count) / size;
}
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<MemoryStream*>(source)->Seek(offset, whence) ? 0 : -1;
}
long VorbisTell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->Tell()); }

// A page that is not cross-origin isolated has no threads: there the sound is
// decoded when it is first played instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kBackground = std::launch::deferred;
#else
constexpr std::launch kBackground = std::launch::async;
#endif

}  // namespace

// Background decodes wait here until the first frame is on the screen.
struct DecodeGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
};

namespace {

const std::shared_ptr<DecodeGate>& Gate() {
  static const std::shared_ptr<DecodeGate> gate = std::make_shared<DecodeGate>();
  return gate;
}
void NudgeGate(DecodeGate& gate) {
  // Taking the lock orders the flag a waiter has just checked before this wake-up.
  { std::lock_guard lock(gate.mutex); }
  gate.changed.notify_all();
}
void AwaitGate(const DecodeRequest& request) {
  DecodeGate& gate = *request.gate;
  std::unique_lock lock(gate.mutex);
  gate.changed.wait(lock, [&] { return gate.open || request.wanted || request.cancelled; });
}

}  // namespace

void StartBackgroundDecoding() {
  DecodeGate& gate = *Gate();
  {
    std::lock_guard lock(gate.mutex);
    if (gate.open) return;
    gate.open = true;
  }
  gate.changed.notify_all();
}

Pcm DecodeVorbis(const unsigned char* data, size_t size) {
  Pcm pcm;
  MemoryStream stream(data, size);
  OggVorbis_File file;
  const ov_callbacks callbacks{VorbisRead, VorbisSeek, nullptr, VorbisTell};
  if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) return pcm;
  const vorbis_info* info = ov_info(&file, -1);
  pcm.channels = info->channels;
  pcm.rate = static_cast<int>(info->rate);
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total > 0) pcm.samples.reserve(static_cast<size_t>(total) * pcm.channels);
  char buffer[16384];
  int section = 0;
  for (;;) {
    const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got <= 0) break;  // end of stream, or a hole we cannot recover from
    const auto* s = reinterpret_cast<const int16_t*>(buffer);
    pcm.samples.insert(pcm.samples.end(), s, s + got / 2);
  }
  ov_clear(&file);
  pcm.frames = pcm.channels > 0 ? static_cast<int64_t>(pcm.samples.size()) / pcm.channels : 0;
  return pcm;
}

Sound::Sound(std::string name, bool loop, Pcm pcm)
    : name_(std::move(name)), loop_(loop), pcm_(std::move(pcm)), decoded_(true) {}

Sound::Sound(std::string name, bool loop, std::future<Pcm> pending,
             std::shared_ptr<DecodeRequest> request)
    : name_(std::move(name)), loop_(loop), pending_(std::move(pending)), request_(std::move(request)) {}

Sound::~Sound() {
  // The pending future's destructor waits for the worker; a worker that has not
  // begun yet is told to give up instead of decoding for nobody.
  if (request_ && !decoded_) {
    request_->cancelled = true;
    NudgeGate(*request_->gate);
  }
}

bool Sound::Ready() const {
  std::lock_guard lock(mutex_);
  return decoded_ ||
         pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const Pcm& Sound::Samples() {
  std::lock_guard lock(mutex_);
  if (!decoded_) {
    if (request_) {
      request_->wanted = true;
      NudgeGate(*request_->gate);
    }
    pcm_ = pending_.get();
    pending_ = {};
    decoded_ = true;
  }
  return pcm_;
}

double Sound::Seconds() {
  const Pcm& p = Samples();
  return p.rate > 0 ? static_cast<double>(p.frames) / p.rate : 0.0;
}

SoundPtr LoadSound(std::string_view url, int flags) {
  auto stream = OpenStream(url);
  if (!stream) return nullptr;
  Pcm pcm = DecodeVorbis(stream->Data(), stream->Size());
  if (pcm.channels == 0) return nullptr;
  return std::make_shared<Sound>(std::string(url.substr(url.rfind(':') + 1)), (flags & 1) != 0,
                                 std::move(pcm));
}

SoundPtr LoadSoundInBackground(std::string_view url, int flags) {
  auto stream = OpenStream(url);
  if (!stream) return nullptr;
  const unsigned char* data = stream->Data();
  const size_t size = stream->Size();
  auto request = std::make_shared<DecodeRequest>();
  request->gate = Gate();
  auto pending = std::async(kBackground, [data, size, request] {
    AwaitGate(*request);
    return request->cancelled ? Pcm{} : DecodeVorbis(data, size);
  });
  return std::make_shared<Sound>(std::string(url.substr(url.rfind(':') + 1)), (flags & 1) != 0,
                                 std::move(pending), std::move(request));
}

}  // namespace platform
