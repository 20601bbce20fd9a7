// Network play over a lockstep session: the session's service, the frame
// records, and the answers the match's input queries get from them.
#include "net/session_play.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "net/input_record.h"
#include "net/net_lobby.h"
#include "net/net_status.h"
#include "net/play.h"
#include "platform/backend.h"
#include "platform/input/frame_source.h"
#include "platform/layer/frame_hook.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Every notice of a session in play ends a match or the session: the terminal is
// told, and the screen shows the latest until a match starts.
void PrintNotices(net::Session& s) {
  for (const std::string& line : s.TakeNotices()) {
    std::fprintf(stderr, "antipodes: %s\n", line.c_str());
    SetNetStatus(NetStatusKind::kEnded, line);
  }
  for (const std::string& line : s.TakeNews()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The local player's input for the frame, read once at its start: everything the
// match reads in the frame comes from here, on both copies alike.
net::InputRecord ReadLocalInput(bool viewAtRest) {
  InputState& in = PumpedInput();
  net::InputRecord r;
  CanvasMouse(r.x, r.y);
  // The other copy refuses a record beyond these bounds; both use the clamped one.
  r.x = std::clamp(r.x, -net::kMaxCoordinate, net::kMaxCoordinate);
  r.y = std::clamp(r.y, -net::kMaxCoordinate, net::kMaxCoordinate);
  r.mouseHits = static_cast<uint8_t>(std::min<int>(in.mouseHits, net::kMaxHits));
  in.mouseHits = 0;
  r.mouseDown = in.ButtonHeld();
  // Space stays pending until the match asks for it, as it does in a local game.
  r.spaceHits = static_cast<uint8_t>(std::min<int>(in.keyHits[kKeySpace], net::kMaxHits));
  for (size_t i = 0; i < net::kMatchKeys.size(); ++i)
    if (in.Held(net::kMatchKeys[i])) r.keysDown |= static_cast<uint16_t>(1u << i);
  r.viewAtRest = viewAtRest;
  return r;
}

// What the spectator clicks or types while the other side is on turn counts for
// nothing, now or when the turn comes back.
void DropLocalMatchInput() {
  InputState& in = PumpedInput();
  in.mouseHits = 0;
  in.keyHits[kKeySpace] = 0;
}

// One connected game: the session, whether the game runs a networked match,
// and the record its input queries answer from while a match frame runs.
class SessionPlay final : public net::Play, public FrameInputSource {
 public:
  explicit SessionPlay(std::shared_ptr<net::Session> session) : session_(std::move(session)) {}

  // Lets the session read and send; every frame and while waiting.
  void Service() {
    session_->Service(CurrentBackend().NowNs());
    PrintNotices(*session_);
  }

  // --- the game's view ---
  bool Connected() const override { return session_->Connected(); }
  int LocalSlot() const override { return session_->LocalSlot(); }
  bool RequestMatch() override {
    const bool taken = session_->RequestMatch();
    PrintNotices(*session_);
    return taken;
  }
  void PlayAlone(bool alone) override { session_->SetBusy(alone); }

  bool TakeMatchStart(int64_t& seed) override {
    if (!Connected()) return false;
    const std::optional<uint32_t> s = session_->TakeMatchStart();
    if (!s) return false;
    seed = *s;
    inMatch_ = true;
    return true;
  }

  // The game hears of a match's end from BeginFrame or EndFrame, even when the
  // session ended it in between (a lost link).
  bool InMatch() const override { return inMatch_; }

  NetStep BeginFrame(bool localOnTurn, bool viewAtRest) override {
    if (!inMatch_) {
      MatchOver();
      return NetStep::kEnded;
    }
    StopAnswering();
    Service();
    const net::InputRecord local = localOnTurn ? ReadLocalInput(viewAtRest) : net::InputRecord{};
    if (!localOnTurn) DropLocalMatchInput();
    net::InputRecord use;
    const int frame = static_cast<int>(session_->Frame());
    const net::Session::Step step = session_->BeginFrame(localOnTurn, local, use);
    PrintNotices(*session_);
    if (step == net::Session::Step::kEnded) {
      MatchOver();
      return NetStep::kEnded;
    }
    // A waiting frame still shows the other side's pointer where it last was.
    if (step == net::Session::Step::kWait) {
      record_.mouseHits = record_.spaceHits = 0;
    } else {
      record_ = use;
      ticks_ = frame;
    }
    answering_ = true;
    remote_ = !localOnTurn;
    if (step == net::Session::Step::kRun && localOnTurn) Service();  // the record goes out now
    return step == net::Session::Step::kRun ? NetStep::kRun : NetStep::kWait;
  }

  bool HashDue() const override { return (session_->Frame() + 1) % net::kCheckEvery == 0; }
  bool FrameHeldAhead() const override { return inMatch_ && session_->HeldAhead(); }

  bool EndFrame(bool goesOn, std::optional<uint32_t> hash) override {
    if (!inMatch_) return false;
    const bool on = session_->EndFrame(goesOn, hash);
    PrintNotices(*session_);
    if (!on) MatchOver();
    return on;
  }

  void Leave() override {
    session_->Leave();
    MatchOver();
  }

  bool InputIsRemote() const override { return answering_ && remote_; }
  bool SenderViewAtRest() const override { return !answering_ || record_.viewAtRest; }

  // --- the layer's frame input source: the record of the frame running ---
  bool Answering() const override { return answering_; }
  bool FromThisMachine() const override { return !remote_; }
  void Pointer(float& x, float& y) const override {
    x = record_.x;
    y = record_.y;
  }
  bool ButtonDown() const override { return record_.mouseDown; }
  int TakeButtonHits() override { return std::exchange(record_.mouseHits, 0); }
  int TakeSpaceHits() override { return std::exchange(record_.spaceHits, 0); }
  bool KeyHeld(int key, bool& held) const override {
    const int bit = net::MatchKeyBit(key);
    if (bit < 0) return false;
    held = (record_.keysDown >> bit & 1) != 0;
    return true;
  }
  int Ticks() const override { return ticks_; }

 private:
  void StopAnswering() {
    answering_ = false;
    remote_ = false;
  }
  void MatchOver() {
    StopAnswering();
    inMatch_ = false;
  }

  std::shared_ptr<net::Session> session_;
  bool inMatch_ = false;    // the game runs a networked match, until told it is over
  bool answering_ = false;  // the match's input comes from `record_`
  bool remote_ = false;     // ...which is the other side's
  net::InputRecord record_;
  int ticks_ = 0;  // the match's clock for this frame
};

// What network play runs each frame, the set-up then the session: the frame
// hook holds them (so each copy of the game in a test keeps its own), and
// these name them for the next installation.
struct Installed {
  std::weak_ptr<NetLobby> lobby;
  std::weak_ptr<SessionPlay> play;
};
Installed& Current() {
  static Installed installed;
  return installed;
}

void InstallHook(std::shared_ptr<NetLobby> lobby, std::shared_ptr<SessionPlay> play) {
  Current() = {lobby, play};
  if (!lobby && !play) return InstallFrameHook({});
  InstallFrameHook([lobby, play] {
    if (lobby) lobby->Pass(CurrentBackend().NowNs());
    if (play) play->Service();
  });
}

// What answers the game for the rest of a networked match whose session was
// taken away (the player left the room): the match ends at its next frame, as
// a lost link ends it, instead of going on as a local one. Then it answers as
// a game alone.
class EndedPlay final : public net::Play {
 public:
  explicit EndedPlay(int slot) : slot_(slot) {}
  bool Connected() const override { return false; }
  int LocalSlot() const override { return slot_; }
  bool RequestMatch() override { return false; }
  void PlayAlone(bool) override {}
  bool TakeMatchStart(int64_t&) override { return false; }
  bool InMatch() const override { return inMatch_; }
  NetStep BeginFrame(bool, bool) override {
    inMatch_ = false;
    return NetStep::kEnded;
  }
  bool HashDue() const override { return false; }
  bool FrameHeldAhead() const override { return false; }
  bool EndFrame(bool, std::optional<uint32_t>) override { return inMatch_ = false; }
  void Leave() override { inMatch_ = false; }
  bool InputIsRemote() const override { return false; }
  bool SenderViewAtRest() const override { return true; }

 private:
  int slot_;
  bool inMatch_ = true;
};

}  // namespace

void InstallNetSession(std::shared_ptr<net::Session> session) {
  std::shared_ptr<SessionPlay> play =
      session ? std::make_shared<SessionPlay>(std::move(session)) : nullptr;
  const std::shared_ptr<net::Play>& before = net::InstalledPlay();
  if (!play && before && before->InMatch())
    net::InstalledPlay() = std::make_shared<EndedPlay>(before->LocalSlot());
  else
    net::InstalledPlay() = play;
  InstallFrameInputSource(play);
  InstallHook(Current().lobby.lock(), play);
}

void InstallNetLobby(std::shared_ptr<NetLobby> lobby) {
  InstallHook(std::move(lobby), Current().play.lock());
}

}  // namespace platform
