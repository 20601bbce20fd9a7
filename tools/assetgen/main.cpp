// antipodes-assetgen: makes the game's twenty-one embedded files from nothing.
//
//   antipodes-assetgen --out DIR        write every image and sound into DIR
//   antipodes-assetgen --sheet FILE     write a contact sheet of all the art and the icons
//   antipodes-assetgen --check DIR      read DIR back and check every file
//   antipodes-assetgen --icons DIR      write the desktop icons and the page's into DIR
//
// The output depends on nothing but this program: no clock, no environment, fixed
// seeds, so two runs give the same bytes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "asset_table.h"
#include "contact_sheet.h"
#include "icon_shelf.h"
#include "icons.h"
#include "png_file.h"
#include "self_check.h"

namespace {

using namespace assetgen;

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int writeAll(const std::string& dir) {
  // Each file is made on its own from fixed inputs, so making them side by side
  // changes no byte; the music, by far the longest, starts first.
  const auto table = assetTable();
  std::vector<std::future<std::vector<std::uint8_t>>> jobs;
  for (const AssetEntry& a : table)
    jobs.push_back(std::async(std::launch::async, [&a] { return buildAsset(a); }));
  int failures = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::vector<std::uint8_t> bytes = jobs[i].get();
    const std::string path = dir + "/" + table[i].name;
    if (bytes.empty()) {
      std::fprintf(stderr, "antipodes-assetgen: could not make %s\n", table[i].name);
      ++failures;
    } else if (!writeFile(path, bytes)) {
      std::fprintf(stderr, "antipodes-assetgen: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

int writeSheet(const std::string& path) {
  const std::vector<std::uint8_t> bytes = encodePng(withIconShelf(makeContactSheet()));
  if (bytes.empty() || !writeFile(path, bytes)) {
    std::fprintf(stderr, "antipodes-assetgen: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int writeIcons(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  int failures = 0;
  std::vector<int> sizes(iconSizes().begin(), iconSizes().end());
  sizes.insert(sizes.end(), pageIconSizes().begin(), pageIconSizes().end());
  for (int size : sizes) {
    const std::string path = dir + "/antipodes-" + std::to_string(size) + ".png";
    const std::vector<std::uint8_t> bytes = encodePng(makeIcon(size));
    if (bytes.empty() || !writeFile(path, bytes)) {
      std::fprintf(stderr, "antipodes-assetgen: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

int usage() {
  std::fprintf(
      stderr,
      "usage: antipodes-assetgen --out DIR | --sheet FILE.png | --check DIR | --icons DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const std::string_view mode = argv[1];
  const std::string arg = argv[2];
  try {
    if (mode == "--out") return writeAll(arg);
    if (mode == "--sheet") return writeSheet(arg);
    if (mode == "--check") return assetgen::checkAssets(arg) ? 0 : 1;
    if (mode == "--icons") return writeIcons(arg);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "antipodes-assetgen: %s\n", e.what());
    return 1;
  }
  return usage();
}
