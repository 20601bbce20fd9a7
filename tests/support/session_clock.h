#pragma once
// What the session tests share: the length of a frame on the test's own clock,
// and the join code both copies are started with.
#include <cstdint>

inline constexpr int64_t kFrameNs = 16666667;  // one frame at 60 Hz
inline constexpr const char* kCode = "K7QX2M";
