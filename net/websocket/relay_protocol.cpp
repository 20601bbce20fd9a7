/*
 * Holds the rules both ends share for room codes, request paths and close reasons. Typed text
 * becomes a canonical code in ParseRoomCode, and the other functions expect that form when they
 * show it or split it into a path. Close reasons live in one table indexed by the close code,
 * whose order is checked at compile time; a number off the wire goes through RelayCloseFromCode
 * before its words are looked up.
 */
#include "net/websocket/relay_protocol.h"

#include <array>

namespace platform::net {
namespace {

struct CloseWords {
  RelayClose why;
  std::string_view name, text;
};
// A new reason needs its row at the same place as in RelayClose. A missing row leaves a zeroed one
// at the end, which InOrder refuses.
constexpr std::array<CloseWords, kRelayCloseCount> kCloses{{
    {RelayClose::kNoSuchRoom, "no_such_room", "no such room"},
    {RelayClose::kRoomFull, "room_full", "room full"},
    {RelayClose::kNobodyJoined, "nobody_joined", "nobody joined in time"},
    {RelayClose::kOtherLeft, "other_left", "the other player has left"},
    {RelayClose::kTooManyRooms, "too_many_rooms", "too many rooms from this address"},
    {RelayClose::kTooManyConnections, "too_many_connections",
     "too many connections from this address"},
    {RelayClose::kTooManyWrongCodes, "too_many_wrong_codes",
     "too many wrong room codes: wait a minute"},
    {RelayClose::kMessageTooBig, "message_too_big", "message too big"},
    {RelayClose::kTooManyMessages, "too_many_messages", "too many messages a second"},
    {RelayClose::kTooManyBytes, "too_many_bytes", "too many bytes a second"},
    {RelayClose::kNotReading, "not_reading", "messages not read in time"},
    {RelayClose::kIdle, "idle", "nothing heard for too long"},
    {RelayClose::kTextMessage, "text_message", "only binary messages are relayed"},
    {RelayClose::kBadRequest, "bad_request", "not a room address"},
    {RelayClose::kServerFull, "server_full", "the relay is full"},
    {RelayClose::kServerRestarting, "server_restarting", "server restarting"},
    {RelayClose::kRoomExpired, "room_expired", "room expired"},
}};

// The table is in the enumeration's order, so a reason finds its words by its code.
constexpr bool InOrder() {
  for (size_t i = 0; i < kCloses.size(); ++i)
    if (static_cast<size_t>(kCloses[i].why) != static_cast<size_t>(RelayClose::kNoSuchRoom) + i)
      return false;
  return true;
}
static_assert(InOrder());

// Indexes without a bounds check, so `why` must be a listed reason: kOtherLeft is 4003, less 4000
// gives row 3.
const CloseWords& Words(RelayClose why) {
  return kCloses[static_cast<size_t>(why) - static_cast<size_t>(RelayClose::kNoSuchRoom)];
}

}  // namespace

bool IsCrockford(std::string_view s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (kCrockfordDigits.find(c) == std::string_view::npos) return false;
  return true;
}

// Separators are dropped before the length is checked, so "abcde-fghjk" passes as "ABCDEFGHJK".
// The limit of 64 counts the raw text, separators included.
std::optional<std::string> ParseRoomCode(std::string_view typed) {
  if (typed.size() > 64) return std::nullopt;
  std::string code;
  for (char c : typed) {
    if (c == '-' || c == ' ') continue;
    // Upper case comes first, so that a typed o, i or l also reaches the two replacements below. A
    // U has no replacement and fails in IsCrockford.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    code.push_back(c);
  }
  if (!IsCrockford(code, kRoomCodeChars)) return std::nullopt;
  return code;
}

std::string FormatRoomCode(std::string_view code) {
  std::string shown(code.substr(0, 5));
  if (code.size() > 5) shown.append("-").append(code.substr(5));
  return shown;
}

std::string NewRoomPath(std::string_view prefix, std::string_view route) {
  return std::string(prefix) + "/" + std::string(route) + "/" + std::string(kNewRoomSegment);
}

// Splits the code after its routing characters: "ABCDEFGHJK" under "/relay" gives
// "/relay/AB/CDEFGHJK". The code must hold at least kRouteChars characters, or substr throws.
std::string JoinRoomPath(std::string_view prefix, std::string_view code) {
  return std::string(prefix) + "/" + std::string(code.substr(0, kRouteChars)) + "/" +
         std::string(code.substr(kRouteChars));
}

std::string_view RelayCloseText(RelayClose why) { return Words(why).text; }
std::string_view RelayCloseName(RelayClose why) { return Words(why).name; }

// The range check keeps the cast within the table's rows, 4000 to 4016; an ordinary WebSocket
// close such as 1000 gives nothing.
std::optional<RelayClose> RelayCloseFromCode(uint16_t code) {
  if (code < static_cast<uint16_t>(RelayClose::kNoSuchRoom) ||
      code > static_cast<uint16_t>(RelayClose::kLast))
    return std::nullopt;
  return static_cast<RelayClose>(code);
}

}  // namespace platform::net
