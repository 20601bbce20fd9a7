#pragma once
// The credits intro: its own loop of frames, paced only by presenting, run once
// during start-up before the frame timer exists. It leaves the credits image
// loaded and credAlpha where the fade stopped, for the menu to fade in from;
// start-up releases the image.
void RunIntro();
