#pragma once
// Rules that hold in every frame of every match, checked between the steps of the
// main loop's match frame on the headless platform, and a random player who drives a
// human team through the polled input the way a person at the keyboard and mouse
// would (HUD buttons, the aim marker, held and tapped keys). Used by the invariants
// test and by the soak program.
//
// The rules:
//  - every man stays within columns 1 to 397 (placed at 2 to 397, a step never
//    leaves 1 to 397);
//  - TTeam::power lies within 0 to 32 after every team's step (the control steps);
//  - one shot at a time: a step launches at most one, never while a shot is in play,
//    and only the team on turn owns the shot in play;
//  - the turn changes only in the frame a shot has finished, through AdvTurn (which
//    leaves its mark: power 16 and the aim straight away from the team's ground);
//  - the selected man of the team on turn is alive;
//  - a shot kills only men of the side it was not fired by.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/headless/headless_backend.h"
#include "platform/input/keys.h"
#include "platform/layer/layer_state.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "state/globals.h"

namespace match_invariants {

enum Rule {
  kManInField,
  kPowerInRange,
  kOneShot,
  kTurnByAdvTurn,
  kSelectedAlive,
  kOwnKill,
  kRuleCount
};

inline const char* RuleName(int rule) {
  static const char* const kNames[kRuleCount] = {"man outside columns 1..397",
                                                 "power outside 0..32",
                                                 "more than one shot",
                                                 "turn changed outside AdvTurn",
                                                 "selected man of the team on turn is dead",
                                                 "man killed by his own side's shot"};
  return rule >= 0 && rule < kRuleCount ? kNames[rule] : "?";
}

struct Broken {
  int rule;
  int64_t frame;
  std::string detail;
};

// A person at the keyboard and mouse, pressing at random but mostly where it
// matters: the buttons of the HUD bars, the aim marker (then dragging it), and the
// keys of the player controls held for a while or tapped.
class RandomPlayer {
 public:
  explicit RandomPlayer(uint32_t seed) : rng_(seed) {}

  // Input for the coming frame, written where the backend's events would put it.
  void Step() {
    platform::InputState& in = platform::Layer().input;
    for (const int key : kHeldKeys) {
      if (in.keyDown[key] ? Chance(0.08) : Chance(0.006)) {
        if (in.keyDown[key])
          in.Release(key);
        else
          in.Press(key);
      }
    }
    for (const int key : kTappedKeys) {
      if (in.keyDown[key])
        in.Release(key);
      else if (Chance(key == platform::kKeySpace ? 0.004 : 0.001))
        in.Press(key);
    }
    if (in.mouseDown) {
      if (--holdFrames_ <= 0) {
        in.mouseDown = false;
      } else if (Chance(0.5)) {
        // Dragging: the aim follows, or a walk button is slid onto or off.
        dragX_ += Uniform(-6.0f, 6.0f);
        dragY_ += Uniform(-6.0f, 6.0f);
        MoveTo(dragX_, dragY_);
      }
    } else if (Chance(0.0005) && team[0] && team[1]) {
      // Both ways of firing in one frame: a quick click on FIRE and Space.
      const TTeam& t = *team[1 - std::max(TTeam::turn, 0)];
      MoveTo(200.0f, static_cast<float>(t.hudY) + 8.0f);
      ++in.mouseHits;
      in.Press(platform::kKeySpace);
    } else if (Chance(0.03)) {
      AimAtTarget();
      if (Chance(0.2)) {
        // Pressed and let go between two frames: the frame sees the hit, not the button.
        ++in.mouseHits;
      } else if (Chance(0.8)) {
        ++in.mouseHits;
        in.mouseDown = true;
        holdFrames_ = Chance(0.5) ? 1 : 1 + static_cast<int>(rng_() % 90);
      }
    }
  }

 private:
  static constexpr std::array<int, 9> kHeldKeys = {
      platform::kKeyLeftShift, platform::kKeyT,    platform::kKeyG,
      platform::kKeyV,         platform::kKeyB,    platform::kKeyC,
      platform::kKeyN,         platform::kKeyLeft, platform::kKeyRight};
  static constexpr std::array<int, 5> kTappedKeys = {platform::kKeySpace, platform::kKeyEnter,
                                                     platform::kKeyF, platform::kKeyF10,
                                                     platform::kKey0 + 3};

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

  void AimAtTarget() {
    const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    const int onTurn = 1 - std::max(TTeam::turn, 0);
    float x = Uniform(0, 400), y = Uniform(0, 400);
    if (r < 0.45 && team[0] && team[1]) {
      // A button of a bar, mostly of the team on turn; EXIT rarely, as people do.
      static constexpr std::array<float, 6> kButtons = {174, 200, 225, 374, 174, 25};
      const int b =
          static_cast<int>(rng_() % (Chance(0.1) ? kButtons.size() : kButtons.size() - 1));
      const TTeam& t = *team[Chance(0.85) ? onTurn : 1 - onTurn];
      x = kButtons[b] + Uniform(-6, 6);
      y = static_cast<float>(t.hudY) + Uniform(-1, 17);
    } else if (r < 0.8 && team[onTurn]) {
      // The aim marker's grab square, or just beside it.
      const TTeam& t = *team[onTurn];
      const TMan& m = *t.men[t.nMan];
      x = static_cast<float>(m.x + 1 + TTeam::power * platform::Cos(TTeam::angle)) + Uniform(-6, 6);
      y = static_cast<float>(m.y + 6 * t.vert + 0.5 + TTeam::power * platform::Sin(TTeam::angle)) +
          Uniform(-6, 6);
    }
    dragX_ = x;
    dragY_ = y;
    MoveTo(x, y);
  }

