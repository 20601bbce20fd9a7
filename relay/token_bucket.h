#pragma once
// A rate with a burst: `capacity` tokens, refilled at `perMs` a millisecond.
#include <algorithm>
#include <cstdint>

namespace relay {

class TokenBucket {
 public:
  TokenBucket(double capacity, double perMs, int64_t nowMs)
      : capacity_(capacity), perMs_(perMs), tokens_(capacity), lastMs_(nowMs) {}
  // Takes `n` tokens if there are that many.
  bool Take(double n, int64_t nowMs) {
    Refill(nowMs);
    if (tokens_ < n) return false;
    tokens_ -= n;
    return true;
  }
  bool Has(double n, int64_t nowMs) {
    Refill(nowMs);
    return tokens_ >= n;
  }
  bool Full(int64_t nowMs) {
    Refill(nowMs);
    return tokens_ >= capacity_;
  }

 private:
  void Refill(int64_t nowMs) {
    if (nowMs > lastMs_)
      tokens_ = std::min(capacity_, tokens_ + perMs_ * static_cast<double>(nowMs - lastMs_));
    lastMs_ = std::max(lastMs_, nowMs);
  }
  double capacity_, perMs_, tokens_;
  int64_t lastMs_;
};

}  // namespace relay
