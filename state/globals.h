#pragma once
// The game's state: every module-level global and the values shared by all objects
// of a battle type, held in one object. Its default member initialisers are the
// values at load, written once; ResetGlobals() puts a fresh object in its place
// (tests start each case from there). The game reaches each value by the name it
// has always had (gameOn, level, team, shot, TTeam::turn, ...), a reference into
// that object. This folder sits below every other game folder: it knows the battle
// types only by name.
#include <array>
#include <memory>

#include "platform/platform.h"

class TLevel;
class TTeam;
class TShot;

// The aim's power, a launch speed in pixels per frame: every turn starts at
// kStartPower, and neither a player nor the computer shoots faster than kMaxPower.
inline constexpr float kStartPower = 16.0f;
inline constexpr float kMaxPower = 32.0f;

// Shared by both teams: they describe the team on turn. Seen as TTeam's statics.
struct TTeamShared {
  int turn = -1;              // vert of the team on turn
  float angle = 0.0f;         // aim, degrees
  float power = kStartPower;  // launch speed, pixels per frame
  int dMode = 0;              // 1 while the mouse drags the aim
  float scale = 1.0f;         // selection marker's scale
  platform::ImagePtr imgHud, imgSel;
};

// Seen as TMan::img.
struct TManShared {
  platform::ImagePtr img;
};

// Seen as TShot::sfxExp, TShot::sfxExp2, TShot::sfxShoot.
struct TShotShared {
  platform::SoundPtr sfxExp, sfxExp2, sfxShoot;
};

struct TGlobals {
  // The desktop, read at start-up; the display is opened at this mode.
  int dWidth = 0, dHeight = 0, dDepth = 0, dHertz = 0;
  platform::TimerPtr timer;  // the 60 Hz frame timer

  int gameOn = 0;          // 1 while a match runs
  int demoMode = 0;        // 1 while the running match is attract mode
  int demoCount = 0;       // intro frames, then menu frames towards attract mode
  float credAlpha = 0.0f;  // fade of the credits image and of the menu
  int fade = 1;            // intro fade direction: 1 in, -1 out
  int victory = 0;         // victory hop counter, 0 until a side is wiped out

  platform::ImagePtr imgCredits, imgMenu;
  platform::ImagePtr imgHelp1, imgHelp2, imgHelp3, imgHelp4, imgHelp5, imgHelp6, imgHelp7;
  platform::ImagePtr imgLetters;  // lettering.png, for the game's own words
  platform::SoundPtr sfxSelect, sfxNoSelect, sfxFlip, sfxMusic;
  platform::ChannelPtr chnMusic;
  float volMusic = 0.0f;

  int screenRot = 0, screenTarget = 0;  // shown and wanted rotation, degrees
  int mHit = 0, mDown = 0;              // left-button presses this frame, button held
  float mX = 0.0f, mY = 0.0f;           // pointer in canvas units, rotation undone
  int borderMode = 0;                   // 0: whole-number scale, 1: exact fit

  std::shared_ptr<TLevel> level;
  std::array<std::shared_ptr<TTeam>, 2> team;
  std::shared_ptr<TShot> shot;

  std::array<int, 3> argb{}, red{}, green{}, blue{};  // the palette

  TTeamShared teamShared;
  TManShared manShared;
  TShotShared shotShared;
};

extern TGlobals globals;

// Puts every global, including the battle types' shared values, back to its value
// at load and releases the objects they hold.
void ResetGlobals();

// The names. Each is bound once, to a member of an object that never moves, so
// the compiler reads it as that member itself.
inline int& dWidth = globals.dWidth;
inline int& dHeight = globals.dHeight;
inline int& dDepth = globals.dDepth;
inline int& dHertz = globals.dHertz;
inline platform::TimerPtr& timer = globals.timer;

inline int& gameOn = globals.gameOn;
inline int& demoMode = globals.demoMode;
inline int& demoCount = globals.demoCount;
inline float& credAlpha = globals.credAlpha;
inline int& fade = globals.fade;
inline int& victory = globals.victory;

inline platform::ImagePtr& imgCredits = globals.imgCredits;
inline platform::ImagePtr& imgMenu = globals.imgMenu;
inline platform::ImagePtr& imgHelp1 = globals.imgHelp1;
inline platform::ImagePtr& imgHelp2 = globals.imgHelp2;
inline platform::ImagePtr& imgHelp3 = globals.imgHelp3;
inline platform::ImagePtr& imgHelp4 = globals.imgHelp4;
inline platform::ImagePtr& imgHelp5 = globals.imgHelp5;
inline platform::ImagePtr& imgHelp6 = globals.imgHelp6;
inline platform::ImagePtr& imgHelp7 = globals.imgHelp7;
inline platform::ImagePtr& imgLetters = globals.imgLetters;
inline platform::SoundPtr& sfxSelect = globals.sfxSelect;
inline platform::SoundPtr& sfxNoSelect = globals.sfxNoSelect;
inline platform::SoundPtr& sfxFlip = globals.sfxFlip;
inline platform::SoundPtr& sfxMusic = globals.sfxMusic;
inline platform::ChannelPtr& chnMusic = globals.chnMusic;
inline float& volMusic = globals.volMusic;

inline int& screenRot = globals.screenRot;
inline int& screenTarget = globals.screenTarget;
inline int& mHit = globals.mHit;
inline int& mDown = globals.mDown;
inline float& mX = globals.mX;
inline float& mY = globals.mY;
inline int& borderMode = globals.borderMode;

inline std::shared_ptr<TLevel>& level = globals.level;
inline std::array<std::shared_ptr<TTeam>, 2>& team = globals.team;
inline std::shared_ptr<TShot>& shot = globals.shot;

inline std::array<int, 3>& argb = globals.argb;
inline std::array<int, 3>& red = globals.red;
inline std::array<int, 3>& green = globals.green;
inline std::array<int, 3>& blue = globals.blue;
