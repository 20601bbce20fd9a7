#pragma once
// Start-up and the main loop.

// The playfield's virtual canvas as start-up maps it: 400 x 400 units in the given
// scaling mode (platform::kBorderWholeScale or platform::kBorderExactFit), centred,
// with drawing coordinates from its top-left corner.
void SetUpCanvas(int mode);
// The display at the desktop's own mode, with that canvas mapped onto it in
// whole-number scaling, or in exact fit on a touch screen.
void OpenGameDisplay();
// The start-up colour scheme, installed over a palette that is all zeros.
void InstallStartupPalette();
// Start-up steps up to entering the main loop (registration, sounds, display,
// intro, timer, orientation, palette): BeginStartup, the intro, FinishStartup.
void Startup();
// The steps before the intro (up to the display and the background sounds) and
// after it (the timer, the menu's sounds, orientation, palette).
void BeginStartup();
void FinishStartup();
// One pass of the main loop; false once the system has asked the program to quit.
bool MainLoopPass();
// Start-up, then passes until the quit request; returns the exit status (in a
// browser the program ends when the passes do, and this never returns).
int RunGame();
