// Hosting and joining over ENet: the waits before the game starts.
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "platform/backend.h"
#include "net/enet/enet_transport.h"
#include "net/play_state.h"
#include "net/session.h"
#include "net/net_setup.h"

namespace platform {
namespace {

// A connection must say who it is within this time, and a host must answer. On a
// lossy link ENet's connection and the first hellos may each be lost and resent
// with a growing back-off, which has taken more than 5 s at 25% loss.
constexpr int64_t kHandshakeNs = 15000000000;
constexpr int kServiceMs = 5;

std::string NewJoinCode() {
  std::random_device device;
  std::string code;
  for (size_t i = 0; i < net::kCodeLength; ++i)
    code.push_back(net::kCodeAlphabet[device() % net::kCodeAlphabet.size()]);
  return code;
}

// A quit signal (SIGTERM, Ctrl+C) that comes while a partner is awaited ends the
// program at once with status 0, as it does in every later phase; the waits ask
// for it on every pass.
void EndIfQuitRequested() {
  InputState pending;
  CurrentBackend().PumpEvents(pending);
  if (pending.quitRequested) CurrentBackend().Exit(0);
}

void PrintNotices(net::Session& s, FILE* to) {
  for (const std::string& line : s.TakeNotices()) std::fprintf(to, "antipodes: %s\n", line.c_str());
  std::fflush(to);
}

// Runs the handshake until it is decided or the time is up.
net::Link Handshake(net::Session& s, net::EnetTransport& t) {
  const int64_t start = CurrentBackend().NowNs();
  while (s.link() == net::Link::kHandshake && CurrentBackend().NowNs() - start < kHandshakeNs) {
    EndIfQuitRequested();
    s.Service(CurrentBackend().NowNs());
    if (t.Closed()) break;
    t.Wait(kServiceMs);
  }
  return s.link();
}

}  // namespace

bool ValidJoinCode(std::string_view code) { return net::ValidCode(code); }

int HostNetGame(int port) {
  std::string error;
  std::shared_ptr<net::EnetTransport> t = net::EnetTransport::Listen(port, error);
  if (!t) {
    std::fprintf(stderr, "antipodes: %s\n", error.c_str());
    return 1;
  }
  const std::string code = NewJoinCode();
  std::printf("Antipodes is waiting for a player on UDP port %d. Join code: %s\n", t->Port(),
              code.c_str());
  std::printf("The other player runs: antipodes --join THIS-COMPUTER:%d %s\n", t->Port(),
              code.c_str());
  std::fflush(stdout);
  for (;;) {
    while (!t->HasPeer()) {
      EndIfQuitRequested();
      t->Wait(100);
    }
    const std::string who = t->PeerAddress();
    auto session = std::make_shared<net::Session>(net::Role::kHost, code, t);
    const net::Link link = Handshake(*session, *t);
    PrintNotices(*session, stderr);
    if (link == net::Link::kConnected) {
      std::printf("A player has joined from %s.\n", who.c_str());
      std::fflush(stdout);
      InstallNetSession(session);
      return 0;
    }
    if (link == net::Link::kHandshake)
      std::fprintf(stderr, "antipodes: a connection from %s said nothing and was dropped\n",
                   who.c_str());
    else
      std::fprintf(stderr, "antipodes: (that was %s); still waiting\n", who.c_str());
    t->DropPeer();
  }
}

int JoinNetGame(const std::string& host, int port, const std::string& code) {
  std::string error;
  std::shared_ptr<net::EnetTransport> t = net::EnetTransport::Connect(host, port, error);
  if (!t) {
    std::fprintf(stderr, "antipodes: %s\n", error.c_str());
    return 1;
  }
  const int64_t start = CurrentBackend().NowNs();
  while (!t->HasPeer()) {
    EndIfQuitRequested();
    if (t->Closed() || CurrentBackend().NowNs() - start > kHandshakeNs) {
      std::fprintf(stderr, "antipodes: no game is waiting at %s:%d\n", host.c_str(), port);
      return 1;
    }
    t->Wait(kServiceMs);
  }
  auto session = std::make_shared<net::Session>(net::Role::kJoiner, code, t);
  const net::Link link = Handshake(*session, *t);
  PrintNotices(*session, stderr);
  if (link != net::Link::kConnected) {
    if (link == net::Link::kHandshake || link == net::Link::kGone)
      std::fprintf(stderr, "antipodes: the game at %s:%d did not answer as Antipodes\n",
                   host.c_str(), port);
    return 1;
  }
  std::printf("Joined the game at %s:%d.\n", host.c_str(), port);
  std::fflush(stdout);
  InstallNetSession(session);
  return 0;
}

}  // namespace platform
