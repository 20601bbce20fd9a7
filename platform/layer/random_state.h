#pragma once
// The game's random generator's whole state, for tests that run two copies of
// the game in one process and swap between them.
#include <cstdint>

namespace platform {
uint64_t& RandomGeneratorState();
}  // namespace platform
