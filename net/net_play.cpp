// The layer's side of network play: the session's service, the frame records,
// and the answers the match's input queries get from them.
#include "net/net_play.h"

#include <algorithm>
#include <cstdio>

#include "platform/layer/layer_state.h"
#include "platform/platform.h"

namespace platform {
namespace {

NetPlayState& Net() { return Layer().net; }

void PrintNotices(net::Session& s) {
  for (const std::string& line : s.TakeNotices()) std::fprintf(stderr, "antipodes: %s\n", line.c_str());
  for (const std::string& line : s.TakeNews()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The local player's input for the frame, read once at its start: everything the
// match reads in the frame comes from here, on both copies alike.
net::InputRecord ReadLocalInput(bool viewAtRest) {
  InputState& in = Layer().input;
  CurrentBackend().PumpEvents(in);
  net::InputRecord r;
  CanvasMouse(r.x, r.y);
  // The other copy refuses a pointer beyond these bounds; both use the clamped one.
  constexpr float kBound = 100000.0f;
  r.x = std::clamp(r.x, -kBound, kBound);
  r.y = std::clamp(r.y, -kBound, kBound);
  r.mouseHits = static_cast<uint8_t>(std::min(in.mouseHits, 15));
  in.mouseHits = 0;
  r.mouseDown = in.ButtonHeld();
  // Space stays pending until the match asks for it, as it does in a local game.
  r.spaceHits = static_cast<uint8_t>(std::min(in.keyHits[kKeySpace], 15));
  for (size_t i = 0; i < net::kMatchKeys.size(); ++i)
    if (in.Held(net::kMatchKeys[i])) r.keysDown |= static_cast<uint16_t>(1u << i);
  r.viewAtRest = viewAtRest;
  return r;
}

// What the spectator clicks or types while the other side is on turn counts for
// nothing, now or when the turn comes back.
void DropLocalMatchInput() {
  InputState& in = Layer().input;
  CurrentBackend().PumpEvents(in);
  in.mouseHits = 0;
  in.keyHits[kKeySpace] = 0;
}

void StopAnswering() {
  Net().answering = false;
  Net().remote = false;
}

void MatchOver() {
  StopAnswering();
  Net().inMatch = false;
}

}  // namespace

void InstallNetSession(std::shared_ptr<net::Session> session) {
  Net() = NetPlayState{};
  Net().session = std::move(session);
}

void ServiceNet() {
  net::Session* s = Net().session.get();
  if (!s) return;
  s->Service(CurrentBackend().NowNs());
  PrintNotices(*s);
}

net::InputRecord* MatchInput() { return Net().answering ? &Net().record : nullptr; }

bool NetTicks(int& ticks) {
  if (!Net().answering) return false;
  ticks = Net().ticks;
  return true;
}

bool NetConnected() { return Net().session && Net().session->Connected(); }
int NetLocalSlot() { return Net().session ? Net().session->LocalSlot() : 0; }

bool NetRequestMatch() {
  if (!Net().session) return false;
  const bool taken = Net().session->RequestMatch();
  PrintNotices(*Net().session);
  return taken;
}

void NetPlayAlone(bool alone) {
  if (Net().session) Net().session->SetBusy(alone);
}

bool NetTakeMatchStart(int64_t& seed) {
  if (!NetConnected()) return false;
  const std::optional<uint32_t> s = Net().session->TakeMatchStart();
  if (!s) return false;
  seed = *s;
  Net().inMatch = true;
  return true;
}

// The game hears of a match's end from NetBeginFrame or NetEndFrame, even when the
// session ended it in between (a lost link).
bool NetInMatch() { return Net().inMatch; }

NetStep NetBeginFrame(bool localOnTurn, bool viewAtRest) {
  NetPlayState& n = Net();
  if (!n.session || !n.inMatch) {
    MatchOver();
    return NetStep::kEnded;
  }
  StopAnswering();
  ServiceNet();
  const net::InputRecord local = localOnTurn ? ReadLocalInput(viewAtRest) : net::InputRecord{};
  if (!localOnTurn) DropLocalMatchInput();
  net::InputRecord use;
  const int frame = static_cast<int>(n.session->Frame());
  const net::Session::Step step = n.session->BeginFrame(localOnTurn, local, use);
  PrintNotices(*n.session);
  if (step == net::Session::Step::kEnded) {
    MatchOver();
    return NetStep::kEnded;
  }
  // A waiting frame still shows the other side's pointer where it last was.
  if (step == net::Session::Step::kWait) {
    n.record.mouseHits = n.record.spaceHits = 0;
  } else {
    n.record = use;
    n.ticks = frame;
  }
  n.answering = true;
  n.remote = !localOnTurn;
  if (step == net::Session::Step::kRun && localOnTurn) ServiceNet();  // the record goes out now
  return step == net::Session::Step::kRun ? NetStep::kRun : NetStep::kWait;
}

bool NetHashDue() {
  return Net().session && (Net().session->Frame() + 1) % net::kCheckEvery == 0;
}

bool NetFrameHeldAhead() { return Net().session && Net().inMatch && Net().session->HeldAhead(); }

bool NetEndFrame(bool goesOn, std::optional<uint32_t> hash) {
  NetPlayState& n = Net();
  if (!n.session || !n.inMatch) return false;
  const bool on = n.session->EndFrame(goesOn, hash);
  PrintNotices(*n.session);
  if (!on) MatchOver();
  return on;
}

void NetLeaveMatch() {
  if (!Net().session) return;
  Net().session->Leave();
  MatchOver();
}

bool NetInputIsRemote() { return Net().answering && Net().remote; }
bool NetSenderViewAtRest() { return !Net().answering || Net().record.viewAtRest; }

}  // namespace platform
