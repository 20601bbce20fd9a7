#pragma once
// The credits intro: frames of its own, paced only by presenting, run once
// during start-up before the frame timer exists. It leaves the credits image
// loaded and credAlpha where the fade stopped, for the menu to fade in from;
// start-up releases the image.

// Loads the credits image; the passes follow.
void StartIntro();
// One frame of the intro; false once it is over.
bool IntroPass();
// StartIntro, then passes until the intro is over.
void RunIntro();
