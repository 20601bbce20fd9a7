// The program's arguments: the game as always without any, hosting or joining
// with them, and a usage line for anything else.
#include <gtest/gtest.h>
#include <ostream>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/unit/test_support.h"

namespace {

using Mode = CommandLine::Mode;

// Hands lists of words, without the program's own name, to ParseCommandLine and compares the
// CommandLine that comes back. One table covers local play, hosting and joining by address, a
// second the exact text of complaints, a third the relay options. Which fields are compared
// depends on the mode, so a table's entries for the other fields are only fillers. The second
// argument of ParseCommandLine is the port used when the words give none.
struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  Mode mode;
  int port;
  const char* host;
};
// A failing case says which it was.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

// The plain TESTs that share this name do not derive from this class and have no GetParam.
class CommandLineTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineTest, Reads) {
  const CommandLine c = ParseCommandLine(GetParam().args, 35140);
  EXPECT_EQ(c.mode, GetParam().mode);
  // Port and host are compared only in the modes that use them; the 0 and empty host in other rows
  // are never looked at.
  if (c.mode == Mode::kHost || c.mode == Mode::kJoin) {
    EXPECT_EQ(c.port, GetParam().port);
  }
  if (c.mode == Mode::kJoin) {
    EXPECT_EQ(c.host, GetParam().host);
  }
  // Here a complaint only has to exist; its wording is checked by WrongArgumentTest.
  if (c.mode == Mode::kWrong) {
    EXPECT_FALSE(c.wrong.empty());
  }
}

// Port 0 is accepted for hosting but refused for joining. 65536 is one more than a 16-bit port can
// hold, and "12ab" shows that digits followed by other characters are refused rather than read as
// 12. A host with a code cannot be combined with --relay, whereas a single invitation word can, as
// the relay table shows.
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
        ArgsCase{
            "JoinThreeWords", {"--join", "example.org", "K7QX2M", "again"}, Mode::kWrong, 0, ""},
        ArgsCase{"JoinAHostThroughARelay",
                 {"--join", "example.org", "K7QX2M", "--relay", "ws://r/"},
                 Mode::kWrong,
                 0,
                 ""},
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
  // Splitting at the last colon would read "::1" as port 1 of a host ":", and would call "1%eth0"
  // a bad port. A literal lacking its closing bracket gets the same answer, and so does an address
  // given to --host, which otherwise takes a port.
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
    // The mode alone would not do: a complaint about a bad port is kWrong too.
    EXPECT_EQ(line.wrong, kNoIpv6) << c.name;
  }
  // An IPv4 address with a port keeps its one colon.
  EXPECT_EQ(ParseCommandLine({"--join", "127.0.0.1:9", "K7QX2M"}, 1).host, "127.0.0.1");
}

