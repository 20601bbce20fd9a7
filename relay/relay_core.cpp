/*
 * Keeps three linked tables: seats by id, rooms by id, and codes pointing at rooms. A seat enters
 * at Accept, is put in a room by Open, may be ended by Close or Drop, and leaves the table only at
 * Gone. Nothing is sent from here: calls queue actions, which the caller collects with
 * TakeActions. Piece charges bytes as they arrive and Route charges the whole message, both to the
 * seat's own buckets. When either seat ends, EndRoom removes the room and closes the partner.
 */
#include "relay/relay_core.h"

#include <utility>

namespace relay {
namespace {

using platform::net::IsCrockford;
using platform::net::kCrockfordDigits;
using platform::net::kRouteChars;
using platform::net::kSecretChars;

// The last two segments of a path ("RR/new" or "RR/SSSSSSSS"), or nothing.
bool LastTwo(std::string_view path, std::string_view& first, std::string_view& second) {
  if (path.empty() || path.size() > 256 || path.front() != '/') return false;
  const size_t query = path.find('?');
  if (query != std::string_view::npos) path = path.substr(0, query);
  const size_t b = path.rfind('/');
  // For "/x/K7/new", b is 5 and a is 2, giving "K7" and "new". The leading slash checked above
  // means a is found whenever b is past 0.
  if (b == 0 || b == std::string_view::npos) return false;
  const size_t a = path.rfind('/', b - 1);
  first = path.substr(a + 1, b - a - 1);
  second = path.substr(b + 1);
  return true;
}

std::string Seconds(int64_t ms) { return std::to_string(ms / 1000) + " s"; }

}  // namespace

Target ReadTarget(std::string_view path) {
  std::string_view first, second;
  Target t;
  if (!LastTwo(path, first, second) || !IsCrockford(first, kRouteChars)) return t;
  if (second == platform::net::kNewRoomSegment) {
    t.kind = Target::Kind::kCreate;
    t.code = first;
  } else if (IsCrockford(second, kSecretChars)) {
    t.kind = Target::Kind::kJoin;
    t.code = std::string(first) + std::string(second);
  }
  return t;
}

RelayCore::RelayCore(const Limits& limits, const Clock& clock, RandomSource& random, EventLog& log)
    : limits_(limits), clock_(clock), random_(random), log_(log), book_(limits), expired_(limits) {}

RelayCore::Seat* RelayCore::Find(SeatId id) {
  auto it = seats_.find(id);
  return it == seats_.end() ? nullptr : &it->second;
}

std::optional<SeatId> RelayCore::Accept(const std::string& address) {
  const int64_t now = clock_.NowMs();
  AddressBook::Entry* entry = nullptr;
  // Handshakes weigh as much as open connections: with a limit of 8, an address with 5 open and 3
  // in handshake is refused. An empty address skips this test and meets its limit in Open.
  if (seats_.size() >= limits_.maxConnections ||
      (!address.empty() &&
       (!(entry = book_.Find(address, now)) ||
        entry->handshakes + entry->connections >= limits_.maxConnectionsPerAddress))) {
    ++figures_.connectionsRefused;
    if (!address.empty()) book_.Release(address, now);
    return std::nullopt;
  }
  if (entry) ++entry->handshakes;
  const SeatId id = nextSeat_++;
  // The clock counts milliseconds, so a rate of 20 a second becomes 0.02 a millisecond.
  const double perMs = 1.0 / 1000.0;
  seats_.emplace(id, Seat{State::kHandshake, address, false, 0, now, now,
                          TokenBucket(limits_.messageBurst, limits_.messagesPerSecond * perMs, now),
                          TokenBucket(limits_.byteBurst, limits_.bytesPerSecond * perMs, now), 0, 0,
                          0, std::nullopt});
  return id;
}

// The counted flag tells which of the two counters holds the seat. Clearing the address at the end
// makes a second call do nothing, so a seat is not subtracted twice.
void RelayCore::UncountAddress(Seat& seat) {
  if (seat.address.empty()) return;
  const int64_t now = clock_.NowMs();
  if (AddressBook::Entry* e = book_.Find(seat.address, now)) {
    if (seat.counted)
      --e->connections;
    else
      --e->handshakes;
  }
  seat.counted = false;
  book_.Release(seat.address, now);
  seat.address.clear();
}

void RelayCore::Open(SeatId id, std::string_view path, const std::string& forwarded) {
  Seat* seat = Find(id);
  if (!seat || seat->state != State::kHandshake) return;
  const int64_t now = clock_.NowMs();
  seat->state = State::kOpen;
  seat->heardMs = now;
  // A forwarded address that differs replaces the one from Accept, which is given back in full;
  // otherwise just the handshake is taken off. Either way the seat is in neither counter until
  // connections is raised below.
  if (!forwarded.empty() && forwarded != seat->address) {
    UncountAddress(*seat);
    seat->address = forwarded;
  } else if (!seat->address.empty()) {
    if (AddressBook::Entry* e = book_.Find(seat->address, now)) --e->handshakes;
  }
  AddressBook::Entry* entry = seat->address.empty() ? nullptr : book_.Find(seat->address, now);
  if (!entry) {
    // Neither counter holds the seat now, so its address must go before closing, or Gone would
    // subtract a count that was not added. The next refusal empties it for the same reason.
    seat->address.clear();
    Close(id, RelayClose::kServerFull);
    return;
  }
  if (entry->connections >= limits_.maxConnectionsPerAddress) {
    const std::string address = std::exchange(seat->address, {});
    book_.Release(address, now);
    Close(id, RelayClose::kTooManyConnections);
    return;
  }
  ++entry->connections;
  seat->counted = true;
  const Target target = ReadTarget(path);
  switch (target.kind) {
    case Target::Kind::kCreate:
      return Create(id, *seat, *entry, target.code);
    case Target::Kind::kJoin:
      return Join(id, *seat, *entry, target.code);
    case Target::Kind::kBad:
      return Close(id, RelayClose::kBadRequest);
  }
}

void RelayCore::Create(SeatId id, Seat& seat, AddressBook::Entry& entry, const std::string& route) {
  if (entry.rooms >= limits_.maxRoomsPerAddress) return Close(id, RelayClose::kTooManyRooms);
  std::string code;
  // Five random bytes are the eight secret characters; a code in use, or one
  // whose stale link may still be opened, is drawn again.
  auto taken = [&] { return codes_.count(code) != 0 || expired_.Has(code); };
  // An empty code means none is drawn yet, so the first pass always draws. If the eighth draw is
  // taken too, the check below refuses the room.
  for (int tries = 0; tries < 8 && (code.empty() || taken()); ++tries) {
    std::array<uint8_t, 5> bytes{};
    random_.Fill(bytes);
    uint64_t bits = 0;
    for (uint8_t b : bytes) bits = bits << 8 | b;
    code = route;
    // The 40 bits are read five at a time from the top, with shift 35 for the first character and
    // 0 for the eighth. Bytes 08 00 00 00 00 give index 1, then seven zeros.
    for (size_t i = 0; i < kSecretChars; ++i)
      code.push_back(kCrockfordDigits[(bits >> (35 - 5 * i)) & 31]);
  }
  if (taken()) return Close(id, RelayClose::kServerFull);
  const uint64_t roomId = nextRoom_++;
  // Seat 0 can mark the empty place because seat ids start at 1. The room keeps its own copy of
  // the creator's address, so EndRoom can give the count back without the seat.
  rooms_.emplace(roomId, Room{code, {id, 0}, seat.address, clock_.NowMs(), 0});
  codes_.emplace(code, roomId);
  ++entry.rooms;
  seat.room = roomId;
  ++figures_.roomsCreated;
  log_.Line("room " + std::to_string(roomId) + " created");
  actions_.push_back({Action::Kind::kText, id, std::string(platform::net::kRoomMessage) + code});
}

void RelayCore::Join(SeatId id, Seat& seat, AddressBook::Entry& entry, const std::string& code) {
  const int64_t now = clock_.NowMs();
  // Tested before the lookup, so an address that has spent its wrong codes is refused even with a
  // right one. The token is taken only once a code proves unknown.
  if (!entry.wrongCodes.Has(1, now)) return Close(id, RelayClose::kTooManyWrongCodes);
  auto found = codes_.find(code);
  // A late friend's link is no guess: it costs no wrong code.
  if (found == codes_.end() && expired_.Has(code)) return Close(id, RelayClose::kRoomExpired);
  if (found == codes_.end()) {
    entry.wrongCodes.Take(1, now);
    return Close(id, RelayClose::kNoSuchRoom);
  }
  Room& room = rooms_.at(found->second);
  // A code stays in codes_ while its room is played, so a third client gets kRoomFull, not
  // kNoSuchRoom.
  if (room.seats[1] != 0) return Close(id, RelayClose::kRoomFull);
  room.seats[1] = id;
  room.joinedMs = now;
  seat.room = found->second;
  ++playing_;
  ++figures_.roomsJoined;
  log_.Line("room " + std::to_string(found->second) + " joined after " +
            Seconds(now - room.createdMs));
  for (SeatId s : room.seats)
    actions_.push_back({Action::Kind::kText, s, std::string(platform::net::kPairedMessage)});
}

bool RelayCore::Piece(SeatId id, size_t bytes, bool text, bool first) {
  Seat* seat = Find(id);
  if (!seat || seat->state != State::kOpen) return false;
  const int64_t now = clock_.NowMs();
  seat->heardMs = now;
  if (text) {
    Close(id, RelayClose::kTextMessage);
    return false;
  }
  // The sum runs across the pieces of one message, so an oversized one is stopped before it is
  // whole: with a limit of 1000, pieces of 600 and 500 fail at the second.
  if (first) seat->messageBytes = 0;
  seat->messageBytes += bytes;
  if (seat->messageBytes > limits_.maxMessageBytes) {
    Close(id, RelayClose::kMessageTooBig);
    return false;
  }
  if (!seat->bytes.Take(static_cast<double>(bytes), now)) {
    Close(id, RelayClose::kTooManyBytes);
    return false;
  }
  return true;
}

std::optional<SeatId> RelayCore::Route(SeatId from, size_t bytes) {
  Seat* seat = Find(from);
  if (!seat || seat->state != State::kOpen) return std::nullopt;
  // Charged before the partner is looked up, so messages sent while the room still waits use up
  // the allowance too.
  if (!seat->messages.Take(1, clock_.NowMs())) {
    Close(from, RelayClose::kTooManyMessages);
    return std::nullopt;
  }
  auto room = rooms_.find(seat->room);
  if (room == rooms_.end() || room->second.seats[1] == 0) return std::nullopt;
  const SeatId to = room->second.seats[0] == from ? room->second.seats[1] : room->second.seats[0];
  Seat* other = Find(to);
  if (!other || other->state != State::kOpen) return std::nullopt;
  // The receiver that lags is closed with kNotReading, and EndRoom then closes the sender as well.
  // With a limit of 64 messages, the 65th unwritten one brings this about.
  if (other->queuedMessages + 1 > limits_.maxQueuedMessages ||
      other->queuedBytes + bytes > limits_.maxQueuedBytes) {
    Close(to, RelayClose::kNotReading);
    return std::nullopt;
  }
  ++other->queuedMessages;
  other->queuedBytes += bytes;
  ++figures_.messagesForwarded;
  figures_.bytesForwarded += bytes;
  return to;
}

// Pings and pongs draw on the same two buckets as messages, and they refresh heardMs, so a player
// who sends nothing else does not go idle.
bool RelayCore::Control(SeatId id, size_t bytes) {
  Seat* seat = Find(id);
  if (!seat || seat->state != State::kOpen) return false;
  const int64_t now = clock_.NowMs();
  seat->heardMs = now;
  if (!seat->messages.Take(1, now))
    Close(id, RelayClose::kTooManyMessages);
  else if (!seat->bytes.Take(static_cast<double>(bytes), now))
    Close(id, RelayClose::kTooManyBytes);
  else
    return true;
  return false;
}

void RelayCore::Written(SeatId id, size_t bytes, size_t messages) {
  Seat* seat = Find(id);
  if (!seat || seat->queuedMessages == 0) return;
  // The counts are unsigned, so each subtraction is capped: 3 messages reported against 2 queued
  // leave 0 instead of wrapping round.
  seat->queuedMessages -= std::min(messages, seat->queuedMessages);
  seat->queuedBytes -= std::min(bytes, seat->queuedBytes);
}

void RelayCore::Close(SeatId id, RelayClose why) {
  Seat* seat = Find(id);
  if (!seat || seat->state == State::kClosing || seat->state == State::kDropped) return;
  // Set before EndRoom runs, so a later Close for this seat returns above and the first reason
  // stands. Restarting sinceMs begins the closeGraceMs wait that Tick measures.
  seat->state = State::kClosing;
  seat->sinceMs = clock_.NowMs();
  seat->closedFor = why;
  ++figures_.closes[static_cast<size_t>(why) - static_cast<size_t>(RelayClose::kNoSuchRoom)];
  actions_.push_back({Action::Kind::kClose, id, {}, why});
  if (seat->room) EndRoom(seat->room, id, platform::net::RelayCloseText(why));
}

void RelayCore::Drop(SeatId id) {
  Seat* seat = Find(id);
  // A seat in kClosing may still be dropped; that is how Tick cuts one whose close took too long.
  if (!seat || seat->state == State::kDropped) return;
  seat->state = State::kDropped;
  actions_.push_back({Action::Kind::kDrop, id, {}, RelayClose::kBadRequest});
  if (seat->room) EndRoom(seat->room, id, "a connection cut");
}

void RelayCore::EndRoom(uint64_t roomId, SeatId leaver, std::string_view why) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return;
  // Moved out because the entry is erased at once, while its code, seats and creator are needed
  // below. With the room already gone, a nested call for it finds nothing and returns.
  Room room = std::move(it->second);
  rooms_.erase(it);
  codes_.erase(room.code);
  const int64_t now = clock_.NowMs();
  if (room.seats[1] != 0) --playing_;
  if (AddressBook::Entry* e = book_.Find(room.creator, now)) --e->rooms;
  book_.Release(room.creator, now);
  std::string line = "room " + std::to_string(roomId) + " ended: " + std::string(why);
  line +=
      room.seats[1] != 0 ? " after " + Seconds(now - room.joinedMs) + " paired" : ", never joined";
  log_.Line(line);
  for (SeatId s : room.seats) {
    // The seat's link is cleared before it is closed, so that Close does not come back here.
    // During a shutdown the partner gets the stopping reason in place of kOtherLeft.
    if (Seat* seat = Find(s)) seat->room = 0;
    if (s != 0 && s != leaver) Close(s, stopping_.value_or(RelayClose::kOtherLeft));
  }
}

