#pragma once
// A hash of everything a match's next frames depend on: the terrain, the men,
// the shot, the turn and the aim. Two copies of one networked match compare it.
#include <cstdint>

uint32_t MatchHash();