  // A canvas point to drawable pixels with the rotation in force, as a person aims
  // at what is shown.
  static void MoveTo(float x, float y) {
    platform::LayerState& l = platform::Layer();
    l.screen.ToPixels(x + l.draw.originX, y + l.draw.originY, l.input.mouseX, l.input.mouseY);
  }

  std::mt19937 rng_;
  int holdFrames_ = 0;
  float dragX_ = 0, dragY_ = 0;
};

// Runs match frames and checks the rules between their steps. Shots launched are
// counted through the launch sound, so TShot::sfxShoot must be loaded.
class Checker {
 public:
  explicit Checker(platform::HeadlessBackend& backend) : backend_(backend) {}

  // Right after InitGame, whose AdvTurn gave the first turn.
  void Begin() {
    frame_ = 0;
    CheckAdvTurnMark("InitGame");
    CheckAlways("InitGame");
  }

  // One frame as the main loop runs it in a match (without the drawing), with the
  // rules checked after each step. With a player, its input comes first.
  void Frame(RandomPlayer* player) {
    ++frame_;
    if (player) player->Step();
    PollMouse();
    Step("terrain", false, [] { level->Logic(); });
    Step("team 0", true, [] { team[0]->Logic(); });
    Step("team 1", true, [] { team[1]->Logic(); });
    if (shot) Step("shot", false, [] { shot->Logic(); });
    if ((demoMode != 0 && mHit != 0) || platform::KeyHit(platform::kKeyEscape)) gameOn = 0;
    DoScreen();
    backend_.AdvanceClock(16'666'667);  // the frame timer's tick: men walk on odd ticks
    backend_.Sounds().played.clear();
  }

  const std::vector<Broken>& broken() const { return broken_; }
  std::array<int64_t, kRuleCount> counts{};
  int64_t shotsLaunched = 0;

 private:
  // control: a team's step, where the player's controls or the computer player run.
  template <typename F>
  void Step(const char* name, bool control, F&& step) {
    const int turnBefore = TTeam::turn;
    const std::weak_ptr<TShot> shotBefore = shot;  // a weak reference keeps no shot alive
    const bool hadShot = shot != nullptr;
    std::array<std::array<int, 8>, 2> liveBefore{};
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 8; ++i) liveBefore[t][i] = team[t]->men[i]->live;
    const size_t soundsBefore = backend_.Sounds().played.size();

    step();

    // Launches, told by their sound.
    int launched = 0;
    const auto& played = backend_.Sounds().played;
    for (size_t i = soundsBefore; i < played.size(); ++i)
      launched += TShot::sfxShoot && played[i].sound == TShot::sfxShoot->Name();
    shotsLaunched += launched;
    if (launched > 1)
      Break(kOneShot, name, "launched " + std::to_string(launched) + " shots in one step");
    if (hadShot && (launched > 0 || (shot && shot != shotBefore.lock())))
      Break(kOneShot, name, "launched a shot while one was in play");
    if (shot && shot->team != TTeam::turn)
      Break(kOneShot, name, "the shot in play belongs to the team not on turn");

    const bool finished = hadShot && !shot;
    if (TTeam::turn != turnBefore && !finished)
      Break(kTurnByAdvTurn, name,
            "turn " + std::to_string(turnBefore) + " -> " + std::to_string(TTeam::turn));
    if (finished) CheckAdvTurnMark(name);

    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 8; ++i) {
        if (liveBefore[t][i] == 0 || team[t]->men[i]->live != 0) continue;
        if (!shot || shot->hit != 1 || team[t]->vert != -shot->team)
          Break(kOwnKill, name,
                "man " + std::to_string(i) + " of team " + std::to_string(t) + " died");
      }

    if (control && !(TTeam::power >= 0.0f && TTeam::power <= 32.0f))
      Break(kPowerInRange, name, "power " + std::to_string(TTeam::power));
    CheckAlways(name);
  }

  void CheckAlways(const char* name) {
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 8; ++i) {
        const int x = team[t]->men[i]->x;
        if (x < 1 || x > 397)
          Break(kManInField, name,
                "team " + std::to_string(t) + " man " + std::to_string(i) + " at x " +
                    std::to_string(x));
      }
    const TTeam& onTurn = *team[1 - std::max(TTeam::turn, 0)];
    if (onTurn.men[onTurn.nMan]->live != 1)
      Break(kSelectedAlive, name,
            "team on turn " + std::to_string(TTeam::turn) + ", man " + std::to_string(onTurn.nMan));
  }

  void CheckAdvTurnMark(const char* name) {
    if (TTeam::power != 16.0f || TTeam::angle != static_cast<float>(90 * TTeam::turn) ||
        (TTeam::turn != 1 && TTeam::turn != -1)) {
      std::ostringstream s;
      s << "turn " << TTeam::turn << " began with power " << TTeam::power << ", angle "
        << TTeam::angle;
      Break(kTurnByAdvTurn, name, s.str());
    }
  }

  void Break(int rule, const char* step, const std::string& detail) {
    ++counts[rule];
    if (broken_.size() < 20) broken_.push_back({rule, frame_, std::string(step) + ": " + detail});
  }

  platform::HeadlessBackend& backend_;
  int64_t frame_ = 0;
  std::vector<Broken> broken_;
};

}  // namespace match_invariants
