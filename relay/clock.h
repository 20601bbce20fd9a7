#pragma once
// The time the relay's rules see, in milliseconds of a steady clock; tests turn
// a fake one by hand.
#include <cstdint>

namespace relay {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMs() const = 0;
};

}  // namespace relay
