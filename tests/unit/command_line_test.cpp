// The program's arguments: the game as always without any, hosting or joining
// with them, and a usage line for anything else.
#include <ostream>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/test_support.h"
#include "app/command_line.h"

namespace {

using Mode = CommandLine::Mode;

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  Mode mode;
  int port;
  const char* host;
};
// A failing case says which it was.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineTest, Reads) {
  const CommandLine c = ParseCommandLine(GetParam().args, 35140);
  EXPECT_EQ(c.mode, GetParam().mode);
  if (c.mode == Mode::kHost || c.mode == Mode::kJoin) {
    EXPECT_EQ(c.port, GetParam().port);
  }
  if (c.mode == Mode::kJoin) {
    EXPECT_EQ(c.host, GetParam().host);
  }
  if (c.mode == Mode::kWrong) {
    EXPECT_FALSE(c.wrong.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Args, CommandLineTest,
    ::testing::Values(
        ArgsCase{"Nothing", {}, Mode::kLocal, 0, ""},
        ArgsCase{"Help", {"--help"}, Mode::kHelp, 0, ""},
        ArgsCase{"Host", {"--host"}, Mode::kHost, 35140, ""},
        ArgsCase{"HostOnAPort", {"--host", "4000"}, Mode::kHost, 4000, ""},
        ArgsCase{"HostOnAnyPort", {"--host", "0"}, Mode::kHost, 0, ""},
        ArgsCase{"Join", {"--join", "example.org", "k7qx2m"}, Mode::kJoin, 35140, "example.org"},
        ArgsCase{"JoinAPort", {"--join", "10.0.0.2:4000", "K7QX2M"}, Mode::kJoin, 4000, "10.0.0.2"},
        ArgsCase{"HostPortTooBig", {"--host", "65536"}, Mode::kWrong, 0, ""},
        ArgsCase{"HostPortNotANumber", {"--host", "12ab"}, Mode::kWrong, 0, ""},
        ArgsCase{"HostTwice", {"--host", "1", "2"}, Mode::kWrong, 0, ""},
        ArgsCase{"JoinThreeWords", {"--join", "example.org", "K7QX2M", "again"}, Mode::kWrong, 0, ""},
        ArgsCase{"JoinAHostThroughARelay", {"--join", "example.org", "K7QX2M", "--relay", "ws://r/"}, Mode::kWrong, 0, ""},
        ArgsCase{"JoinPortZero", {"--join", "example.org:0", "K7QX2M"}, Mode::kWrong, 0, ""},
        ArgsCase{"JoinNoHost", {"--join", ":4000", "K7QX2M"}, Mode::kWrong, 0, ""},
        ArgsCase{"Unknown", {"--fullscreen"}, Mode::kWrong, 0, ""}),
    CaseName());

// Play through a relay: the relay's options anywhere after the mode, each once.
struct RelayCase {
  const char* name;
  std::vector<std::string> args;
  Mode mode;
  const char* relay;
  const char* relayCa;
  const char* invitation;
};
void PrintTo(const RelayCase& c, std::ostream* os) { *os << c.name; }

class RelayCommandLineTest : public ::testing::TestWithParam<RelayCase> {};

TEST_P(RelayCommandLineTest, Reads) {
  const RelayCase& p = GetParam();
  const CommandLine c = ParseCommandLine(p.args, 35140);
  ASSERT_EQ(c.mode, p.mode);
  if (c.mode == Mode::kWrong) {
    EXPECT_FALSE(c.wrong.empty());
    return;
  }
  EXPECT_EQ(c.relay, p.relay);
  EXPECT_EQ(c.relayCa, p.relayCa);
  EXPECT_EQ(c.invitation, p.invitation);
}

INSTANTIATE_TEST_SUITE_P(
    Args, RelayCommandLineTest,
    ::testing::Values(
        RelayCase{"Online", {"--online"}, Mode::kOnline, "", "", ""},
        RelayCase{"OnlineAtARelay", {"--online", "wss://relay.example/relay"}, Mode::kOnline, "wss://relay.example/relay", "", ""},
        RelayCase{"OnlineWithItsCa", {"--online", "--relay-ca", "ca.pem", "wss://r"}, Mode::kOnline, "wss://r", "ca.pem", ""},
        RelayCase{"OnlineRelayAsOption", {"--online", "--relay", "ws://r"}, Mode::kOnline, "ws://r", "", ""},
        RelayCase{"OnlineRelayTwice", {"--online", "ws://a", "--relay", "ws://b"}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineTwoRelays", {"--online", "ws://a", "ws://b"}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineCaWithoutFile", {"--online", "--relay-ca"}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineCaEmpty", {"--online", "--relay-ca", ""}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineCaTwice", {"--online", "--relay-ca", "a", "--relay-ca", "b"}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineUnknownOption", {"--online", "--fast"}, Mode::kWrong, "", "", ""},
        RelayCase{"JoinALink", {"--join", "https://antipodes.example/#room=0Z7QX2MVT9"}, Mode::kJoinRoom, "", "",
                  "https://antipodes.example/#room=0Z7QX2MVT9"},
        RelayCase{"JoinACodeAtARelay", {"--join", "0Z7QX-2MVT9", "--relay", "ws://r:9/relay"}, Mode::kJoinRoom,
                  "ws://r:9/relay", "", "0Z7QX-2MVT9"},
        RelayCase{"JoinWithItsCa", {"--join", "--relay-ca", "ca.pem", "0Z7QX2MVT9"}, Mode::kJoinRoom, "", "ca.pem",
                  "0Z7QX2MVT9"},
        RelayCase{"JoinRelayWithoutUrl", {"--join", "0Z7QX2MVT9", "--relay"}, Mode::kWrong, "", "", ""},
        RelayCase{"JoinNothing", {"--join"}, Mode::kWrong, "", "", ""}),
    CaseName());

TEST(CommandLineTest, TheJoinCodeIsReadInCapitals) {
  EXPECT_EQ(ParseCommandLine({"--join", "h", "k7qx2m"}, 1).code, "K7QX2M");
}

}  // namespace
