// antipodes-relay's command line: what it takes and what it refuses, and why.
#include <gtest/gtest.h>

#include "relay/command_line.h"

namespace relay {
namespace {

// Runs each row through ReadCommandLine by itself, then checks how accepted options land in the
// server settings, including the defaults of those left out.
TEST(RelayCommandLineTest, EveryArgumentIsCheckedWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    // Only a fragment of the message, so the wording around it may change without breaking the
    // row.
    const char* error;  // empty: taken
    // Address and port are compared for accepted rows only; refused rows hold "" and 0 as fillers.
    const char* address;
    int port;
  } cases[] = {
      {{}, "", "127.0.0.1", 35141},
      {{"--listen", "0.0.0.0:80"}, "", "0.0.0.0", 80},
      {{"--listen", "[::1]:9000"}, "", "::1", 9000},
      {{"--listen", "127.0.0.1:0"}, "", "127.0.0.1", 0},
      {{"--listen"}, "--listen needs a value", "", 0},
      {{"--listen", "localhost:80"}, "is not an IPv4 address", "", 0},
      {{"--listen", "127.0.0.1"}, "has no port", "", 0},
      {{"--listen", "127.0.0.1:65536"}, "is not a number from 0 to 65535", "", 0},
      {{"--listen", "127.0.0.1:-1"}, "is not a number", "", 0},
      {{"--listen", "127.0.0.1:"}, "is not a number", "", 0},
      {{"--listen", "[::1]9000"}, "is not [IPV6]:PORT", "", 0},
      {{"--listen", "[zz]:9000"}, "is not an IPv6 address", "", 0},
      {{"--listen", "127.0.0.1:1", "--listen", "127.0.0.1:2"}, "given twice", "", 0},
      {{"--max-connections", "0"}, "is not a number from 2", "", 0},
      {{"--max-connections", "12abc"}, "is not a number from 2", "", 0},
      {{"--room-wait", "1"}, "", "127.0.0.1", 35141},
      {{"--room-wait", "86400"}, "", "127.0.0.1", 35141},
      {{"--room-wait"}, "--room-wait needs a value", "", 0},
      {{"--room-wait", "0"}, "is not a number of seconds from 1 to 86400", "", 0},
      {{"--room-wait", "86401"}, "is not a number of seconds from 1 to 86400", "", 0},
      {{"--room-wait", "-5"}, "is not a number of seconds", "", 0},
      {{"--room-wait", "2m"}, "is not a number of seconds", "", 0},
      {{"--room-wait", "5", "--room-wait", "6"}, "--room-wait given twice", "", 0},
      {{"--threads", "0"}, "is not a number from 1 to 64", "", 0},
      {{"--threads", "65"}, "is not a number from 1 to 64", "", 0},
      {{"--threads", "2", "--threads", "2"}, "given twice", "", 0},
      {{"--port", "80"}, "unknown argument '--port'", "", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto line = ReadCommandLine(c.args, error);
    // The label takes at most two arguments, and the size check covers rows such as a lone
    // "--listen", which have no second one.
    const std::string name =
        c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    if (*c.error == 0) {
      // An assertion, because the lines below dereference the result; a failure here ends the test
      // and leaves the later rows unrun.
      ASSERT_TRUE(line) << name << ": " << error;
      EXPECT_EQ(line->server.address, c.address) << name;
      EXPECT_EQ(line->server.port, c.port) << name;
    } else {
      EXPECT_FALSE(line) << name;
      EXPECT_NE(error.find(c.error), std::string::npos) << name << ": " << error;
    }
  }
  std::string error;
  // --trust-proxy stands first without a value, so this also shows that it does not swallow the
  // option after it.
  const auto line =
      ReadCommandLine({"--trust-proxy", "--max-connections", "50000", "--room-wait", "5"}, error);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->server.trustProxy);
  EXPECT_EQ(line->server.limits.maxConnections, 50000u);
  // The option is in seconds and the limit in milliseconds: 5 becomes 5000.
  EXPECT_EQ(line->server.limits.waitForJoinMs, 5000);
  EXPECT_EQ(ReadCommandLine({}, error)->server.limits.waitForJoinMs, Limits{}.waitForJoinMs);
  // This command line did not name --threads, so 1 is the default.
  EXPECT_EQ(line->server.threads, 1);
  EXPECT_EQ(ReadCommandLine({"--threads", "4"}, error)->server.threads, 4);
}

// The expected numbers come from a default Limits object, so changing a default without changing
// the help text fails here.
TEST(RelayCommandLineTest, TheHelpNamesTheDefaultsTheRelayHolds) {
  const std::string usage = kUsage;
  const Limits limits;
  EXPECT_NE(usage.find("(default " + std::to_string(limits.maxConnections) + ")"),
            std::string::npos);
  // The help gives this wait in whole seconds, hence the division by 1000, and a semicolon follows
  // the number because the parenthesis goes on.
  EXPECT_NE(usage.find("(default " + std::to_string(limits.waitForJoinMs / 1000) + ";"),
            std::string::npos);
}

}  // namespace
}  // namespace relay
