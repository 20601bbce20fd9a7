#include "net/enet/enet_transport.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>

#include "net/packet.h"

namespace platform::net {
namespace {

constexpr size_t kChannels = 1;
// The session notices silence itself within seconds; ENet's own timeout only
// backs that up, and must not cut a link that merely loses many packets.
constexpr enet_uint32 kTimeoutMinMs = 10000, kTimeoutMaxMs = 20000;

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
  t->host_.reset(enet_host_create(&address, 1, kChannels, 0, 0));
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
    error = "cannot find the computer '" + host + "'";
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
      } else {
        enet_peer_reset(e.peer);  // one player at a time
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      if (e.peer == peer_ && e.packet->dataLength <= kMaxPacketBytes)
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
