#pragma once
// Every module-level global of the game, declared in one place. Their values at
// load are the ones ResetGlobals() restores (tests start each case from there).
#include <array>
#include <memory>

#include "platform/platform.h"

class TLevel;
class TTeam;
class TShot;

// The desktop, read at start-up; the display is opened at this mode.
extern int dWidth, dHeight, dDepth, dHertz;
extern platform::TimerPtr timer;  // the 60 Hz frame timer

extern int gameOn;      // 1 while a match runs
extern int demoMode;    // 1 while the running match is attract mode
extern int demoCount;   // intro frames, then menu frames towards attract mode
extern float credAlpha; // fade of the credits image and of the menu
extern int fade;        // intro fade direction: 1 in, -1 out
extern int victory;     // victory hop counter, 0 until a side is wiped out

extern platform::ImagePtr imgCredits, imgMenu;
extern platform::ImagePtr imgHelp1, imgHelp2, imgHelp3, imgHelp4, imgHelp5, imgHelp6, imgHelp7;
extern platform::SoundPtr sfxSelect, sfxNoSelect, sfxFlip, sfxMusic;
extern platform::ChannelPtr chnMusic;
extern float volMusic;

extern int screenRot, screenTarget;  // shown and wanted rotation, degrees
extern int mHit, mDown;              // left-button presses this frame, button held
extern float mX, mY;                 // pointer in canvas units, rotation undone
extern int borderMode;               // 0: whole-number scale, 1: exact fit

extern std::shared_ptr<TLevel> level;
extern std::array<std::shared_ptr<TTeam>, 2> team;
extern std::shared_ptr<TShot> shot;

extern std::array<int, 3> argb, red, green, blue;  // the palette

// Puts every global, including the battle types' shared values, back to its value
// at load and releases the objects they hold.
void ResetGlobals();
