#pragma once
// Starting a match. a non-zero makes team[1] human, b non-zero makes team[0] human.
int InitGame(int a, int b);
