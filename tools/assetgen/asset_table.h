// The twenty-one files the game embeds, in the order the game registers them, with what
// each must be and how it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "image.h"

namespace assetgen {

struct ImageLayout {
  int width, height;
  int cellWidth, cellHeight, cells;
  double handleX, handleY;  // in a cell
  std::function<Image()> make;
};

struct SoundFormat {
  int channels;
  long frames;
  long bitrate;
};

struct AssetEntry {
  const char* name;
  bool isImage;
  ImageLayout image;  // when isImage
  SoundFormat sound;  // otherwise
};

std::span<const AssetEntry> assetTable();

// The file's bytes; empty if encoding failed.
std::vector<std::uint8_t> buildAsset(const AssetEntry& entry);

}  // namespace assetgen
