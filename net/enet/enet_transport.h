#pragma once
// The session's datagrams over ENet: one peer, one channel, unsequenced packets
// (the session does its own ordering and resending, so one lost packet never holds
// back the ones behind it). The host plays with one player at a time and tells
// any other copy that connects meanwhile that the game is taken; the joiner
// connects. ENet addresses are IPv4 only.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "net/transport.h"

namespace platform::net {

class EnetTransport final : public Transport {
 public:
  // Listening on `port` (0: any free port) or connecting to host:port; nullptr
  // with the reason in `error`.
  static std::shared_ptr<EnetTransport> Listen(int port, std::string& error);
  static std::shared_ptr<EnetTransport> Connect(const std::string& host, int port,
                                                std::string& error);
  ~EnetTransport() override;

  int Port() const;
  // A peer is connected at ENet's level (the session's handshake comes after).
  bool HasPeer() const { return peer_ && peer_->state == ENET_PEER_STATE_CONNECTED; }
  std::string PeerAddress() const;
  // Serves the network for up to `ms` milliseconds, or until a packet arrives.
  void Wait(int ms);
  // Lets the peer go (after a refusal has gone out), and listens again.
  void DropPeer();
  // The peer, for the tests of how ENet treats it; nullptr when none.
  ENetPeer* Peer() const { return peer_; }

  void Send(std::span<const uint8_t> packet) override;
  bool Receive(std::vector<uint8_t>& packet) override;
  bool Closed() override { return closed_; }
  void Service() override { Wait(0); }
  bool TakeNext() override;

  // Bytes of UDP payload so far, each way, ENet's headers included.
  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;

 private:
  EnetTransport() = default;
  void OnEvent(const ENetEvent& e);
  void TurnAway(ENetPeer* other);

  std::unique_ptr<ENetHost, void (*)(ENetHost*)> host_{nullptr, enet_host_destroy};
  ENetPeer* peer_ = nullptr;  // owned by host_
  bool closed_ = false;
  std::deque<std::vector<uint8_t>> arrived_;
};

}  // namespace platform::net
