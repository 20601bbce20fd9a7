#pragma once
// One frame of a networked match's input: what the player on turn did, as the
// match reads it. Both copies of the game run the frame on this record alone.
#include <array>
#include <cstdint>

#include "platform/input/keys.h"

namespace platform::net {

// The keys a match reads while a person is on turn, one bit each in keysDown.
inline constexpr std::array<int, 9> kMatchKeys = {kKeyLeftShift, kKeyT, kKeyG,    kKeyV,    kKeyB,
                                                  kKeyC,         kKeyN, kKeyLeft, kKeyRight};

// The bounds of a record: a copy refuses one beyond them, and sends none. A sane
// pointer never leaves the first: the canvas is 400 units across, and a pointer
// far outside a huge window is still within a few thousand.
inline constexpr float kMaxCoordinate = 100000.0f;
inline constexpr uint8_t kMaxHits = 15;  // presses within one frame; more is not a person

struct InputRecord {
  float x = 0.0f, y = 0.0f;  // pointer in canvas units, the sender's view undone
  uint8_t mouseHits = 0;     // left-button presses since the frame before
  uint8_t spaceHits = 0;     // Space presses pending
  bool mouseDown = false;
  bool viewAtRest = true;  // the sender's own view was not turning
  uint16_t keysDown = 0;   // bit i: kMatchKeys[i] held

  bool operator==(const InputRecord&) const = default;
};

// Bit of a match key in keysDown, or -1 for a key the match does not read.
inline int MatchKeyBit(int key) {
  for (size_t i = 0; i < kMatchKeys.size(); ++i)
    if (kMatchKeys[i] == key) return static_cast<int>(i);
  return -1;
}

}  // namespace platform::net
