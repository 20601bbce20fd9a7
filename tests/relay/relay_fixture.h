#pragma once
// The relay's rules on a fake clock, with a seat-by-seat view of what the
// network side would be told to do.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "relay/relay_core.h"

namespace relay {

class FakeClock final : public Clock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1000000;
};

// Counts up, so each room gets a new code.
class CountingRandom final : public RandomSource {
 public:
  void Fill(std::span<uint8_t> out) override {
    for (auto& b : out) b = static_cast<uint8_t>(next++ * 37 + 11);
  }
  uint32_t next = 0;
};

class Lines final : public EventLog {
 public:
  void Line(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class RelayFixture : public ::testing::Test {
 public:
  // What each seat has been told: its text messages, its close reason, a drop.
  struct Told {
    std::vector<std::string> texts;
    std::optional<RelayClose> closed;
    bool dropped = false;
  };

  SeatId Connect(const std::string& address = "192.0.2.1") {
    auto id = core.Accept(address);
    EXPECT_TRUE(id.has_value());
    return id.value_or(0);
  }
  void Collect() {
    for (Action& a : core.TakeActions()) {
      Told& t = told[a.seat];
      if (a.kind == Action::Kind::kText) t.texts.push_back(a.text);
      if (a.kind == Action::Kind::kClose) t.closed = a.why;
      if (a.kind == Action::Kind::kDrop) t.dropped = true;
    }
  }
  // A creator's seat and its room code.
  std::pair<SeatId, std::string> Create(const std::string& address = "192.0.2.1",
                                        const std::string& route = "7K") {
    const SeatId s = Connect(address);
    core.Open(s, "/relay/" + route + "/new", "");
    Collect();
    const auto& texts = told[s].texts;
    if (texts.empty() || texts[0].rfind("room ", 0) != 0) return {s, ""};
    return {s, texts[0].substr(5)};
  }
  SeatId Join(const std::string& code, const std::string& address = "198.51.100.7") {
    const SeatId s = Connect(address);
    core.Open(s, "/relay/" + code.substr(0, 2) + "/" + code.substr(2), "");
    Collect();
    return s;
  }
  // Sends a whole binary message; where it went.
  std::optional<SeatId> Send(SeatId from, size_t bytes) {
    std::optional<SeatId> to;
    if (core.Piece(from, bytes, false, true)) to = core.Route(from, bytes);
    Collect();
    return to;
  }
  void Advance(int64_t ms) {
    clock.now += ms;
    core.Tick();
    Collect();
  }
  uint64_t Closes(RelayClose why) const {
    return core.figures()
        .closes[static_cast<size_t>(why) - static_cast<size_t>(RelayClose::kNoSuchRoom)];
  }

  Limits limits;
  FakeClock clock;
  CountingRandom random;
  Lines log;
  RelayCore core{limits, clock, random, log};
  std::map<SeatId, Told> told;
};

}  // namespace relay
