#pragma once
// What network play has to tell the player now, in words: one line of status,
// set by whichever part knows (the host's wait, the joiner's connection, the
// session's notices) and read by the game each frame to show on the screen. It
// is the same line the terminal is told; the terminal keeps being told too.
#include <string>
#include <string_view>

namespace platform {

enum class NetStatusKind {
  kNone,        // nothing to say: the screen shows nothing
  kWaiting,     // a host waits for the other player, with the code to join by
  kConnecting,  // a joiner reaches for a host
  kConnected,   // the two copies are connected, at the menu
  kRefused,     // the other side turned this one away: the reason
  kEnded,       // the other player has left, the link is lost, the copies disagreed
};

struct NetStatus {
  NetStatusKind kind = NetStatusKind::kNone;
  std::string text;  // the words, as the terminal has them
  std::string code;  // the join code another player needs, or empty
};

// Replaces the status line; `code` shows beside it while it stands.
void SetNetStatus(NetStatusKind kind, std::string_view text, std::string_view code = {});
// Nothing more to say (a match has started).
void ClearNetStatus();
// The status line now; kind kNone when there is none.
const NetStatus& CurrentNetStatus();

}  // namespace platform
