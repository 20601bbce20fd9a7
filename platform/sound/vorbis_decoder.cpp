/*
 * Feeds vorbisfile from memory through C callbacks and gathers its 16-bit output in one Pcm. The
 * constructor reads the format, Step appends a block, and Take steps through whatever remains
 * before moving the result out. A stream that fails to open starts out done, so Take then yields
 * an empty Pcm.
 */
#include "platform/sound/vorbis_decoder.h"

#include <cstdint>

namespace platform {
namespace {

size_t VorbisRead(void* out, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  return static_cast<MemoryStream*>(source)->Read(out, size * count) / size;
}
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<MemoryStream*>(source)->Seek(offset, whence) ? 0 : -1;
}
long VorbisTell(void* source) {
  return static_cast<long>(static_cast<MemoryStream*>(source)->Tell());
}

}  // namespace

VorbisDecoder::VorbisDecoder(const unsigned char* data, size_t size) : stream_(data, size) {
  const ov_callbacks callbacks{VorbisRead, VorbisSeek, nullptr, VorbisTell};
  if (ov_open_callbacks(&stream_, &file_, nullptr, 0, callbacks) != 0) {
    done_ = true;
    return;
  }
  open_ = true;
  const vorbis_info* info = ov_info(&file_, -1);
  pcm_.channels = info->channels;
  pcm_.rate = static_cast<int>(info->rate);
  const ogg_int64_t total = ov_pcm_total(&file_, -1);
  if (total > 0) pcm_.samples.reserve(static_cast<size_t>(total) * pcm_.channels);
}

VorbisDecoder::~VorbisDecoder() {
  if (open_) ov_clear(&file_);
}

bool VorbisDecoder::Step() {
  if (done_) return false;
  char buffer[16384];
  int section = 0;
  const long got = ov_read(&file_, buffer, sizeof buffer, 0, 2, 1, &section);
  if (got <= 0) {  // end of stream, or a hole we cannot recover from
    done_ = true;
    return false;
  }
  const auto* s = reinterpret_cast<const int16_t*>(buffer);
  // The count is in bytes: 4096 of them append 2048 values, or 1024 stereo frames.
  pcm_.samples.insert(pcm_.samples.end(), s, s + got / 2);
  return true;
}

Pcm VorbisDecoder::Take() {
  while (Step()) {
  }
  // Interleaved values become frames here: 88200 in stereo make 44100. Zero channels, from a
  // failed open, must not divide.
  pcm_.frames = pcm_.channels > 0 ? static_cast<int64_t>(pcm_.samples.size()) / pcm_.channels : 0;
  return std::move(pcm_);
}

}  // namespace platform
