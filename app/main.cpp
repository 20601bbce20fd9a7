// Antipodes: a turn-based artillery duel on both sides of the ground.
#include <cstdio>
#include <exception>

#include "app/command_line.h"
#include "app/game.h"
#include "net/net_setup.h"
#include "platform/platform.h"
#include "platform/shipped_backend.h"

namespace {

int Play(const CommandLine& line) {
  using Mode = CommandLine::Mode;
  if (line.mode == Mode::kHost && platform::HostNetGame(line.port) != 0) return 1;
  if (line.mode == Mode::kJoin && platform::JoinNetGame(line.host, line.port, line.code) != 0)
    return 1;
  if (line.mode == Mode::kOnline)
    if (const int status = platform::HostOnlineGame(line.relay, line.relayCa); status != 0)
      return status;
  if (line.mode == Mode::kJoinRoom)
    if (const int status = platform::JoinOnlineGame(line.invitation, line.relay, line.relayCa);
        status != 0)
      return status;
  const int status = RunGame();
  platform::End();  // restores the desktop and ends with status 0
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(
      std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), platform::kDefaultNetPort);
  using Mode = CommandLine::Mode;
  if (line.mode == Mode::kWrong ||
      (line.mode == Mode::kJoin && !platform::ValidJoinCode(line.code))) {
    std::fprintf(stderr, "antipodes: %s\n%s",
                 line.mode == Mode::kWrong ? line.wrong.c_str() : kNotACode, kUsage);
    return 2;
  }
  if (line.mode == Mode::kHelp) {
    std::printf("%s", kUsage);
    return 0;
  }
  platform::InstallBackend(platform::MakeShippedBackend());
#if defined(__cpp_exceptions)  // the page is built without them: nothing there throws
  try {
    return Play(line);
  } catch (const std::exception& failure) {
    platform::EndForWantOf(failure);  // what ran out, in one line, and status 1
  }
#else
  return Play(line);
#endif
}
