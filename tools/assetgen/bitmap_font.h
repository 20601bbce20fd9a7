// A pixel font given as rows of '#' characters, drawn into masks.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "image.h"

namespace assetgen {

inline constexpr int kMaxGlyphRows = 9;

struct GlyphDef {
  char code;
  const char* rows[kMaxGlyphRows];
};

class BitmapFont {
 public:
  BitmapFont(int height, std::span<const GlyphDef> glyphs) : height_(height), glyphs_(glyphs) {}

  int height() const { return height_; }
  // 0 for a character the font does not have.
  int glyphWidth(char c) const;
  bool ink(char c, int x, int y) const;

  // A word is drawn glyph by glyph with letterGap empty columns between glyphs.
  int wordWidth(std::string_view word, int letterGap) const;
  void drawWord(Mask& mask, int x, int y, std::string_view word, int letterGap,
                int scale = 1) const;

 private:
  const GlyphDef* find(char c) const;

  int height_;
  std::span<const GlyphDef> glyphs_;
};

// Splits at single spaces.
std::vector<std::string_view> splitWords(std::string_view text);

}  // namespace assetgen
