/*
 * Describes each embedded file in one table row and turns a row into that file's bytes. An image
 * row carries its own drawing function, while a sound row carries only a format and its generator
 * is picked by file name. buildAsset follows one of these two paths, compares the result with the
 * size or length the row declares, and only then encodes it as PNG or Vorbis. A mismatch gives an
 * empty vector, the same answer as a failed encoding, so callers have one case to test.
 */
#include "asset_table.h"

#include <array>
#include <cstring>

#include "art.h"
#include "lettering_font.h"
#include "ogg_file.h"
#include "png_file.h"
#include "sounds.h"

namespace assetgen {

namespace {

constexpr long kEffectRate = 96000;
constexpr long kMusicRate = 160000;

AssetEntry image(const char* name, int w, int h, int cw, int ch, int cells, double hx, double hy,
                 Image (*make)()) {
  return {name, true, {w, h, cw, ch, cells, hx, hy, make}, {}};
}

// The lambda holds its own copy of n, so the stored function still knows its label number after
// this call has returned.
AssetEntry help(const char* name, int w, int h, double hx, double hy, int n) {
  return {name, true, {w, h, w, h, 1, hx, hy, [n] { return makeHelpImage(n); }}, {}};
}

AssetEntry sound(const char* name, int channels, long frames, long bitrate) {
  return {name, false, {}, {channels, frames, bitrate}};
}

const std::array<AssetEntry, 21>& table() {
  // Built on the first call and kept for the rest of the run, so spans and entry references taken
  // from it stay valid. The array size must follow the number of rows: with too few rows the
  // remaining entries would be value-initialised and have a null name.
  static const std::array<AssetEntry, 21> t{
      image("credits.png", 284, 125, 284, 125, 1, 142, 62.5, makeCreditsImage),
      sound("select.ogg", 1, kSelectLength, kEffectRate),
      sound("noselect.ogg", 1, kNoSelectLength, kEffectRate),
      sound("flip.ogg", 1, kFlipLength, kEffectRate),
      sound("music.ogg", 2, kMusicLength, kMusicRate),
      image("menu.png", 552, 230, 184, 230, 3, 92, 115, makeMenuImage),
      image("back.png", 512, 512, 512, 512, 1, 56, 56, makeBackImage),
      image("hud.png", 400, 34, 400, 17, 2, 0, 0, makeHudImage),
      image("mansel.png", 12, 17, 6, 17, 2, 2, 8, makeManSelImage),
      image("man.png", 12, 15, 6, 15, 2, 2, 7, makeManImage),
      sound("explosion.ogg", 1, kExplosionLength, kEffectRate),
      sound("explosion2.ogg", 1, kExplosion2Length, kEffectRate),
      sound("shoot.ogg", 1, kShootLength, kEffectRate),
      help("help1.png", 83, 6, 41.5, 3, 1),
      help("help2.png", 111, 20, 54.5, 0, 2),
      help("help3.png", 111, 6, 55.5, 3, 3),
      help("help4.png", 108, 19, 54, 9, 4),
      help("help5.png", 111, 14, 55.5, 7, 5),
      help("help6.png", 84, 14, 42, 7, 6),
      help("help7.png", 62, 6, 31, 3, 7),
      image("lettering.png", kLetteringCells * kLetteringCellWidth, kLetteringCellHeight,
            kLetteringCellWidth, kLetteringCellHeight, kLetteringCells, 0, 0, makeLetteringImage),
  };
  return t;
}

// The names must match the table's sound rows exactly. An unknown name yields no samples, which
// buildAsset then rejects by the length check.
Samples renderSound(const char* name) {
  if (std::strcmp(name, "select.ogg") == 0) return makeSelectSound();
  if (std::strcmp(name, "noselect.ogg") == 0) return makeNoSelectSound();
  if (std::strcmp(name, "flip.ogg") == 0) return makeFlipSound();
  if (std::strcmp(name, "music.ogg") == 0) return makeMusic();
  if (std::strcmp(name, "explosion.ogg") == 0) return makeExplosionSound();
  if (std::strcmp(name, "explosion2.ogg") == 0) return makeExplosion2Sound();
  if (std::strcmp(name, "shoot.ogg") == 0) return makeShootSound();
  return {};
}

// A fixed serial per file, so no two embedded streams share one.
int serialOf(const char* name) {
  // FNV-1a over the name's bytes; the final mask drops the top bit so that the result fits a
  // non-negative int.
  std::uint32_t h = 2166136261u;
  for (const char* p = name; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return static_cast<int>(h & 0x7FFFFFFF);
}

}  // namespace

std::span<const AssetEntry> assetTable() { return table(); }

std::vector<std::uint8_t> buildAsset(const AssetEntry& entry) {
  if (entry.isImage) {
    const Image img = entry.image.make();
    if (img.width() != entry.image.width || img.height() != entry.image.height) return {};
    return encodePng(img);
  }
  const Samples s = renderSound(entry.name);
  // The sample count covers all channels together, so the two-channel music must hold 2 *
  // kMusicLength values.
  if (static_cast<long>(s.size()) != entry.sound.frames * entry.sound.channels) return {};
  return encodeVorbis(s, entry.sound.channels, entry.sound.bitrate, serialOf(entry.name));
}

}  // namespace assetgen
