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
        ArgsCase{"JoinWithoutCode", {"--join", "example.org"}, Mode::kWrong, 0, ""},
        ArgsCase{"JoinPortZero", {"--join", "example.org:0", "K7QX2M"}, Mode::kWrong, 0, ""},
        ArgsCase{"JoinNoHost", {"--join", ":4000", "K7QX2M"}, Mode::kWrong, 0, ""},
        ArgsCase{"Unknown", {"--fullscreen"}, Mode::kWrong, 0, ""}),
    CaseName());

// ENet's addresses are IPv4: an IPv6 literal in any form gets the plain word,
// not a misreading of its colons as a port.
TEST(CommandLineTest, IPv6LiteralsAreToldTheyAreNotSupported) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"BracketsAndPort", {"--join", "[::1]:35140", "K7QX2M"}},
      {"Brackets", {"--join", "[::1]", "K7QX2M"}},
      {"Bare", {"--join", "::1", "K7QX2M"}},
      {"BareWithScope", {"--join", "fe80::1%eth0", "K7QX2M"}},
      {"FullAndPort", {"--join", "[2001:db8::7]:4000", "K7QX2M"}},
      {"OnlyAnOpeningBracket", {"--join", "[::1", "K7QX2M"}},
      {"HostOnAnAddress", {"--host", "[::1]:35140"}},
      {"HostOnBrackets", {"--host", "[::]"}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, 35140);
    EXPECT_EQ(line.mode, Mode::kWrong) << c.name;
    EXPECT_EQ(line.wrong, kNoIpv6) << c.name;
  }
  // An IPv4 address with a port keeps its one colon.
  EXPECT_EQ(ParseCommandLine({"--join", "127.0.0.1:9", "K7QX2M"}, 1).host, "127.0.0.1");
}

TEST(CommandLineTest, TheJoinCodeIsReadInCapitals) {
  EXPECT_EQ(ParseCommandLine({"--join", "h", "k7qx2m"}, 1).code, "K7QX2M");
}

}  // namespace
