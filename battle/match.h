#pragma once
// Starting a match: a new terrain, two new teams, no shot, and the first turn to a
// random team. a non-zero makes team[1] human, b non-zero makes team[0] human.
// Also flushes the keyboard (not the mouse). The result is not used.
int InitGame(int a, int b);
