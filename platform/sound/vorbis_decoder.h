#pragma once
// An Ogg Vorbis stream held in memory, decoded to 16-bit PCM a block at a time,
// so a caller without threads can spread the work over idle moments.
#include <vorbis/vorbisfile.h>

#include <cstddef>

#include "platform/files/resources.h"
#include "platform/sound/sound.h"

namespace platform {

class VorbisDecoder {
 public:
  VorbisDecoder(const unsigned char* data, size_t size);
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // Decodes the next block (a few thousand samples); false once the stream is
  // over, or was never a stream.
  bool Step();
  // Decodes what is left and hands over the samples: empty if the stream did
  // not open.
  Pcm Take();

 private:
  MemoryStream stream_;
  OggVorbis_File file_{};
  bool open_ = false;
  bool done_ = false;
  Pcm pcm_;
};

}  // namespace platform
