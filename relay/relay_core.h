#pragma once
// The relay's rooms and rules, with no network in them: which seat may open or
// join which room, where each message goes, and when a seat must be closed and
// why. The network side (relay/server/) reports what happens on each connection
// and carries out the actions this class leaves for it; the clock is handed in,
// so every rule can be tested on a fake one.
//
// A room's two seats hear only each other: a message goes to the other seat of
// the sender's room or nowhere.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/websocket/relay_protocol.h"
#include "relay/address_book.h"
#include "relay/clock.h"
#include "relay/expired_codes.h"
#include "relay/limits.h"
#include "relay/secure_random.h"
#include "relay/token_bucket.h"

namespace relay {

using SeatId = uint64_t;
using platform::net::RelayClose;

// One line for each room event; room codes never go in it.
class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void Line(const std::string& line) = 0;
};

// Something the network side must do.
struct Action {
  enum class Kind {
    kText,   // send `text` to the seat as a text message
    kClose,  // close the seat's WebSocket with `why`
    kDrop,   // cut the seat's connection (no WebSocket to close, or it did not close)
  } kind;
  SeatId seat;
  std::string text;
  RelayClose why = RelayClose::kBadRequest;
};

// A request path, read: the prefix before the last two segments is the proxy's.
struct Target {
  enum class Kind { kCreate, kJoin, kBad } kind = Kind::kBad;
  std::string code;  // kCreate: the two routing characters; kJoin: the whole room code
};
Target ReadTarget(std::string_view path);

class RelayCore {
 public:
  RelayCore(const Limits& limits, const Clock& clock, RandomSource& random, EventLog& log);

  // A new TCP connection, from `address` when the connection itself says who the
  // client is (empty behind a proxy, which names it at Open). Nothing: the
  // process or that address holds all the connections it may; drop it.
  std::optional<SeatId> Accept(const std::string& address);
  // The seat's WebSocket is up, on `path`; `forwarded` is the client's address
  // as a trusted proxy gave it, or empty.
  void Open(SeatId seat, std::string_view path, const std::string& forwarded);
  // `bytes` more of a message from the seat (`first`: the message begins here).
  // False when the seat is closed, now or before: read nothing more from it.
  bool Piece(SeatId seat, size_t bytes, bool text, bool first);
  // The seat's message of `bytes` is whole: the seat to send it to, or nothing
  // (no partner yet, or over a limit).
  std::optional<SeatId> Route(SeatId from, size_t bytes);
  // A ping or pong of `bytes` came from the seat. False when the seat is
  // closed, now or before.
  bool Control(SeatId seat, size_t bytes);
  // `messages` of `bytes` in all queued for the seat have gone to the network.
  void Written(SeatId seat, size_t bytes, size_t messages = 1);
  // The seat's connection is gone, for whatever reason.
  void Gone(SeatId seat);
  // The timeouts; about once a second.
  void Tick();
  // Closes every seat with `why` (the relay is stopping).
  void CloseAll(RelayClose why);

  std::vector<Action> TakeActions();

  struct Figures {
    uint64_t roomsCreated = 0, roomsJoined = 0;
    uint64_t messagesForwarded = 0, bytesForwarded = 0;
    uint64_t connectionsRefused = 0;  // dropped at Accept
    std::array<uint64_t, platform::net::kRelayCloseCount> closes{};
  };
  const Figures& figures() const { return figures_; }
  size_t RoomsWaiting() const { return rooms_.size() - playing_; }
  size_t RoomsPlaying() const { return playing_; }
  size_t Connections() const { return seats_.size(); }
  size_t Addresses() const { return book_.size(); }

 private:
  enum class State { kHandshake, kOpen, kClosing, kDropped };
  struct Seat {
    State state = State::kHandshake;
    std::string address;
    bool counted = false;  // in its address's connections (else in its handshakes, if known)
    uint64_t room = 0;     // 0: none
    int64_t sinceMs = 0;   // accepted, or closing since
    int64_t heardMs = 0;
    TokenBucket messages, bytes;
    size_t messageBytes = 0;
    size_t queuedMessages = 0, queuedBytes = 0;
    std::optional<RelayClose> closedFor;
  };
  struct Room {
    std::string code;
    std::array<SeatId, 2> seats{};  // the creator, the joiner (0 while it waits)
    std::string creator;            // the address its count is held by
    int64_t createdMs = 0, joinedMs = 0;
  };

  Seat* Find(SeatId id);
  void Create(SeatId id, Seat& seat, AddressBook::Entry& entry, const std::string& route);
  void Join(SeatId id, Seat& seat, AddressBook::Entry& entry, const std::string& code);
  void Close(SeatId id, RelayClose why);
  void Drop(SeatId id);
  // Ends the room; its other seat is told why.
  void EndRoom(uint64_t roomId, SeatId leaver, std::string_view why);
  void UncountAddress(Seat& seat);

  const Limits& limits_;
  const Clock& clock_;
  RandomSource& random_;
  EventLog& log_;
  AddressBook book_;
  std::unordered_map<SeatId, Seat> seats_;
  std::unordered_map<uint64_t, Room> rooms_;
  std::unordered_map<std::string, uint64_t> codes_;
  ExpiredCodes expired_;
  size_t playing_ = 0;
  std::optional<RelayClose> stopping_;  // every seat is being closed for this
  SeatId nextSeat_ = 1;
  uint64_t nextRoom_ = 1;
  std::vector<Action> actions_;
  Figures figures_;
};

}  // namespace relay
