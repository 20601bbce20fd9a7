/*
 * Checks each file in the asset table by decoding it and comparing the result with its entry,
 * printing an ok line or the faults found. Images are judged by size, format and the colours their
 * name allows; sounds by channels, rate, length and peak. Faults that leave the rest measurable
 * are collected, so one run can report several for the same file.
 */
#include "self_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "asset_table.h"
#include "ogg_file.h"
#include "png_file.h"

namespace assetgen {

namespace {

enum class Palette { WhiteOnClear, WhiteWithShadow, RedOnClear, BlackWithShadow };

// Names starting with "help" match by prefix, the others in full. A name not listed here falls
// under white on clear, so a new image in other colours needs a case of its own.
Palette paletteOf(const char* name) {
  if (std::strncmp(name, "help", 4) == 0) return Palette::RedOnClear;
  if (std::strcmp(name, "credits.png") == 0) return Palette::BlackWithShadow;
  if (std::strcmp(name, "menu.png") == 0 || std::strcmp(name, "back.png") == 0)
    return Palette::WhiteWithShadow;
  return Palette::WhiteOnClear;
}

// Colours must match exactly, so a half-transparent white fails unless it equals kClear. Black at
// alpha 128 passes as a shadow in both shadow palettes, while solid black passes only in
// BlackWithShadow.
bool pixelAllowed(Palette p, Rgba c) {
  if (c == kClear) return true;
  switch (p) {
    case Palette::WhiteOnClear:
      return c == kWhite;
    case Palette::RedOnClear:
      return c == kRed;
    case Palette::WhiteWithShadow:
      return c == kWhite || (c.r == 0 && c.g == 0 && c.b == 0 && c.a < 255);
    case Palette::BlackWithShadow:
      return c.r == 0 && c.g == 0 && c.b == 0;
  }
  return false;
}

// Full scale is 0 dB and 0.5 gives about -6.0. Silence has no logarithm, so it prints as -999.
double dbfs(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -999.0; }

bool checkImage(const AssetEntry& a, const std::string& path) {
  PngInfo info;
  Image pixels;
  std::string error;
  if (!readPng(path, info, pixels, error)) {
    std::printf("FAIL %-15s %s\n", a.name, error.c_str());
    return false;
  }
  bool ok = true;
  if (info.width != a.image.width || info.height != a.image.height) {
    std::printf("FAIL %-15s is %dx%d, wanted %dx%d\n", a.name, info.width, info.height,
                a.image.width, a.image.height);
    ok = false;
  }
  // Returns at once, unlike the size check, because readPng fills in pixels only for this format;
  // colour type 6 is RGBA.
  if (info.bitDepth != 8 || info.colorType != 6 || info.interlace != 0) {
    std::printf("FAIL %-15s bit depth %d, colour type %d, interlace %d\n", a.name, info.bitDepth,
                info.colorType, info.interlace);
    return false;
  }
  int stray = 0;
  const Palette pal = paletteOf(a.name);
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x)
      if (!pixelAllowed(pal, pixels.get(x, y))) ++stray;
  if (stray > 0) {
    std::printf("FAIL %-15s %d pixels outside its colours\n", a.name, stray);
    ok = false;
  }
  // The cell figures are printed from the table, not measured in the picture.
  if (ok)
    std::printf("ok   %-15s %dx%d RGBA, %d cell(s) of %dx%d\n", a.name, info.width, info.height,
                a.image.cells, a.image.cellWidth, a.image.cellHeight);
  return ok;
}

bool checkSound(const AssetEntry& a, const std::string& path) {
  OggFacts f;
  std::string error;
  if (!readOggFacts(path, f, error)) {
    std::printf("FAIL %-15s %s\n", a.name, error.c_str());
    return false;
  }
  bool ok = true;
  if (f.channels != a.sound.channels || f.rate != 44100) {
    std::printf("FAIL %-15s %d channel(s) at %ld Hz\n", a.name, f.channels, f.rate);
    ok = false;
  }
  // Both lengths must match: the declared one comes from the stream's positions, the other from
  // counting decoded samples.
  if (f.frames != a.sound.frames || f.decodedFrames != a.sound.frames) {
    std::printf("FAIL %-15s %lld samples declared, %lld decoded, wanted %ld\n", a.name, f.frames,
                f.decodedFrames, a.sound.frames);
    ok = false;
  }
  if (f.peak >= 0.95) {
    std::printf("FAIL %-15s peak %.3f is too close to clipping\n", a.name, f.peak);
    ok = false;
  }
  if (ok)
    std::printf("ok   %-15s %d ch, %lld samples, peak %.3f (%.1f dBFS), RMS %.3f (%.1f dBFS)\n",
                a.name, f.channels, f.frames, f.peak, dbfs(f.peak), f.rms, dbfs(f.rms));
  return ok;
}

}  // namespace

bool checkAssets(const std::string& dir) {
  bool ok = true;
  for (const AssetEntry& a : assetTable()) {
    const std::string path = dir + "/" + a.name;
    // The check stands left of the && so that it runs even after an earlier failure; the other way
    // round, the first bad file would hide the rest.
    ok = (a.isImage ? checkImage(a, path) : checkSound(a, path)) && ok;
  }
  std::printf(ok ? "all files good\n" : "some files are wrong\n");
  return ok;
}

}  // namespace assetgen
