#pragma once
// The codes of rooms whose wait for a second seat ran out, kept a while so that
// a friend who opens the link late is told "room expired" rather than "no such
// room", and so that no new room is given such a code while a stale link to it
// may still be opened. Bounded in count and in time (relay/limits.h); the
// oldest go first.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <utility>

#include "relay/limits.h"

namespace relay {

class ExpiredCodes {
 public:
  explicit ExpiredCodes(const Limits& limits) : limits_(limits) {}

  void Add(const std::string& code, int64_t nowMs);
  bool Has(const std::string& code) const { return codes_.count(code) != 0; }
  // Forgets the codes kept longer than the limit.
  void Tick(int64_t nowMs);
  size_t size() const { return codes_.size(); }

 private:
  void ForgetOldest();
  const Limits& limits_;
  std::deque<std::pair<std::string, int64_t>> order_;  // oldest first
  std::unordered_set<std::string> codes_;
};

}  // namespace relay
