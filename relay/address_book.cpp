/*
 * Keeps one entry per client address, made on first lookup and erased once nothing counts against
 * it, so the map never outgrows maxAddresses.
 */
#include "relay/address_book.h"

namespace relay {

// The pointer survives later inserts, as unordered_map never moves its elements, but not the
// entry's erasure by Release or Tick.
AddressBook::Entry* AddressBook::Find(const std::string& address, int64_t nowMs) {
  auto it = entries_.find(address);
  if (it != entries_.end()) return &it->second;
  if (entries_.size() >= limits_.maxAddresses) return nullptr;
  const double perMs = limits_.wrongCodesPerMinute / 60000.0;
  return &entries_
              .emplace(address,
                       Entry{0, 0, 0, TokenBucket(limits_.wrongCodesPerMinute, perMs, nowMs)})
              .first->second;
}

void AddressBook::Release(const std::string& address, int64_t nowMs) {
  auto it = entries_.find(address);
  if (it != entries_.end() && Empty(it->second, nowMs)) entries_.erase(it);
}

void AddressBook::Tick(int64_t nowMs) {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = Empty(it->second, nowMs) ? entries_.erase(it) : std::next(it);
}

}  // namespace relay
