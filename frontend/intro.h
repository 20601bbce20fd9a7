#pragma once
// The credits intro: its own loop of frames, paced only by presenting, run once
// during start-up before the frame timer exists.
void RunIntro();
