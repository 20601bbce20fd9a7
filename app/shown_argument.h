#pragma once
// An argument as the program may write it back to a terminal: a bad argument is
// shown to say what was wrong with it, and must not itself move the cursor,
// change colours, break the line or fill the screen.
#include <string>
#include <string_view>

// Kept in a message at most this many characters long, then cut with "...".
inline constexpr size_t kShownArgumentLength = 64;

// `text` in double quotes. Printable ASCII and well-formed UTF-8 letters stay as
// they are; control bytes (C0, DEL and the C1 controls), bytes that are not
// well-formed UTF-8, and the quote and backslash become \xNN, \" and \\.
std::string ShownArgument(std::string_view text);
