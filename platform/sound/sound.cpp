#include "platform/sound/sound.h"

#include <condition_variable>
#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/backend.h"
#include "platform/files/resources.h"
#include "platform/sound/vorbis_decoder.h"

// A build with no threads (the page that is not cross-origin isolated) decodes
// in the frame loop's idle moments; its CMake says so (web/page.cmake).
#if !defined(ANTIPODES_IDLE_DECODING)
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
  gate.changed.wait(lock, [&] {
    return request.cancelled || (!request.arriving && (gate.open || request.wanted));
  });
}
#endif

// The file's bytes are there, or will not come (an empty or no entry): what the
// decode reads from now on.
void TakeBytes(DecodeRequest& request, const Resource* file) {
  {
    std::lock_guard lock(request.gate->mutex);
    if (file != nullptr && !file->arriving && file->length > 0) {
      request.data = file->data;
      request.size = static_cast<size_t>(file->length);
      request.owner = file->owner;
    }
    request.arriving = false;
  }
  request.gate->changed.notify_all();
}

}  // namespace

#if ANTIPODES_IDLE_DECODING
// Without threads (a browser page) the background is
// the game's idle time: each wait for the next frame decodes a block or more
// first. A sound wanted before it is done finishes decoding there and then.
namespace {

struct IdleDecode {
  explicit IdleDecode(std::shared_ptr<DecodeRequest> r) : request(std::move(r)) {}
  std::shared_ptr<DecodeRequest> request;
  std::optional<VorbisDecoder> decoder;  // made once the file's bytes are there
  bool taken = false;
};

std::vector<std::weak_ptr<IdleDecode>>& IdleDecodes() {
  static std::vector<std::weak_ptr<IdleDecode>> decodes;
  return decodes;
}

// Whoever wants the samples first takes them: finishing the decode there and then
// if the idle moments have not. The bytes must be there by then (Sound::Samples
// does not ask while they are arriving).
std::future<Pcm> DecodeInIdleTime(const std::shared_ptr<IdleDecode>& decode) {
  IdleDecodes().push_back(decode);
  return std::async(std::launch::deferred, [decode] {
    decode->taken = true;
    if (decode->request->cancelled || !decode->decoder) return Pcm{};
    return decode->decoder->Take();
  });
}

void BeginIdleDecode(IdleDecode& decode) {
  const DecodeRequest& r = *decode.request;
  decode.decoder.emplace(r.data, r.size);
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
    if (!decode || decode->taken || decode->request->cancelled) {
      it = decodes.erase(it);
      continue;
    }
    if (!decode->decoder) {  // its bytes are still arriving: nothing to do yet
      ++it;
      continue;
    }
    bool more = true;
    while (backend.NowNs() < deadlineNs - kMarginNs && (more = decode->decoder->Step())) {
    }
    if (more) return true;  // out of time; this one goes on at the next idle moment
    decode->request->done = true;
    it = decodes.erase(it);
  }
  // What waits for its bytes asks for no idle time until they are there.
  return false;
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

Pcm DecodeVorbis(const unsigned char* data, size_t size) {
  return VorbisDecoder(data, size).Take();
}

Sound::Sound(std::string name, bool loop, Pcm pcm)
    : name_(std::move(name)), loop_(loop), pcm_(std::move(pcm)), decoded_(true) {}

Sound::Sound(std::string name, bool loop, std::future<Pcm> pending,
             std::shared_ptr<DecodeRequest> request)
    : name_(std::move(name)),
      loop_(loop),
      pending_(std::move(pending)),
      request_(std::move(request)) {}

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
  if (decoded_) return true;
  if (request_ && request_->arriving) return false;
  if (request_ && request_->done) return true;
  return pending_.valid() &&
         pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool Sound::Arriving() const { return request_ && request_->arriving; }

const Pcm& Sound::Samples() {
  static const Pcm kNoSamples;
  std::lock_guard lock(mutex_);
  if (!decoded_) {
    // The bytes come from the page, on this thread: waiting for them would
    // wait for ever.
    if (request_ && request_->arriving) return kNoSamples;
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
  const Resource* file = FindUrl(url);
  if (file == nullptr) return nullptr;
  const std::string name = file->name;
  auto request = std::make_shared<DecodeRequest>();
  request->gate = Gate();
  request->arriving = file->arriving;
  if (!file->arriving) TakeBytes(*request, file);
#if ANTIPODES_IDLE_DECODING
  auto decode = std::make_shared<IdleDecode>(request);
  if (!request->arriving) BeginIdleDecode(*decode);
  auto pending = DecodeInIdleTime(decode);
  if (request->arriving) {
    WhenResourceSettles(name,
                        [request, weak = std::weak_ptr<IdleDecode>(decode)](const Resource* came) {
                          TakeBytes(*request, came);
                          if (const auto d = weak.lock()) BeginIdleDecode(*d);
                        });
  }
#else
  const auto decode = [request] {
    AwaitGate(*request);
    return request->cancelled ? Pcm{} : DecodeVorbis(request->data, request->size);
  };
  std::future<Pcm> pending;
#if defined(__cpp_exceptions)
  try {
    pending = std::async(std::launch::async, decode);
  } catch (const std::system_error&) {
    // No worker can start (the limit on threads or on memory is reached): the
    // sound is decoded where it is first played instead.
    pending = std::async(std::launch::deferred, decode);
  }
#else
  pending = std::async(std::launch::async, decode);  // built without exceptions: nothing to catch
#endif
  if (request->arriving)
    WhenResourceSettles(name, [request](const Resource* came) { TakeBytes(*request, came); });
#endif
  return std::make_shared<Sound>(std::string(url.substr(url.rfind(':') + 1)), (flags & 1) != 0,
                                 std::move(pending), std::move(request));
}

}  // namespace platform
