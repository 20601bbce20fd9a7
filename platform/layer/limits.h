#pragma once
// The process's own limits (ulimit -v, ulimit -n), for the messages of a start
// that failed or a game that ran out: a library that cannot map its code or open
// its file says only "cannot open shared object file", or names the display.
#include <string>

namespace platform {

// What a failure may have run out of: the address-space limit when one is set,
// with what is in use, and the open-files limit when (nearly) all are open.
// Empty when no such limit is near.
std::string LimitsInReach();

}  // namespace platform
