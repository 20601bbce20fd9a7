// Network play's figures: bytes per second each way at the menu and in a match,
// and how many frames the other screen runs behind the player on turn, at three
// round trips. Two headless copies with their real sessions play over the
// in-memory link; its delay is counted in frames (16.7 ms a step), and one run
// loses a quarter of the datagrams each way. ENet adds 12
// bytes of its own to every datagram (its header and the unsequenced command),
// counted here; UDP and IP headers are not.
// Then the same through the relay: a reliable, ordered link (each record once),
// with the WebSocket framing counted per seat each way (a seat's own messages
// masked, 6 bytes each; the relay's to it, 2 bytes each); TCP and IP are not.
// The messages a second each seat sends are counted too: TLS and TCP/IP add
// their headers to each one.
//   net_traffic_bench [SECONDS_OF_MATCH]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/team.h"
#include "net/session.h"
#include "platform/input/keys.h"
#include "platform/layer/layer_state.h"
#include "state/globals.h"
#include "tests/support/memory_link.h"
#include "tests/support/reliable_link.h"
#include "tests/unit/net_fixtures.h"

using namespace platform;
using platform::net::Role;
using platform::net::Session;

namespace {

constexpr double kFrameS = 1.0 / 60.0;
constexpr int kEnetBytesPerDatagram = 12;

// Aims, walks and fires now and then, as a person does.
FrameInput Player(uint32_t f) {
  FrameInput in;
  const uint32_t t = f % 300;
  const float bar = (f / 300) % 2 == 0 ? 381.0f : 18.0f;
  in.x = 60.0f + static_cast<float>(f % 280);
  in.y = 120.0f + static_cast<float>(f % 90);
  if (t < 60)
    in.held = {kKeyB};
  else if (t < 100)
    in.x = 225.0f, in.y = bar, in.down = true;
  else if (t == 150 || t == 152)
    in.x = 200.0f, in.y = t == 150 ? 381.0f : 18.0f, in.presses = 1;
  return in;
}

struct Run {
  double menuUp, menuDown, matchUp, matchDown;  // bytes/s host->joiner, joiner->host
  double meanBehind, p95Behind, maxBehind;      // frames
};

Run Measure(int oneWayMin, int oneWayMax, double loss, int matchSeconds) {
  MemoryLink link({.loss = loss, .duplicate = 0, .minDelay = oneWayMin, .maxDelay = oneWayMax}, 9);
  GameCopy host(std::make_shared<Session>(Role::kHost, "K7QX2M", link.End(0), [] { return 99u; }));
  GameCopy joiner(std::make_shared<Session>(Role::kJoiner, "K7QX2M", link.End(1)));
  std::vector<int> hostRound, joinRound;  // the round each frame ran in, on each side
  int round = 0;
  auto step = [&](const InputScript& s) {
    const size_t h = host.hashes.size(), j = joiner.hashes.size();
    host.Pass(s);
    joiner.Pass(s);
    link.Step();
    for (size_t k = h; k < host.hashes.size(); ++k) hostRound.push_back(round);
    for (size_t k = j; k < joiner.hashes.size(); ++k) joinRound.push_back(round);
    ++round;
  };
  auto bytes = [&](int side) {
    return static_cast<double>(link.BytesTowards(side) +
                               kEnetBytesPerDatagram * link.PacketsTowards(side));
  };
  while (!host.session->Connected() || !joiner.session->Connected()) step(nullptr);
  const double m0Up = bytes(1), m0Down = bytes(0);
  constexpr int kMenuRounds = 600;
  for (int i = 0; i < kMenuRounds; ++i) step(nullptr);
  Run r{};
  r.menuUp = (bytes(1) - m0Up) / (kMenuRounds * kFrameS);
  r.menuDown = (bytes(0) - m0Down) / (kMenuRounds * kFrameS);
  host.With(
      [] { ApplyInput({.x = 200.0f, .y = 292.0f, .down = false, .presses = 1, .held = {}}); });
  while (!host.session->InMatch() || !joiner.session->InMatch()) step(Player);
  const double a0Up = bytes(1), a0Down = bytes(0);
  const int rounds = matchSeconds * 60;
  for (int i = 0; i < rounds; ++i) step(Player);
  r.matchUp = (bytes(1) - a0Up) / (rounds * kFrameS);
  r.matchDown = (bytes(0) - a0Down) / (rounds * kFrameS);
  std::vector<int> behind;
  for (size_t f = 0; f < std::min(hostRound.size(), joinRound.size()); ++f)
    behind.push_back(std::abs(hostRound[f] - joinRound[f]));
  std::sort(behind.begin(), behind.end());
  double sum = 0;
  for (int b : behind) sum += b;
  r.meanBehind = behind.empty() ? 0 : sum / static_cast<double>(behind.size());
  r.p95Behind = behind.empty() ? 0 : behind[behind.size() * 95 / 100];
  r.maxBehind = behind.empty() ? 0 : behind.back();
  return r;
}

// The WebSocket framing of a message of `n` bytes: 2 bytes (4 beyond 125
// bytes), and the mask's 4 on a client's own messages.
size_t Framed(size_t n, bool masked) { return n + (n > 125 ? 4 : 2) + (masked ? 4 : 0); }

// Bytes per second one seat sends to the relay and gets from it, the host's
// seat and the joiner's, in a match through the relay.
struct RelayRun {
  double hostUp, hostDown, joinerUp, joinerDown;
  double hostMessages, joinerMessages;  // messages a second each seat sends
  double meanBehind, maxBehind;
};

RelayRun MeasureRelay(int oneWayFrames, int matchSeconds) {
  ReliableLink link(oneWayFrames);
  GameCopy host(
      std::make_shared<Session>(Role::kHost, "0Z7QX2MVT9", link.End(0), [] { return 99u; }));
  GameCopy joiner(std::make_shared<Session>(Role::kJoiner, "0Z7QX2MVT9", link.End(1)));
  std::vector<int> hostRound, joinRound;
  int round = 0;
  auto step = [&](const InputScript& s) {
    const size_t h = host.hashes.size(), j = joiner.hashes.size();
    host.Pass(s);
    joiner.Pass(s);
    link.Step();
    if (host.hashes.size() > h) hostRound.push_back(round);
    if (joiner.hashes.size() > j) joinRound.push_back(round);
    ++round;
  };
  // Bytes on the wire towards `side` since message `from`, framed as the sender's seat sends them
  // (masked) or as the relay passes them on (not).
  auto bytes = [&](int side, size_t from, bool masked) {
    double sum = 0;
    const auto& sent = link.SentTowards(side);
    for (size_t i = from; i < sent.size(); ++i)
      sum += static_cast<double>(Framed(sent[i].size(), masked));
    return sum;
  };
  while (!host.session->Connected() || !joiner.session->Connected()) step(nullptr);
  host.With(
      [] { ApplyInput({.x = 200.0f, .y = 292.0f, .down = false, .presses = 1, .held = {}}); });
  while (!host.session->InMatch() || !joiner.session->InMatch()) step(Player);
  const size_t toJoiner = link.SentTowards(1).size(), toHost = link.SentTowards(0).size();
  const int rounds = matchSeconds * 60;
  for (int i = 0; i < rounds; ++i) step(Player);
  const double seconds = rounds * kFrameS;
  RelayRun r{};
  r.hostUp = bytes(1, toJoiner, true) / seconds;
  r.joinerDown = bytes(1, toJoiner, false) / seconds;
  r.joinerUp = bytes(0, toHost, true) / seconds;
  r.hostDown = bytes(0, toHost, false) / seconds;
  r.hostMessages = static_cast<double>(link.SentTowards(1).size() - toJoiner) / seconds;
  r.joinerMessages = static_cast<double>(link.SentTowards(0).size() - toHost) / seconds;
  double sum = 0;
  int most = 0;
  const size_t n = std::min(hostRound.size(), joinRound.size());
  for (size_t f = 0; f < n; ++f) {
    const int b = std::abs(hostRound[f] - joinRound[f]);
    sum += b;
    most = std::max(most, b);
  }
  r.meanBehind = n == 0 ? 0 : sum / static_cast<double>(n);
  r.maxBehind = most;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  struct Case {
    const char* rtt;
    int minDelay, maxDelay;  // frames each way
    double loss;             // chance a datagram is lost, each way
  };
  const Case cases[] = {{"~1 ms", 0, 0, 0},
                        {"~50 ms", 1, 2, 0},
                        {"~150 ms", 4, 5, 0},
                        {"~50 ms, 25% lost", 1, 2, 0.25}};
  std::printf(
      "round trip | menu B/s host->joiner, joiner->host | match B/s host->joiner, joiner->host | "
      "frames the other screen is behind: mean, 95%%, max\n");
  for (const Case& c : cases) {
    const Run r = Measure(c.minDelay, c.maxDelay, c.loss, seconds);
    std::printf("%-17s | %6.0f %6.0f | %6.0f %6.0f | %4.1f %4.0f %4.0f\n", c.rtt, r.menuUp,
                r.menuDown, r.matchUp, r.matchDown, r.meanBehind, r.p95Behind, r.maxBehind);
  }
  std::printf(
      "\nthrough the relay (reliable link, each record once) | B/s a seat sends, gets: host seat, "
      "joiner seat | messages a second a seat sends, and their mean bytes (framed): host seat, "
      "joiner seat | frames behind: mean, max\n");
  const struct {
    const char* rtt;
    int oneWay;  // frames each way, relay included
  } relayCases[] = {{"~33 ms", 1}, {"~67 ms", 2}, {"~150 ms", 4}};
  for (const auto& c : relayCases) {
    const RelayRun r = MeasureRelay(c.oneWay, seconds);
    std::printf("%-17s | %6.0f %6.0f | %6.0f %6.0f | %4.1f %5.1f  %4.1f %5.1f | %4.1f %4.0f\n",
                c.rtt, r.hostUp, r.hostDown, r.joinerUp, r.joinerDown, r.hostMessages,
                r.hostUp / r.hostMessages, r.joinerMessages, r.joinerUp / r.joinerMessages,
                r.meanBehind, r.maxBehind);
  }
  return 0;
}
