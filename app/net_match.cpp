/*
 * Ties the main loop's match frames to the other copy of the game: BeginMatchFrame comes before
 * input is polled, EndMatchFrame after the logic, then CatchUpMatchFrame, whose true answer calls
 * for another poll, logic step and EndMatchFrame.
 */
#include "app/net_match.h"

#include "battle/match_hash.h"
#include "battle/team.h"
#include "net/net_play.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"

using namespace platform;

namespace {

void BackToMenu() {
  gameOn = 0;
  PlaySound(sfxNoSelect);
}

}  // namespace

bool BeginMatchFrame() {
  if (!NetInMatch()) return true;
  const bool localOnTurn = TTeam::SlotOf(TTeam::turn) == NetLocalSlot();
  switch (NetBeginFrame(localOnTurn, ScreenAtRest())) {
    case NetStep::kRun:
      return true;
    case NetStep::kWait:
      // The frame's own Escape test does not run while it waits.
      if (KeyHit(kKeyEscape) != 0) {
        NetLeaveMatch();
        BackToMenu();
        return true;
      }
      return false;
    case NetStep::kEnded:
      BackToMenu();
      return true;
  }
  return true;
}

bool AttractGivesWay() { return demoMode != 0 && NetConnected(); }

bool CatchUpMatchFrame() {
  if (gameOn == 0 || !NetInMatch() || !NetFrameHeldAhead()) return false;
  // Only the watching side catches up, so the call below can pass false for the local turn.
  if (TTeam::SlotOf(TTeam::turn) == NetLocalSlot()) return false;
  switch (NetBeginFrame(false, ScreenAtRest())) {
    case NetStep::kRun:
      return true;
    case NetStep::kWait:
      return false;
    case NetStep::kEnded:
      BackToMenu();
      return false;
  }
  return false;
}

void EndMatchFrame() {
  if (!NetInMatch()) return;
  std::optional<uint32_t> hash;
  if (NetHashDue()) hash = MatchHash();
  // NetEndFrame is called even when gameOn is already 0; the second test then skips BackToMenu and
  // its sound.
  if (!NetEndFrame(gameOn != 0, hash) && gameOn != 0) BackToMenu();
}
