#pragma once
// When the browser may call the game's next pass. A pass cannot sleep in a
// page: what it would have waited for (the timer's next tick, the pacer's next
// refresh) is noted here instead, and the page's refresh callback holds the
// next pass back until the latest of those moments.
#include <cstdint>

namespace platform::web {

void PassNotBefore(int64_t ns);

// Calls pass from each of the display's refreshes at which its frame is due
// (the idle ones decode sounds), until it returns false; then ends the program.
// Never returns.
[[noreturn]] void RunPassesFromRefresh(bool (*pass)());

}  // namespace platform::web
