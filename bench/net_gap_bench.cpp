// The longest silence a lossy link makes: two sessions over the in-memory link
// of the tests, a quarter of the datagrams lost at random each way and 1-2
// frames of delay, at the menu and in a match (the host on turn throughout),
// for simulated hours. Prints the longest gap between datagrams received, on
// each side, against the 4 s after which a side gives up on the other.
//   net_gap_bench [HOURS]   (10 by default; about 2 s an hour)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/session.h"
#include "tests/support/memory_link.h"

using namespace platform::net;

namespace {

constexpr int64_t kFrameNs = 16666667;

// A link end that notes when each datagram came.
class Watched final : public Transport {
 public:
  Watched(std::shared_ptr<Transport> inner, const int64_t& now)
      : inner_(std::move(inner)), now_(now) {}
  void Send(std::span<const uint8_t> packet) override { inner_->Send(packet); }
  bool Receive(std::vector<uint8_t>& packet) override {
    if (!inner_->Receive(packet)) return false;
    if (last_ >= 0) longest = std::max(longest, now_ - last_);
    last_ = now_;
    ++count;
    return true;
  }
  bool Closed() override { return inner_->Closed(); }
  void Service() override { inner_->Service(); }
  int64_t longest = 0;
  uint64_t count = 0;

 private:
  std::shared_ptr<Transport> inner_;
  const int64_t& now_;
  int64_t last_ = -1;
};

struct Gaps {
  double hostS, joinerS;
  uint64_t hostCount, joinerCount;
  bool givenUp;
};

Gaps Measure(double hours, bool inMatch, uint32_t seed) {
  MemoryLink link({.loss = 0.25, .duplicate = 0.0, .minDelay = 1, .maxDelay = 2}, seed);
  int64_t now = 0;
  auto hostEnd = std::make_shared<Watched>(link.End(0), now);
  auto joinerEnd = std::make_shared<Watched>(link.End(1), now);
  Session host(Role::kHost, "K7QX2M", hostEnd, [] { return 7u; });
  Session joiner(Role::kJoiner, "K7QX2M", joinerEnd);
  while (!host.Connected() || !joiner.Connected()) {
    now += kFrameNs;
    host.Service(now);
    joiner.Service(now);
    link.Step();
  }
  if (inMatch) {
    host.RequestMatch();
    host.TakeMatchStart();
    while (!joiner.TakeMatchStart()) {
      now += kFrameNs;
      host.Service(now);
      joiner.Service(now);
      link.Step();
    }
  }
  hostEnd->longest = joinerEnd->longest = 0;
  const int64_t frames = static_cast<int64_t>(hours * 3600 * 60);
  InputRecord use;
  for (int64_t f = 0; f < frames && host.Connected() && joiner.Connected(); ++f) {
    now += kFrameNs;
    host.Service(now);
    if (inMatch) {
      InputRecord local{.x = static_cast<float>(f % 400),
                        .y = 10.0f,
                        .mouseHits = 0,
                        .spaceHits = 0,
                        .mouseDown = false,
                        .viewAtRest = true,
                        .keysDown = 0};
      host.BeginFrame(true, local, use);
      host.Service(now);
      host.EndFrame(true, std::nullopt);
    }
    joiner.Service(now);
    if (inMatch)
      for (int i = 0; i < 2 && joiner.BeginFrame(false, {}, use) == Session::Step::kRun; ++i)
        joiner.EndFrame(true, std::nullopt);
    link.Step();
  }
  return {hostEnd->longest / 1e9, joinerEnd->longest / 1e9, hostEnd->count, joinerEnd->count,
          !host.Connected() || !joiner.Connected()};
}

}  // namespace

int main(int argc, char** argv) {
  const double hours = argc > 1 ? std::max(0.01, std::atof(argv[1])) : 10.0;
  std::printf(
      "%.2f simulated hours each, 25%% of datagrams lost at random each way, 1-2 frames of delay\n",
      hours);
  std::printf(
      "phase  | longest gap received: host, joiner | datagrams received: host, joiner | gave up\n");
  for (const bool inMatch : {false, true}) {
    const Gaps g = Measure(hours, inMatch, inMatch ? 11 : 5);
    std::printf("%-6s | %6.3f s %6.3f s | %10llu %10llu | %s\n", inMatch ? "match" : "menu",
                g.hostS, g.joinerS, static_cast<unsigned long long>(g.hostCount),
                static_cast<unsigned long long>(g.joinerCount), g.givenUp ? "YES" : "no");
  }
  // The quietest side sends at least every heartbeat: a silence of 4 s needs
  // every datagram of 4 s in a row lost.
  const double beats = static_cast<double>(kSilenceNs) / static_cast<double>(kHeartbeatNs);
  std::printf(
      "a run of %.0f heartbeats all lost, at 25%% each: %.1e; at one chance per heartbeat for a "
      "year of play: %.1e\n",
      beats, std::pow(0.25, beats), std::pow(0.25, beats) * 365.0 * 24 * 3600 * 10);
  return 0;
}
