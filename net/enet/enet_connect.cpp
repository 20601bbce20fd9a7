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
#include "net/net_lobby.h"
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

std::string NewJoinCode() {
  std::random_device device;
  std::string code;
  for (size_t i = 0; i < net::kCodeLength; ++i)
    code.push_back(net::kCodeAlphabet[device() % net::kCodeAlphabet.size()]);
  return code;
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

// The host's set-up: one session throughout. It lets a refused copy go and
// waits for the next itself, and after a partner has left it waits for
// another (its news says so); this drops a copy that connects and says nothing.
class HostLobby final : public NetLobby {
 public:
  HostLobby(std::shared_ptr<net::EnetTransport> t, std::string code)
      : transport_(std::move(t)), code_(std::move(code)) {
    session_ = std::make_shared<net::Session>(net::Role::kHost, code_, transport_);
  }
  const std::shared_ptr<net::Session>& session() const { return session_; }

  void Pass(int64_t now) override {
    net::EnetTransport& t = *transport_;
    const bool connected = session_->Connected();
    if (connected && !announced_) {
      announced_ = true;
      // A later partner's arrival is the session's news.
      if (!joinedBefore_) std::printf("A player has joined from %s.\n", who_.c_str());
      joinedBefore_ = true;
      std::fflush(stdout);
      SetNetStatus(NetStatusKind::kConnected, "a player has joined from " + who_, code_);
    } else if (!connected && announced_) {
      // The session has told why (its notice is on the screen): the next may join.
      announced_ = false;
      peerSince_ = -1;
      SetNetStatus(NetStatusKind::kWaiting,
                   CurrentNetStatus().text + ": waiting for another player", code_);
    }
    if (connected) return;
    // A copy may connect and say who it is within one service.
    const bool refused = t.Peer() == nullptr && peerSince_ >= 0;
    if (t.HasPeer() && peerSince_ < 0) {
      peerSince_ = now;
      who_ = t.PeerAddress();
    }
    if (refused) {
      std::fprintf(stderr, "antipodes: (that was %s); still waiting\n", who_.c_str());
      peerSince_ = -1;
    } else if (peerSince_ >= 0 && now - peerSince_ > kHandshakeNs) {
      std::fprintf(stderr, "antipodes: a connection from %s said nothing and was dropped\n",
                   who_.c_str());
      t.DropPeer();
      peerSince_ = -1;
    }
  }

 private:
  std::shared_ptr<net::EnetTransport> transport_;
  std::string code_;
  std::shared_ptr<net::Session> session_;
  bool announced_ = false;  // the partner's arrival was told
  bool joinedBefore_ = false;
  int64_t peerSince_ = -1;  // when the copy now in the handshake connected
  std::string who_;
};

// The joiner's set-up: the handshake, then nothing more to do. A refusal or a
// host that never answers is told, and the game goes on alone.
class JoinLobby final : public NetLobby {
 public:
  JoinLobby(std::shared_ptr<net::EnetTransport> t, std::string code, std::string where)
      : transport_(std::move(t)), where_(std::move(where)) {
    session_ = std::make_shared<net::Session>(net::Role::kJoiner, std::move(code), transport_);
  }
  const std::shared_ptr<net::Session>& session() const { return session_; }

  void Pass(int64_t now) override {
    // The wait counts from the first pass, once the window is open: opening it
    // may take seconds on a busy machine, with nothing serviced meanwhile.
    if (start_ < 0) start_ = now;
    reached_ = reached_ || transport_->HasPeer();
    switch (session_->link()) {
      case net::Link::kConnected:
        std::printf("Joined the game at %s.\n", where_.c_str());
        std::fflush(stdout);
        SetNetStatus(NetStatusKind::kConnected, "joined the game at " + where_);
        return Done();
      case net::Link::kRefused:
        // The session's notice (the host's reason) is on the terminal and the screen.
        SetNetStatus(NetStatusKind::kRefused, CurrentNetStatus().text.empty()
                                                  ? "the host refused"
                                                  : CurrentNetStatus().text);
        return GiveUp();
      case net::Link::kHandshake:
      case net::Link::kGone:
        break;
    }
    // A host's refusal may come with its disconnection, in one service: the
    // session reads what arrived before it hears of the close, so a close
    // counts from the next pass.
    if (closedSeen_ || now - start_ > kHandshakeNs || session_->link() == net::Link::kGone) {
      const std::string why = reached_ ? "the game at " + where_ + " did not answer as Antipodes"
                                       : "no game is waiting at " + where_;
      std::fprintf(stderr, "antipodes: %s\n", why.c_str());
      SetNetStatus(NetStatusKind::kRefused, why);
      return GiveUp();
    }
    closedSeen_ = transport_->Closed();
  }

 private:
  // Connected: the session goes on by itself.
  void Done() { InstallNetLobby(nullptr); }
  void GiveUp() {
    InstallNetSession(nullptr);
    InstallNetLobby(nullptr);
  }

  std::shared_ptr<net::EnetTransport> transport_;
  std::string where_;
  int64_t start_ = -1;  // the first pass
  std::shared_ptr<net::Session> session_;
  bool reached_ = false;     // ENet's own connection was made
  bool closedSeen_ = false;  // the link closed while the handshake was on
};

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
  auto lobby = std::make_shared<HostLobby>(t, code);
  InstallNetSession(lobby->session());
  InstallNetLobby(lobby);
  return 0;
}

int JoinNetGame(const std::string& host, int port, const std::string& code) {
  std::string error;
  std::shared_ptr<net::EnetTransport> t = net::EnetTransport::Connect(host, port, error);
  if (!t) {
    std::fprintf(stderr, "antipodes: %s\n", error.c_str());
    return 1;
  }
  const std::string where = host + ":" + std::to_string(port);
  std::printf("Connecting to %s...\n", where.c_str());
  std::fflush(stdout);
  SetNetStatus(NetStatusKind::kConnecting, "connecting to " + where);
  auto lobby = std::make_shared<JoinLobby>(t, code, where);
  InstallNetSession(lobby->session());
  InstallNetLobby(lobby);
  return 0;
}

}  // namespace platform
