#pragma once
// A transport whose far end is the test: it plays the other copy by hand, packet
// by packet.
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "net/transport.h"

class HandTransport final : public platform::net::Transport {
 public:
  void Send(std::span<const uint8_t> packet) override {
    sent.emplace_back(packet.begin(), packet.end());
  }
  bool Receive(std::vector<uint8_t>& packet) override {
    if (inbox.empty()) return false;
    packet = std::move(inbox.front());
    inbox.pop_front();
    return true;
  }
  bool Closed() override { return closed; }
  void Service() override {}
  // As a host's listening socket does when `listens`: the partner let go, the
  // next copy to come is the new far end.
  bool TakeNext() override {
    if (!listens) return false;
    ++partnersLetGo;
    closed = false;
    inbox.clear();
    return true;
  }
  std::deque<std::vector<uint8_t>> inbox;
  std::vector<std::vector<uint8_t>> sent;
  bool closed = false;
  bool listens = false;
  int partnersLetGo = 0;
};
