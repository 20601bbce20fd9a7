#pragma once
// What a game and the relay say to each other, written once for both.
//
// A room code is ten characters of Crockford's base32 (no I, L, O or U): two that
// pick the relay, then eight (40 bits) that the relay draws from the system's
// cryptographic source when it makes the room. The front proxy hashes the first
// path segment after the prefix, the two routing characters, so the creator and
// the joiner of a room reach the same relay without the relays sharing anything:
//
//   PREFIX/RR/new        the creator: a new room whose code begins with RR
//   PREFIX/RR/SSSSSSSS   the joiner: the room RRSSSSSSSS
//
// The creator picks RR at random (it only spreads rooms over relays); the
// relay alone chooses the eight secret characters, so no client names a room.
// Over the WebSocket, binary messages go to the other seat unchanged; the relay
// itself speaks only in text messages (kRoomMessage, kPairedMessage) and in the
// close frame's code and reason.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

inline constexpr std::string_view kCrockfordDigits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr size_t kRouteChars = 2;
inline constexpr size_t kSecretChars = 8;  // 40 bits
inline constexpr size_t kRoomCodeChars = kRouteChars + kSecretChars;
inline constexpr std::string_view kNewRoomSegment = "new";
inline constexpr std::string_view kDefaultRelayPrefix = "/relay";

// To the creator, once: "room " and the code. To both seats when the room has
// both: "paired". Binary messages sent before "paired" are dropped.
inline constexpr std::string_view kRoomMessage = "room ";
inline constexpr std::string_view kPairedMessage = "paired";

// Whether every character is one of kCrockfordDigits (upper case) and the length is `n`.
bool IsCrockford(std::string_view s, size_t n);
// What a player typed or a link held, as a room code: case, hyphens and spaces
// ignored, O read as 0, I and L as 1; nothing when it is not ten such characters.
std::optional<std::string> ParseRoomCode(std::string_view typed);
// A room code to show: "ABCDE-FGHJK".
std::string FormatRoomCode(std::string_view code);
// The request paths of the creator and the joiner under `prefix` (no trailing '/').
std::string NewRoomPath(std::string_view prefix, std::string_view route);
std::string JoinRoomPath(std::string_view prefix, std::string_view code);

// Why the relay closed a seat: a WebSocket close code of the application range
// and the words the game shows.
enum class RelayClose : uint16_t {
  kNoSuchRoom = 4000,
  kRoomFull,
  kNobodyJoined,
  kOtherLeft,
  kTooManyRooms,
  kTooManyConnections,
  kTooManyWrongCodes,
  kMessageTooBig,
  kTooManyMessages,
  kTooManyBytes,
  kNotReading,
  kIdle,
  kTextMessage,
  kBadRequest,
  kServerFull,
  kServerRestarting,
  kRoomExpired,  // a joiner's code whose room's wait ran out (new codes go last)
  kLast = kRoomExpired,
};
inline constexpr size_t kRelayCloseCount =
    static_cast<size_t>(RelayClose::kLast) - static_cast<size_t>(RelayClose::kNoSuchRoom) + 1;
// The reason's words (under 123 bytes, as a close frame allows).
std::string_view RelayCloseText(RelayClose why);
// A short name for counting (the relay's metrics): "no_such_room".
std::string_view RelayCloseName(RelayClose why);
// The reason for a close code the relay sends; nothing for another code.
std::optional<RelayClose> RelayCloseFromCode(uint16_t code);

}  // namespace platform::net
