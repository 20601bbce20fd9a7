#pragma once
// What each client address holds at the relay: its connections, the rooms it
// made that are still open, and its allowance of wrong room codes. An address is
// forgotten once it holds nothing and its allowance is whole again.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "relay/limits.h"
#include "relay/token_bucket.h"

namespace relay {

class AddressBook {
 public:
  struct Entry {
    int handshakes = 0;  // connections not upgraded yet, when the address is known then
    int connections = 0;
    int rooms = 0;
    TokenBucket wrongCodes;
  };
  explicit AddressBook(const Limits& limits) : limits_(limits) {}

  // The entry of `address`, made if there is room for one more; nullptr if not.
  Entry* Find(const std::string& address, int64_t nowMs);
  // Forgets the addresses that hold nothing (now or at Tick).
  void Release(const std::string& address, int64_t nowMs);
  void Tick(int64_t nowMs);
  size_t size() const { return entries_.size(); }

 private:
  bool Empty(Entry& e, int64_t nowMs) {
    return e.handshakes == 0 && e.connections == 0 && e.rooms == 0 && e.wrongCodes.Full(nowMs);
  }
  const Limits& limits_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace relay
