#pragma once
// Network play as the game sees it: whether another copy is connected, the
// networked match's start, and its frames. While a networked match frame runs,
// the polled input the match reads (the left button, the pointer on the canvas,
// the aim, walk and fire keys, and the timer's ticks) answers from that frame's
// record, the same on both copies; the keys of the local view (Enter, F, F10, H,
// F1, the digits, Escape) and the quit request stay the local player's own.
// Without a connection every call answers as if there were none.
#include <cstdint>
#include <optional>

namespace platform {

bool NetConnected();
// The team slot the local player has in a networked match: the host 1, the joiner 0.
int NetLocalSlot();
// The two-player plate was clicked: the networked match starts on both copies.
// False (the player is told why) while the other copy plays against the computer.
bool NetRequestMatch();
// The local player starts a match against the computer (true) or is back at the
// menu (false): while connected the other copy is told, and waits for the menu.
void NetPlayAlone(bool alone);
// At the menu: true once, with the match's seed, when a networked match starts.
bool NetTakeMatchStart(int64_t& seed);
bool NetInMatch();

enum class NetStep { kRun, kWait, kEnded };
// Before a networked match frame reads its input. kRun: the frame runs (on the
// local input, sent to the other side, or on the other side's). kWait: the other
// side's input for it is not here yet; the frame waits, drawn as it stands.
// kEnded: the match is over here (left by the other side, lost link, out of sync).
NetStep NetBeginFrame(bool localOnTurn, bool viewAtRest);
// After a networked match frame ran: `hash` of the match state when NetHashDue()
// said so, and whether the match goes on here. False when it is over.
bool NetHashDue();
// After a networked match frame: the other side's input for the next two frames
// is here already, so this copy has fallen behind and may run the next at once.
bool NetFrameHeldAhead();
bool NetEndFrame(bool goesOn, std::optional<uint32_t> hash);
// The local player left the match between frames (Escape while waiting).
void NetLeaveMatch();
// During a networked frame: its input is the other side's, and whether that
// side's own view stood still when it was read.
bool NetInputIsRemote();
bool NetSenderViewAtRest();

}  // namespace platform
