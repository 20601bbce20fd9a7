// PNG encoding and decoding through libpng: 8-bit RGBA, never interlaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace assetgen {

// The same pixels always give the same bytes: fixed compression settings and no
// time or text chunks.
std::vector<std::uint8_t> encodePng(const Image& img);

struct PngInfo {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
};

// Reads a PNG file as it is stored; the pixels are filled in only for 8-bit RGBA.
bool readPng(const std::string& path, PngInfo& info, Image& pixels, std::string& error);

}  // namespace assetgen
