// Hosting and joining over ENet: the waits before the game starts.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "net/enet/enet_transport.h"
#include "net/net_setup.h"
#include "net/net_status.h"
#include "net/session.h"
#include "net/session_play.h"
#include "platform/backend.h"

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

// Returns the last notice, or empty.
std::string PrintNotices(net::Session& s) {
  std::string last;
  for (std::string& line : s.TakeNotices()) {
    std::fprintf(stderr, "antipodes: %s\n", line.c_str());
    last = std::move(line);
  }
  for (const std::string& line : s.TakeNews()) std::printf("%s\n", line.c_str());
  std::fflush(stderr);
  std::fflush(stdout);
  return last;
}

std::string JoinCommands(const std::vector<std::string>& addresses, int port,
                         const std::string& code) {
  std::string text;
  for (size_t i = 0; i < addresses.size(); ++i) {
    text += i == 0 ? "The other player runs: " : "                   or: ";
    text += "antipodes --join " + addresses[i] + ":" + std::to_string(port) + " " + code + "\n";
  }
  return text;
}

// A joiner needs an address of this computer that it can reach: every IPv4
// address of an interface that is up and not the loopback, or else its name.
std::vector<std::string> OwnAddresses() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0 ||
          (a->ifa_flags & IFF_LOOPBACK) != 0)
        continue;
      char text[INET_ADDRSTRLEN] = "";
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) &&
          std::find(found.begin(), found.end(), text) == found.end())
        found.emplace_back(text);
    }
    freeifaddrs(list);
  }
  if (found.empty()) {
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') found.emplace_back(name);
  }
  if (found.empty()) found.emplace_back("THIS-COMPUTER");
  return found;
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
  std::printf("%s", JoinCommands(OwnAddresses(), t->Port(), code).c_str());
  std::fflush(stdout);
  SetNetStatus(NetStatusKind::kWaiting, "waiting for the other player", code);
  // One session throughout: after a refusal it lets that copy go and waits for
  // the next itself. A copy that connects and says nothing is dropped in time.
  auto session = std::make_shared<net::Session>(net::Role::kHost, code, t);
  int64_t peerSince = -1;
  std::string who;
  for (;;) {  // one pass of the wait
    EndIfQuitRequested();
    const int64_t now = CurrentBackend().NowNs();
    session->Service(now);
    // A copy may connect and say who it is within one service.
    const bool refused = t->Peer() == nullptr && peerSince >= 0;
    if (t->HasPeer() && peerSince < 0) {
      peerSince = now;
      who = t->PeerAddress();
    }
    PrintNotices(*session);
    if (session->Connected()) {
      std::printf("A player has joined from %s.\n", who.c_str());
      std::fflush(stdout);
      SetNetStatus(NetStatusKind::kConnected, "a player has joined from " + who, code);
      InstallNetSession(session);
      return 0;
    }
    if (refused) {
      std::fprintf(stderr, "antipodes: (that was %s); still waiting\n", who.c_str());
      peerSince = -1;
    } else if (peerSince >= 0 && now - peerSince > kHandshakeNs) {
      std::fprintf(stderr, "antipodes: a connection from %s said nothing and was dropped\n",
                   who.c_str());
      t->DropPeer();
      peerSince = -1;
    }
    t->Wait(peerSince >= 0 ? kServiceMs : 100);
  }
}

int JoinNetGame(const std::string& host, int port, const std::string& code) {
  std::string error;
  std::shared_ptr<net::EnetTransport> t = net::EnetTransport::Connect(host, port, error);
  if (!t) {
    std::fprintf(stderr, "antipodes: %s\n", error.c_str());
    return 1;
  }
  const std::string where = host + ":" + std::to_string(port);
  SetNetStatus(NetStatusKind::kConnecting, "connecting to " + where);
  auto session = std::make_shared<net::Session>(net::Role::kJoiner, code, t);
  const int64_t start = CurrentBackend().NowNs();
  bool reached = false;  // ENet's own connection was made
  // A host's refusal may come with its disconnection, in one service: the
  // session reads what arrived before it hears of the close.
  while (session->link() == net::Link::kHandshake &&
         CurrentBackend().NowNs() - start < kHandshakeNs) {  // one pass of the wait
    EndIfQuitRequested();
    reached = reached || t->HasPeer();
    session->Service(CurrentBackend().NowNs());
    if (t->Closed() && session->link() == net::Link::kHandshake) break;
    t->Wait(kServiceMs);
  }
  const std::string refusal = PrintNotices(*session);
  switch (session->link()) {
    case net::Link::kConnected:
      std::printf("Joined the game at %s.\n", where.c_str());
      std::fflush(stdout);
      SetNetStatus(NetStatusKind::kConnected, "joined the game at " + where);
      InstallNetSession(session);
      return 0;
    case net::Link::kRefused:
      SetNetStatus(NetStatusKind::kRefused, refusal.empty() ? "the host refused" : refusal);
      return 1;
    case net::Link::kHandshake:
    case net::Link::kGone:
      break;
  }
  const std::string why = reached ? "the game at " + where + " did not answer as Antipodes"
                                  : "no game is waiting at " + where;
  std::fprintf(stderr, "antipodes: %s\n", why.c_str());
  SetNetStatus(NetStatusKind::kRefused, why);
  return 1;
}

}  // namespace platform
