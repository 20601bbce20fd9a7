#pragma once
// The packets two copies of the game exchange, and their byte layout. Every packet
// but a change (below) opens with the game's mark and its protocol version; Decode checks every
// size and value and refuses anything else, so a packet from the network is never trusted beyond
// what it says here.
//
// A session is a handshake (Hello, then Welcome or Refuse) followed by State
// packets, and a Bye from a side that gives up on the other. A State packet repeats the sender's
// whole situation (which match, menu or match, the seed, the end), so a lost, late or doubled
// packet costs nothing but time: the next one says it all again. The input records it carries are
// those due to go (the session decides which); every one is numbered, so the other side takes each
// once, in order, and acknowledges what it holds. Counts and frames go in as few bytes as their
// size needs, and each record as its change from the record before.
//
// Over a link that delivers every packet once and in order (the relay's), a State may instead go
// as its change from the State before it on that link: what stayed the same is left out, and
// records that follow on from the last ones sent go without their numbers; it opens with a byte of
// its own instead of the mark and the version, which the whole State before it gave. Each end keeps
// a LinkMemory of that way (the sender of what it sent, the receiver of what it took); a change
// names how many changes came since the whole State it builds on, so one that builds on a State
// never received is refused, and so is every one after a refused packet, until a whole State
// comes. A State goes whole whenever more than its acknowledgement, check and records changed.
// A lossy link (ENet) keeps no memory: every State there is whole, and a change is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/input_record.h"

namespace platform::net {

inline constexpr uint16_t kMark = 0xA17D;       // "Antipodes"
inline constexpr uint8_t kProtocolVersion = 4;  // any change of layout or meaning raises it
inline constexpr size_t kCodeLength = 6;
inline constexpr size_t kMaxRecordsPerPacket = 64;
inline constexpr size_t kMaxPacketBytes = 1200;  // below every path's MTU

enum class RefuseReason : uint8_t {
  kWrongCode = 1,
  kWrongVersion = 2,
  kNotAntipodes = 3,
  kTaken = 4,  // the host already has a player
};

struct Hello {
  // kCodeLength characters of the join code alphabet, or, through the relay,
  // the room's code (kRoomCodeLength characters of its alphabet)
  std::string code;
};
struct Welcome {};
struct Refuse {
  RefuseReason reason = RefuseReason::kWrongCode;
};

enum class Phase : uint8_t { kMenu = 0, kMatch = 1, kEnded = 2, kOutOfSync = 3 };

struct State {
  uint16_t match = 0;  // the sender's current or last networked match, 0: none yet
  Phase phase = Phase::kMenu;
  uint8_t requests = 0;      // the joiner's clicks on the two-player plate, counted
  uint16_t requestSeen = 0;  // the last match the joiner knew of when it asked
  // Matches the sender has started against the computer while connected,
  // counted, and whether it plays one now: a side that is busy so takes no
  // two-player match. Within one count the sender is busy, then free, never
  // busy again, so a packet overtaken by a later one cannot make it busy anew.
  uint8_t alone = 0;
  bool busy = false;
  std::optional<uint32_t> seed;      // the host, during match `match`
  std::optional<uint32_t> endFrame;  // frames the sender ran of `match` (ended phases)
  std::optional<uint32_t> ack;       // the other side's records of `match` held, counted
  bool gap = false;  // with ack: records past it came while one before them was lost
  struct Check {
    uint32_t frame;  // the state after this many frames...
    uint32_t hash;   // ...hashes to this
  };
  std::optional<Check> check;
  uint32_t firstSeq = 0;    // sequence number of records[0] among the sender's records
  uint32_t firstFrame = 0;  // the frame of records[0]; the others follow one a frame
  std::vector<InputRecord> records;
};

struct Message {
  enum class Kind { kHello, kWelcome, kRefuse, kState, kBye } kind;
  Hello hello;
  Refuse refuse;
  State state;
  // The sender's protocol version as its header says: a refusal reads the same
  // in every version, and tells the joiner which one the host has.
  uint8_t version = kProtocolVersion;
};

enum class DecodeError {
  kNone,
  kForeign,         // not a packet of this game
  kWrongVersion,    // this game, another protocol version
  kMalformed,       // a size or value out of bounds, an unknown kind
  kNoEarlierState,  // a change from a State this end does not hold
};

// What one end of a reliable link knows of the States that went one way on it:
// the last one (its records left out) and where its match's records stand.
struct LinkMemory {
  bool known = false;  // a whole State went, and every packet since was taken
  uint8_t count = 0;   // changes since that whole State, modulo 256
  State last;          // without its records, check or gap
  // Since that whole State: the sequence number and frame that follow the last
  // record, and that record (0, 0 and InputRecord{} before the first).
  uint32_t nextSeq = 0, nextFrame = 0;
  InputRecord lastRecord;
};

// With `sent`, a State goes as its change from the last one when it can, and
// `sent` remembers it; without, every State goes whole.
std::vector<uint8_t> Encode(const Message& m, LinkMemory* sent = nullptr);
// The message, or nothing with the reason in `error`. With `heard`, a change is
// read against it and every State is remembered; a refused packet makes it
// forget. Without, a change is refused.
std::optional<Message> Decode(std::span<const uint8_t> bytes, DecodeError* error = nullptr,
                              LinkMemory* heard = nullptr);
// The protocol version a packet of this game says it has, or nothing for a
// packet of another program.
std::optional<uint8_t> VersionOf(std::span<const uint8_t> bytes);

// The characters of a join code: no 0/O or 1/I/L to misread.
inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
// Whether `code` could be a join code. Here in the header: a build with no
// transport checks codes too (net/offline/).
constexpr bool ValidCode(std::string_view code) {
  if (code.size() != kCodeLength) return false;
  for (char c : code)
    if (kCodeAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

// Through the relay the room's code is the join code: ten characters of
// Crockford's base32 (net/websocket/relay_protocol.h makes and reads them, and
// checks at compile time that they are these).
inline constexpr size_t kRoomCodeLength = 10;
inline constexpr std::string_view kRoomCodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr bool ValidRoomCode(std::string_view code) {
  if (code.size() != kRoomCodeLength) return false;
  for (char c : code)
    if (kRoomCodeAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace platform::net
