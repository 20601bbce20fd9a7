// A room as players pass it on: a link the page and the desktop both open, or
// the bare code; anything else refused with its reason.
#include <gtest/gtest.h>

#include <string>

#include "net/websocket/relay_link.h"

using namespace platform::net;

namespace {

// A null code in a row means the text must be refused, so one table drives both outcomes of
// ParseRoomInvite. A refused row checks the words of the error, an accepted one the code and,
// where the text was a link, the relay read from it.
TEST(RoomInviteTest, LinksAndCodesAreReadOrRefused) {
  struct Case {
    const char* name;
    std::string text;
    const char* code;  // nullptr: refused
    const char* host = "";
    const char* port = "";
    bool tls = false;
    const char* error = "";  // part of the refusal's words
  };
  // Fields left off the end of a row take the defaults above. The bare codes stop after the code,
  // so their empty host says that no relay is expected.
  const Case cases[] = {
      {"a bare code", "0Z7QX2MVT9", "0Z7QX2MVT9"},
      {"a code as shown, in small letters", "0z7qx-2mvt9", "0Z7QX2MVT9"},
      {"the page's link", "https://antipodes.example/#room=0Z7QX2MVT9", "0Z7QX2MVT9",
       "antipodes.example", "443", true},
      {"a link with a port and a path",
       "http://127.0.0.1:8080/play/index.html?x=1#room=0Z7QX-2MVT9", "0Z7QX2MVT9", "127.0.0.1",
       "8080"},
      {"a link with other settings in its fragment", "http://h/#mute&room=0Z7QX2MVT9&x",
       "0Z7QX2MVT9", "h", "80"},
      {"an IPv6 link", "http://[::1]:9/#room=0Z7QX2MVT9", "0Z7QX2MVT9", "::1", "9"},
      {"a code too short", "0Z7QX2MVT", nullptr, "", "", false, "neither a room code"},
      {"a direct host", "example.org", nullptr, "", "", false, "neither a room code"},
      {"a link without a room", "https://h/", nullptr, "", "", false, "names no room"},
      {"a link with a wrong code", "https://h/#room=0Z7QX2MVTU", nullptr, "", "", false,
       "names no room code"},
      {"a link to no host", "https://#room=0Z7QX2MVT9", nullptr, "", "", false, "names no host"},
      {"a link with a bad port", "http://h:99999/#room=0Z7QX2MVT9", nullptr, "", "", false,
       "not a number"},
      {"a link with a user", "http://me@h/#room=0Z7QX2MVT9", nullptr, "", "", false, "in its host"},
      {"another scheme", "ftp://h/#room=0Z7QX2MVT9", nullptr, "", "", false, "neither"},
      {"far too long", "http://h/#room=0Z7QX2MVT9&" + std::string(600, 'x'), nullptr, "", "", false,
       "too long"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<RoomInvite> invite = ParseRoomInvite(c.text, error);
    // The refused rows end here, because comparing the parsed code with their null pointer would
    // be undefined.
    if (!c.code) {
      EXPECT_FALSE(invite) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
      EXPECT_LT(error.size(), 200u) << c.name << ": the refusal echoes only a little of what came";
      continue;
    }
    ASSERT_TRUE(invite) << c.name << ": " << error;
    EXPECT_EQ(invite->code, c.code) << c.name;
    // The first character of the host decides: "" starts with the terminating zero and expects no
    // relay, while "h" expects one.
    EXPECT_EQ(invite->relay.has_value(), *c.host != 0) << c.name;
    if (!invite->relay) continue;
    EXPECT_EQ(invite->relay->host, c.host) << c.name;
    EXPECT_EQ(invite->relay->port, c.port) << c.name;
    EXPECT_EQ(invite->relay->tls, c.tls) << c.name;
    // The page's own path is not carried over: the link with /play/index.html must still give the
    // default prefix.
    EXPECT_EQ(invite->relay->prefix, kDefaultRelayPrefix)
        << c.name << ": the page's relay is at its origin";
  }
}

// Goes round the whole circle, from relay address to link to invite. The second address has no
// path and takes the default prefix, so RoomLink can make a link for all three.
TEST(RoomInviteTest, TheLinkShownLeadsBackToTheRelayAndTheRoom) {
  for (const char* url :
       {"ws://127.0.0.1:35141/relay", "wss://antipodes.example", "ws://[::1]:80/relay"}) {
    std::string error;
    const std::optional<RelayUrl> relay = ParseRelayUrl(url, error);
    ASSERT_TRUE(relay) << error;
    const std::string link = RoomLink(*relay, "0Z7QX2MVT9");
    const std::optional<RoomInvite> back = ParseRoomInvite(link, error);
    // Both optionals are dereferenced below, so the test must stop here if either is empty.
    ASSERT_TRUE(back && back->relay) << url << " -> " << link << ": " << error;
    EXPECT_EQ(back->code, "0Z7QX2MVT9");
    EXPECT_EQ(back->relay->host, relay->host) << link;
    EXPECT_EQ(back->relay->port, relay->port) << link;
    EXPECT_EQ(back->relay->tls, relay->tls) << link;
  }
  std::string error;
  // With another prefix than the default, RoomLink answers with an empty string instead of a link
  // that would lead elsewhere.
  EXPECT_EQ(RoomLink(*ParseRelayUrl("ws://h/other", error), "0Z7QX2MVT9"), "")
      << "no page serves that relay";
}

}  // namespace
