#pragma once
// The words network play has for the player (net/net_status.h), drawn each frame
// while it has any: in the room the window leaves below the field or beside it,
// else, at the menu, over the menu's lower margin. Nothing is drawn without a
// status, nor in a match whose window leaves no room.
#include <string>
#include <vector>

// Where the status goes this frame, in upright canvas units (frontend/lettering.h).
struct StatusPlacement {
  enum class Where { kNowhere, kBelow, kBeside, kOverMenu };
  Where where = Where::kNowhere;
  float x = 0.0f, y = 0.0f;        // the first line's top-left corner
  std::vector<std::string> lines;  // wrapped to the room there
};

// The lines of the status now (the words, then the join code), laid out for the
// window's margins and whether the menu is showing.
StatusPlacement PlaceNetStatus();
void DrawNetStatus();
