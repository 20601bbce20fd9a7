#pragma once
// Two ends of an in-memory network for sessions under test. It loses, doubles,
// delays and so reorders datagrams as told, from its own seeded generator, on a
// clock of its own that the test moves one step at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "net/transport.h"

struct LinkFaults {
  double loss = 0.0;               // chance a datagram never arrives
  double duplicate = 0.0;          // chance it arrives twice
  int minDelay = 0, maxDelay = 0;  // steps on the way, drawn for each copy
};

class MemoryLink {
 public:
  MemoryLink(LinkFaults faults, uint32_t seed) : state_(std::make_shared<State>()) {
    state_->faults = faults;
    state_->random.seed(seed);
  }
  std::shared_ptr<platform::net::Transport> End(int side) {
    return std::make_shared<EndPoint>(state_, side);
  }
  void Step() { ++state_->now; }
  // Nothing more gets through, either way: a pulled cable, a crashed peer.
  void Cut() { state_->cut = true; }
  // One side closes its end as a program closing its connection would.
  void Close(int side) { state_->closed[1 - side] = true; }
  uint64_t BytesTowards(int side) const { return state_->bytes[side]; }
  uint64_t PacketsTowards(int side) const { return state_->packets[side]; }
  void SetFaults(LinkFaults f) { state_->faults = f; }

 private:
  struct Datagram {
    int64_t due;
    uint64_t order;
    std::vector<uint8_t> bytes;
  };
  struct State {
    LinkFaults faults;
    std::mt19937 random;
    int64_t now = 0;
    uint64_t order = 0;
    bool cut = false;
    std::array<bool, 2> closed{};
    std::array<std::vector<Datagram>, 2> towards;
    std::array<uint64_t, 2> bytes{}, packets{};
    double Chance() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
    void Post(int to, std::span<const uint8_t> b) {
      bytes[to] += b.size();
      ++packets[to];
      if (cut || Chance() < faults.loss) return;
      const int copies = Chance() < faults.duplicate ? 2 : 1;
      for (int i = 0; i < copies; ++i) {
        const int delay =
            std::uniform_int_distribution<int>(faults.minDelay, faults.maxDelay)(random);
        towards[to].push_back({now + delay, order++, {b.begin(), b.end()}});
      }
    }
    bool Take(int side, std::vector<uint8_t>& out) {
      auto& q = towards[side];
      auto best = q.end();
      for (auto it = q.begin(); it != q.end(); ++it)
        if (it->due <= now && (best == q.end() || it->due < best->due ||
                               (it->due == best->due && it->order < best->order)))
          best = it;
      if (best == q.end()) return false;
      out = std::move(best->bytes);
      q.erase(best);
      return true;
    }
  };
  class EndPoint final : public platform::net::Transport {
   public:
    EndPoint(std::shared_ptr<State> s, int side) : s_(std::move(s)), side_(side) {}
    void Send(std::span<const uint8_t> packet) override { s_->Post(1 - side_, packet); }
    bool Receive(std::vector<uint8_t>& packet) override { return s_->Take(side_, packet); }
    bool Closed() override { return s_->closed[side_]; }
    void Service() override {}

   private:
    std::shared_ptr<State> s_;
    int side_;
  };
  std::shared_ptr<State> state_;
};
