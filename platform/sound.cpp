#include "platform/sound.h"

#include <condition_variable>
#include <cstdio>

#include "platform/backend.h"
#include "platform/resources.h"
#include "platform/vorbis_decoder.h"

// A page that is not cross-origin isolated has no threads.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ANTIPODES_IDLE_DECODING 1
#else
#define ANTIPODES_IDLE_DECODING 0
#endif

namespace platform {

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
#if !ANTIPODES_IDLE_DECODING
void AwaitGate(const DecodeRequest& request) {
  DecodeGate& gate = *request.gate;
  std::unique_lock lock(gate.mutex);
  gate.changed.wait(lock, [&] { return gate.open || request.wanted || request.cancelled; });
}
#endif

}  // namespace

#if ANTIPODES_IDLE_DECODING
// Without threads (a page that is not cross-origin isolated) the background is
// the game's idle time: each wait for the next frame decodes a block or more
// first. A sound wanted before it is done finishes decoding there and then.
namespace {

struct IdleDecode {
  IdleDecode(const unsigned char* data, size_t size, std::shared_ptr<DecodeRequest> r)
      : decoder(data, size), request(std::move(r)) {}
  VorbisDecoder decoder;
  std::shared_ptr<DecodeRequest> request;
  bool decoded = false;   // every block is decoded; the samples wait to be taken
  bool finished = false;  // taken
};

std::vector<std::weak_ptr<IdleDecode>>& IdleDecodes() {
  static std::vector<std::weak_ptr<IdleDecode>> decodes;
  return decodes;
}

std::future<Pcm> DecodeInIdleTime(const unsigned char* data, size_t size,
                                  const std::shared_ptr<DecodeRequest>& request) {
  auto decode = std::make_shared<IdleDecode>(data, size, request);
  IdleDecodes().push_back(decode);
  return std::async(std::launch::deferred, [decode] {
    decode->finished = true;
    return decode->request->cancelled ? Pcm{} : decode->decoder.Take();
  });
}

}  // namespace

bool DecodeWhileIdle(int64_t deadlineNs) {
  auto& decodes = IdleDecodes();
  if (!Gate()->open) return !decodes.empty();
  // A block takes about a millisecond: stop early enough not to make the frame late.
  constexpr int64_t kMarginNs = 3'000'000;
  Backend& backend = CurrentBackend();
  for (auto it = decodes.begin(); it != decodes.end();) {
    const std::shared_ptr<IdleDecode> decode = it->lock();
    if (!decode || decode->decoded || decode->finished || decode->request->cancelled) {
      it = decodes.erase(it);
      continue;
    }
    while (backend.NowNs() < deadlineNs - kMarginNs) {
      if (!decode->decoder.Step()) {
        decode->decoded = true;
        break;
      }
    }
    if (backend.NowNs() >= deadlineNs - kMarginNs) return !decode->decoded || std::next(it) != decodes.end();
    ++it;
  }
  return !decodes.empty();
}
#else
bool DecodeWhileIdle(int64_t /*deadlineNs*/) { return false; }  // workers decode in the background
#endif

void StartBackgroundDecoding() {
  DecodeGate& gate = *Gate();
  {
    std::lock_guard lock(gate.mutex);
    if (gate.open) return;
    gate.open = true;
  }
  gate.changed.notify_all();
}

Pcm DecodeVorbis(const unsigned char* data, size_t size) { return VorbisDecoder(data, size).Take(); }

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
#if ANTIPODES_IDLE_DECODING
  auto pending = DecodeInIdleTime(data, size, request);
#else
  auto pending = std::async(std::launch::async, [data, size, request] {
    AwaitGate(*request);
    return request->cancelled ? Pcm{} : DecodeVorbis(data, size);
  });
#endif
  return std::make_shared<Sound>(std::string(url.substr(url.rfind(':') + 1)), (flags & 1) != 0,
                                 std::move(pending), std::move(request));
}

}  // namespace platform
