#pragma once
// The main menu: its logic step and its drawing, once each per menu frame.
int MenuLogic();
void DrawMenu();
