/*
 * A set answers lookups while a queue in order of arrival tells which code to forget next; both
 * hold the same codes.
 */
#include "relay/expired_codes.h"

namespace relay {

void ExpiredCodes::Add(const std::string& code, int64_t nowMs) {
  // A code added again keeps its first time.
  if (limits_.maxExpiredCodes == 0 || !codes_.insert(code).second) return;
  order_.emplace_back(code, nowMs);
  while (codes_.size() > limits_.maxExpiredCodes) ForgetOldest();
}

void ExpiredCodes::Tick(int64_t nowMs) {
  while (!order_.empty() && nowMs - order_.front().second >= limits_.keepExpiredCodesMs)
    ForgetOldest();
}

void ExpiredCodes::ForgetOldest() {
  codes_.erase(order_.front().first);
  order_.pop_front();
}

}  // namespace relay
