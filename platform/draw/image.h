#pragma once
// An image: a decoded pixel buffer cut from left to right into equal cells, with
// a handle point (the cell point placed at the drawing position). The image keeps
// its pixels beside the copy a renderer uploads; locking it marks that copy stale,
// so the next draw uploads the buffer again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/draw/pixmap.h"

namespace platform {

inline constexpr int kImageFlagDynamic = 8;  // the terrain's flag; sampling is the same

struct Image {
  std::string name;
  Pixmap pixels;  // the whole strip
  int cellWidth = 0;
  int cellHeight = 0;
  int firstCell = 0;  // the strip's cell that is drawn as frame 0
  int cellCount = 1;
  float handleX = 0.0f;
  float handleY = 0.0f;
  int flags = 0;

  bool stale = true;              // the uploaded copy (if any) no longer matches pixels
  int uploads = 0;                // how many times a renderer has uploaded the pixels
  std::shared_ptr<void> texture;  // the renderer's copy; released with the image
};

using ImagePtr = std::shared_ptr<Image>;

// Decodes 8-bit RGBA PNG data into ARGB pixels; an empty pixmap on failure.
Pixmap DecodePng(const unsigned char* data, size_t size);

// Loads "embed::NAME" as one cell, handle (0, 0). Null when the name is unknown.
ImagePtr LoadImage(std::string_view url, int flags = 0);
// Loads a strip of `count` cells of w x h starting at cell `first`.
ImagePtr LoadAnimImage(std::string_view url, int w, int h, int first, int count, int flags = 0);
void SetImageHandle(const ImagePtr& image, float x, float y);
void MidHandleImage(const ImagePtr& image);  // half the cell's width and height
// The image's own pixel buffer (the same object every time); the next draw uploads it.
Pixmap& LockImage(const ImagePtr& image);

}  // namespace platform