// Until this call a closing or dropped seat stays in seats_ and still counts towards
// maxConnections and its address's share.
void RelayCore::Gone(SeatId id) {
  Seat* seat = Find(id);
  if (!seat) return;
  if (seat->room) EndRoom(seat->room, id, "a player left");
  UncountAddress(*seat);
  seats_.erase(id);
}

void RelayCore::Tick() {
  const int64_t now = clock_.NowMs();
  // Gathered first and acted on after the loops, because closing a seat can erase its room from
  // rooms_ while that map is being walked.
  std::vector<std::pair<SeatId, std::optional<RelayClose>>> due;  // nothing: drop it
  for (auto& [id, seat] : seats_) {
    if (seat.state == State::kHandshake && now - seat.sinceMs >= limits_.handshakeMs)
      due.push_back({id, std::nullopt});
    else if (seat.state == State::kOpen && now - seat.heardMs >= limits_.idleMs)
      due.push_back({id, RelayClose::kIdle});
    else if (seat.state == State::kClosing && now - seat.sinceMs >= limits_.closeGraceMs)
      due.push_back({id, std::nullopt});
  }
  expired_.Tick(now);
  for (auto& [id, room] : rooms_) {
    if (room.seats[1] == 0 && now - room.createdMs >= limits_.waitForJoinMs) {
      due.push_back({room.seats[0], RelayClose::kNobodyJoined});
      // Remembered before the room ends and its code leaves codes_, so Join can answer a late link
      // with kRoomExpired and Create does not hand the code out again.
      expired_.Add(room.code, now);
    }
  }
  for (auto& [id, why] : due) why ? Close(id, *why) : Drop(id);
  book_.Tick(now);
}

void RelayCore::CloseAll(RelayClose why) {
  // Must be set before the first Close, since EndRoom reads it for the partner. That partner is
  // then already closing when the loop reaches it, and is passed over.
  stopping_ = why;
  std::vector<SeatId> ids;
  for (auto& [id, seat] : seats_) ids.push_back(id);
  for (SeatId id : ids) {
    Seat* seat = Find(id);
    if (seat->state == State::kOpen)
      Close(id, why);
    else if (seat->state == State::kHandshake)
      Drop(id);
  }
}

// Hands over the actions in the order they were queued and leaves the list empty, so each is
// carried out once.
std::vector<Action> RelayCore::TakeActions() { return std::exchange(actions_, {}); }

}  // namespace relay
