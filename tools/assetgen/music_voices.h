// The instruments of the menu tune. Each renders one note into a loop bus, starting
// at a frame and sounding for a length in frames plus its own release.
#pragma once

#include <cstdint>

#include "loop_bus.h"
#include "music_score.h"

namespace assetgen {

void playLead(LoopBus& bus, long start, long length, int pitch, double level);
void playArp(LoopBus& bus, long start, long length, int pitch, double level, double pan);
void playPad(LoopBus& bus, long start, long length, int pitch, double level);
void playBass(LoopBus& bus, long start, long length, int pitch, double level);
// seed varies the noise of each hit, so repeated hits are not identical copies.
void playDrum(LoopBus& bus, long start, Drum drum, double level, std::uint64_t seed);

}  // namespace assetgen