// What a wrong argument is told, word for word: what is echoed is quoted, with
// control bytes and broken UTF-8 as \xNN, and cut after 64 characters.
struct WrongCase {
  // The expected text is a std::string because some rows build it by joining pieces.
  const char* name;
  std::vector<std::string> args;
  std::string said;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// WrongCase.
void PrintTo(const WrongCase& c, std::ostream* os) { *os << c.name; }

class WrongArgumentTest : public ::testing::TestWithParam<WrongCase> {};

TEST_P(WrongArgumentTest, SaysWhatIsWrongInPrintableText) {
  const CommandLine c = ParseCommandLine(GetParam().args, 35140);
  EXPECT_EQ(c.mode, Mode::kWrong);
  EXPECT_EQ(c.wrong, GetParam().said);
}

// The std::string constructor repeats only a single char; this also repeats a multi-byte character
// or a four-character escape such as \x00. With times at 0 or below the result is empty.
std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
const std::string kLong(10000, 'a');
// The dots stand outside the closing quote, so they cannot be taken for part of the argument.
const std::string kShownLong = "\"" + std::string(64, 'a') + "\"...";

// The limit counts characters of the argument, not bytes or printed width: 70 two-byte letters
// keep 64, which is 128 bytes, and 100 NULs print as 64 escapes, 256 characters. Exactly 64 gets
// no dots. Malformed UTF-8 is escaped byte by byte, and so is a well-formed C1 control. Some
// literals are split in two because a \x escape would swallow the hex digits after it. The NUL row
// passes its length, 4, since the string would otherwise end at the NUL. For --join only the
// faulty part is echoed, the port or the host.
INSTANTIATE_TEST_SUITE_P(
    Echoes, WrongArgumentTest,
    ::testing::Values(
        WrongCase{"HelpWithAValue", {"--help", "x"}, "--help takes no value: \"x\""},
        WrongCase{"ShortHelpWithAValue", {"-h", "--host"}, "-h takes no value: \"--host\""},
        WrongCase{"PlainUnknown", {"--fullscreen"}, "unknown argument: \"--fullscreen\""},
        WrongCase{"TerminalEscape",
                  {"\x1b]0;owned\x07\x1b[2J"},
                  "unknown argument: \"\\x1B]0;owned\\x07\\x1B[2J\""},
        WrongCase{"NewlineAndTab", {"a\nb\tc\r"}, "unknown argument: \"a\\x0Ab\\x09c\\x0D\""},
        WrongCase{
            "DeleteAndNul", {std::string("a\x7f\0b", 4)}, "unknown argument: \"a\\x7F\\x00b\""},
        WrongCase{"NotUtf8", {"\xff\xfe-x"}, "unknown argument: \"\\xFF\\xFE-x\""},
        WrongCase{"Utf8Kept",
                  {"--gr\xc3\xb6\xc3\x9f"
                   "e"},
                  "unknown argument: \"--gr\xc3\xb6\xc3\x9f"
                  "e\""},
        WrongCase{
            "FourByteUtf8Kept", {"\xf0\x9f\x8e\xaf"}, "unknown argument: \"\xf0\x9f\x8e\xaf\""},
        WrongCase{"C1ControlIsAControl",
                  {"\xc2\x9b"
                   "31m"},
                  "unknown argument: \"\\xC2\\x9B"
                  "31m\""},
        WrongCase{"OverlongSlash", {"\xc0\xaf"}, "unknown argument: \"\\xC0\\xAF\""},
        WrongCase{"Surrogate", {"\xed\xa0\x80"}, "unknown argument: \"\\xED\\xA0\\x80\""},
        WrongCase{"CutShort", {"\xe2\x82"}, "unknown argument: \"\\xE2\\x82\""},
        WrongCase{"QuoteAndBackslash", {"a\"b\\c"}, "unknown argument: \"a\\\"b\\\\c\""},
        WrongCase{"LongArgumentCut", {kLong}, "unknown argument: " + kShownLong},
        WrongCase{"SixtyFourKept",
                  {std::string(64, 'a')},
                  "unknown argument: \"" + std::string(64, 'a') + "\""},
        WrongCase{"LongUtf8CutOnACharacter",
                  {Repeated("\xc3\xa9", 70)},
                  "unknown argument: \"" + Repeated("\xc3\xa9", 64) + "\"..."},
        WrongCase{"LongControlsCutOnACharacter",
                  {std::string(100, '\0')},
                  "unknown argument: \"" + Repeated("\\x00", 64) + "\"..."},
        WrongCase{"HostPort", {"--host", "\x1b[31m"}, "not a port: \"\\x1B[31m\""},
        WrongCase{"JoinPort", {"--join", "example.org:4\n0", "K7QX2M"}, "not a port: \"4\\x0A0\""},
        WrongCase{"HostNameTooLong", {"--join", kLong, "K7QX2M"}, "not a host name: " + kShownLong},
        WrongCase{"HostNameWithAnEscape",
                  {"--join", "exa\x1bmple.org", "K7QX2M"},
                  "not a host name: \"exa\\x1Bmple.org\""},
        WrongCase{"HostNameWithASpace",
                  {"--join", "exa mple.org:4000", "K7QX2M"},
                  "not a host name: \"exa mple.org\""}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(CommandLineTest, TheLongestHostNameIsTaken) {
  // Three labels of 63, the longest DNS allows, one of 61 and three dots: 189 + 61 + 3 = 253, the
  // limit for a whole name. The port added below does not count towards it.
  const std::string name = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                           std::string(63, 'c') + "." + std::string(61, 'd');
  // Guards the sum above: a shorter name would pass without testing the limit.
  ASSERT_EQ(name.size(), 253u);
  const CommandLine c = ParseCommandLine({"--join", name + ":4000", "K7QX2M"}, 1);
  EXPECT_EQ(c.mode, Mode::kJoin);
  EXPECT_EQ(c.host, name);
}

// Play through a relay: the relay's options anywhere after the mode, each once.
struct RelayCase {
  // An empty relay, relayCa or invitation in a row that is not kWrong means the field must come
  // back empty.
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
  // Stops at a wrong mode, as the fields below would then be compared for a different kind of
  // start.
  ASSERT_EQ(c.mode, p.mode);
  if (c.mode == Mode::kWrong) {
    EXPECT_FALSE(c.wrong.empty());
    // What the other fields hold after a refusal is left open.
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
        RelayCase{"OnlineAtARelay",
                  {"--online", "wss://relay.example/relay"},
                  Mode::kOnline,
                  "wss://relay.example/relay",
                  "",
                  ""},
        RelayCase{"OnlineWithItsCa",
                  {"--online", "--relay-ca", "ca.pem", "wss://r"},
                  Mode::kOnline,
                  "wss://r",
                  "ca.pem",
                  ""},
        RelayCase{"OnlineRelayAsOption",
                  {"--online", "--relay", "ws://r"},
                  Mode::kOnline,
                  "ws://r",
                  "",
                  ""},
        RelayCase{"OnlineRelayTwice",
                  {"--online", "ws://a", "--relay", "ws://b"},
                  Mode::kWrong,
                  "",
                  "",
                  ""},
        RelayCase{"OnlineTwoRelays", {"--online", "ws://a", "ws://b"}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineCaWithoutFile", {"--online", "--relay-ca"}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineCaEmpty", {"--online", "--relay-ca", ""}, Mode::kWrong, "", "", ""},
        RelayCase{"OnlineCaTwice",
                  {"--online", "--relay-ca", "a", "--relay-ca", "b"},
                  Mode::kWrong,
                  "",
                  "",
                  ""},
        RelayCase{"OnlineUnknownOption", {"--online", "--fast"}, Mode::kWrong, "", "", ""},
        RelayCase{"JoinALink",
                  {"--join", "https://antipodes.example/#room=0Z7QX2MVT9"},
                  Mode::kJoinRoom,
                  "",
                  "",
                  "https://antipodes.example/#room=0Z7QX2MVT9"},
        RelayCase{"JoinACodeAtARelay",
                  {"--join", "0Z7QX-2MVT9", "--relay", "ws://r:9/relay"},
                  Mode::kJoinRoom,
                  "ws://r:9/relay",
                  "",
                  "0Z7QX-2MVT9"},
        RelayCase{"JoinWithItsCa",
                  {"--join", "--relay-ca", "ca.pem", "0Z7QX2MVT9"},
                  Mode::kJoinRoom,
                  "",
                  "ca.pem",
                  "0Z7QX2MVT9"},
        RelayCase{
            "JoinRelayWithoutUrl", {"--join", "0Z7QX2MVT9", "--relay"}, Mode::kWrong, "", "", ""},
        RelayCase{"JoinNothing", {"--join"}, Mode::kWrong, "", "", ""}),
    CaseName());

// The first table also joins with a code in small letters but compares only mode, port and host,
// so the code itself is checked here.
TEST(CommandLineTest, TheJoinCodeIsReadInCapitals) {
  EXPECT_EQ(ParseCommandLine({"--join", "h", "k7qx2m"}, 1).code, "K7QX2M");
}

}  // namespace
