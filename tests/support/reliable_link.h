#pragma once
// Two ends of an in-memory reliable, ordered link, as a TCP connection through
// the relay is: nothing lost, doubled or overtaken, each datagram `delay` steps
// on the way. A stall holds everything on the way for a while and then lets it
// all through at once, as a lost TCP segment holds back those behind it until
// its retransmission comes. Every datagram sent is kept for the test to read.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "net/transport.h"

class ReliableLink {
 public:
  explicit ReliableLink(int delay) : state_(std::make_shared<State>()) { state_->delay = delay; }
  std::shared_ptr<platform::net::Transport> End(int side) {
    return std::make_shared<EndPoint>(state_, side);
  }
  void Step() { ++state_->now; }
  // Nothing arrives at either end for `steps` steps from now; then all of it.
  void Stall(int steps) { state_->stalledUntil = state_->now + steps; }
  // Everything that went towards `side`, in order.
  const std::vector<std::vector<uint8_t>>& SentTowards(int side) const {
    return state_->sent[side];
  }

 private:
  struct Datagram {
    int64_t due;
    std::vector<uint8_t> bytes;
  };
  struct State {
    int delay = 0;
    int64_t now = 0, stalledUntil = 0;
    std::array<std::deque<Datagram>, 2> towards;
    std::array<std::vector<std::vector<uint8_t>>, 2> sent;
  };
  class EndPoint final : public platform::net::Transport {
   public:
    EndPoint(std::shared_ptr<State> s, int side) : s_(std::move(s)), side_(side) {}
    void Send(std::span<const uint8_t> packet) override {
      s_->towards[1 - side_].push_back({s_->now + s_->delay, {packet.begin(), packet.end()}});
      s_->sent[1 - side_].emplace_back(packet.begin(), packet.end());
    }
    bool Receive(std::vector<uint8_t>& packet) override {
      auto& q = s_->towards[side_];
      if (q.empty() || q.front().due > s_->now || s_->now < s_->stalledUntil) return false;
      packet = std::move(q.front().bytes);
      q.pop_front();
      return true;
    }
    bool Closed() override { return false; }
    void Service() override {}
    bool Reliable() const override { return true; }

   private:
    std::shared_ptr<State> s_;
    int side_;
  };
  std::shared_ptr<State> state_;
};
