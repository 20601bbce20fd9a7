// Reads a directory of generated files back and checks them against the table.
#pragma once

#include <string>

namespace assetgen {

// Prints one line per file (with the loudness of each sound) and returns true when
// every file is as the game expects.
bool checkAssets(const std::string& dir);

}  // namespace assetgen
