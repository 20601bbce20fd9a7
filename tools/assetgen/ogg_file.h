// Ogg Vorbis encoding through libvorbisenc, and the sample count a file declares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth.h"

namespace assetgen {

// samples are interleaved for stereo. One logical stream; its last page's granule
// position is the exact number of frames given. The serial number is fixed by the
// caller, so the same samples always give the same file.
std::vector<std::uint8_t> encodeVorbis(const Samples& samples, int channels, long bitrate,
                                       int serial);

struct OggFacts {
  int channels = 0;
  long rate = 0;
  long long frames = 0;         // as the last page's granule position declares
  long long decodedFrames = 0;  // as many as actually decode
  double peak = 0.0;            // of the decoded samples, 1.0 = full scale
  double rms = 0.0;
};

bool readOggFacts(const std::string& path, OggFacts& facts, std::string& error);

}  // namespace assetgen
