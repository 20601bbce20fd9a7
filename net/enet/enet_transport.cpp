#include "net/enet/enet_transport.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdio>
#include <cstdlib>

#include "net/packet.h"

namespace platform::net {
namespace {

constexpr size_t kChannels = 1;
// The session notices silence itself within seconds; ENet's own timeout only
// backs that up, and must not cut a link that merely loses many packets.
constexpr enet_uint32 kTimeoutMinMs = 10000, kTimeoutMaxMs = 20000;
// The player, and room for a partner that is leaving and copies being told the
// game is taken; ENet ignores connections beyond these until one is free.
constexpr size_t kPeers = 8;

// ENet's throttle drops our datagrams (unsequenced ones too) whenever a round
// trip comes later than the one before by more than twice the spread, and only
// earns them back as the trips shorten: on a link that jitters and loses, it
// can fall to dropping nearly all of them for seconds, which the session reads
// as silence. The session resends what matters itself, so the throttle may
// only ever stay open: it never slows (no deceleration).
void KeepThrottleOpen(ENetPeer* peer) {
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                               ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
  peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
}

// Whether a name that has no IPv4 address has an IPv6 one.
bool ResolvesToIpv6Only(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  freeaddrinfo(found);
  return true;
}

bool StartEnet(std::string& error) {
  static const bool started = [] {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    return true;
  }();
  if (!started) error = "the network library did not start";
  return started;
}

}  // namespace

std::shared_ptr<EnetTransport> EnetTransport::Listen(int port, std::string& error) {
  if (!StartEnet(error)) return nullptr;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = static_cast<enet_uint16>(port);
  std::shared_ptr<EnetTransport> t(new EnetTransport());
  t->host_.reset(enet_host_create(&address, kPeers, kChannels, 0, 0));
  if (!t->host_) {
    error = "cannot listen on UDP port " + std::to_string(port) + " (in use, or not allowed)";
    return nullptr;
  }
  return t;
}

std::shared_ptr<EnetTransport> EnetTransport::Connect(const std::string& host, int port,
                                                      std::string& error) {
  if (!StartEnet(error)) return nullptr;
  ENetAddress address{};
  if (enet_address_set_host(&address, host.c_str()) != 0) {
    error = ResolvesToIpv6Only(host) ? "the computer '" + host +
                                           "' has only IPv6 addresses, which direct play does not "
                                           "support; use an IPv4 address or host name"
                                     : "cannot find the computer '" + host + "'";
    return nullptr;
  }
  address.port = static_cast<enet_uint16>(port);
  std::shared_ptr<EnetTransport> t(new EnetTransport());
  t->host_.reset(enet_host_create(nullptr, 1, kChannels, 0, 0));
  if (!t->host_) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  t->peer_ = enet_host_connect(t->host_.get(), &address, kChannels, kMark);
  if (!t->peer_) {
    error = "cannot start a connection";
    return nullptr;
  }
  return t;
}

EnetTransport::~EnetTransport() {
  if (peer_ && host_) {
    enet_peer_disconnect_now(peer_, 0);
    enet_host_flush(host_.get());
  }
}

int EnetTransport::Port() const {
  ENetAddress a{};
  if (enet_socket_get_address(host_->socket, &a) != 0) return 0;
  return a.port;
}

std::string EnetTransport::PeerAddress() const {
  if (!peer_) return "?";
  char ip[64] = "?";
  enet_address_get_host_ip(&peer_->address, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(peer_->address.port);
}

void EnetTransport::OnEvent(const ENetEvent& e) {
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (!peer_ || peer_ == e.peer) {
        peer_ = e.peer;
        enet_peer_timeout(peer_, 0, kTimeoutMinMs, kTimeoutMaxMs);
        KeepThrottleOpen(peer_);
      } else {
        TurnAway(e.peer);  // one player at a time
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      // (an empty packet only marks the end of what was sent before a close)
      if (e.peer == peer_ && e.packet->dataLength > 0 && e.packet->dataLength <= kMaxPacketBytes)
        arrived_.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
      enet_packet_destroy(e.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (e.peer == peer_) {
        peer_ = nullptr;
        closed_ = true;
      }
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

// Another copy while the game has its player: told so at once, reliably, then
// let go once the word has arrived.
void EnetTransport::TurnAway(ENetPeer* other) {
  const std::vector<uint8_t> taken = Encode(Message{
      .kind = Message::Kind::kRefuse, .hello = {}, .refuse = {RefuseReason::kTaken}, .state = {}});
  ENetPacket* p = enet_packet_create(taken.data(), taken.size(), ENET_PACKET_FLAG_RELIABLE);
  if (p && enet_peer_send(other, 0, p) != 0) enet_packet_destroy(p);
  enet_peer_disconnect_later(other, 0);
}

bool EnetTransport::TakeNext() {
  if (peer_) {
    // A close that reaches the other side with our last datagrams still unread
    // there discards them, and the last ones say why (a refusal, a Bye). So an
    // empty reliable packet goes after them, and the close waits for its
    // acknowledgement: by then the other side has taken all that came before.
    ENetPacket* mark = enet_packet_create(nullptr, 0, ENET_PACKET_FLAG_RELIABLE);
    if (mark && enet_peer_send(peer_, 0, mark) != 0) enet_packet_destroy(mark);
    enet_peer_disconnect_later(peer_, 0);
  }
  if (host_) enet_host_flush(host_.get());
  peer_ = nullptr;
  closed_ = false;
  arrived_.clear();
  return true;
}

void EnetTransport::Wait(int ms) {
  if (!host_) return;
  ENetEvent e;
  int got = enet_host_service(host_.get(), &e, static_cast<enet_uint32>(ms));
  while (got > 0) {
    OnEvent(e);
    got = enet_host_check_events(host_.get(), &e);
  }
  enet_host_flush(host_.get());
}

void EnetTransport::DropPeer() {
  if (peer_) {
    enet_peer_disconnect_later(peer_, 0);
    Wait(50);
    if (peer_) enet_peer_reset(peer_);
  }
  peer_ = nullptr;
  closed_ = false;
  arrived_.clear();
}

void EnetTransport::Send(std::span<const uint8_t> packet) {
  if (!peer_ || peer_->state != ENET_PEER_STATE_CONNECTED) return;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_UNSEQUENCED);
  if (p && enet_peer_send(peer_, 0, p) != 0) enet_packet_destroy(p);
}

bool EnetTransport::Receive(std::vector<uint8_t>& packet) {
  if (arrived_.empty()) return false;
  packet = std::move(arrived_.front());
  arrived_.pop_front();
  return true;
}

uint64_t EnetTransport::BytesSent() const { return host_ ? host_->totalSentData : 0; }
uint64_t EnetTransport::BytesReceived() const { return host_ ? host_->totalReceivedData : 0; }

}  // namespace platform::net
