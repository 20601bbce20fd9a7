/*
 * Looks characters up in a table of '#' rows, measures words and stamps them into a mask as square
 * blocks of scale pixels, and cuts a text into such words.
 */
#include "bitmap_font.h"

#include <cstring>

namespace assetgen {

const GlyphDef* BitmapFont::find(char c) const {
  for (const GlyphDef& g : glyphs_)
    if (g.code == c) return &g;
  return nullptr;
}

int BitmapFont::glyphWidth(char c) const {
  const GlyphDef* g = find(c);
  return g ? static_cast<int>(std::strlen(g->rows[0])) : 0;
}

bool BitmapFont::ink(char c, int x, int y) const {
  const GlyphDef* g = find(c);
  // The row number is checked before the row is read, because a font lower than kMaxGlyphRows
  // leaves its last row pointers null.
  if (!g || y < 0 || y >= height_ || x < 0) return false;
  const char* row = g->rows[y];
  return x < static_cast<int>(std::strlen(row)) && row[x] == '#';
}

int BitmapFont::wordWidth(std::string_view word, int letterGap) const {
  int w = 0;
  // Gaps lie only between glyphs: FLIP in the button font is 6 + 6 + 2 + 6 and three gaps of 1, so
  // 23.
  for (std::size_t i = 0; i < word.size(); ++i) w += glyphWidth(word[i]) + (i > 0 ? letterGap : 0);
  return w;
}

void BitmapFont::drawWord(Mask& mask, int x, int y, std::string_view word, int letterGap,
                          int scale) const {
  int pen = x;
  for (char c : word) {
    const int w = glyphWidth(c);
    for (int gy = 0; gy < height_; ++gy)
      for (int gx = 0; gx < w; ++gx)
        if (ink(c, gx, gy))
          mask.fill(pen + gx * scale, y + gy * scale, pen + gx * scale + scale - 1,
                    y + gy * scale + scale - 1);
    pen += (w + letterGap) * scale;
  }
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  // Empty pieces are dropped, so leading, trailing and doubled spaces add no words.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace assetgen
