// help1.png to help7.png: the red labels of the help overlay, in the label font
// (6-pixel pitch, 1-pixel letter gaps, 8-pixel word gaps).
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "art.h"
#include "label_font.h"

namespace assetgen {

namespace {

enum class Fit { Centre, Fill };

// Draws one line. Fill widens the word gaps, middle gap first, until the line's cells
// span the whole width. Centre puts the line's ink (a bracket or the degree ring does
// not fill its cell) in the middle, widening the middle gap by one pixel only if that
// is what it takes to centre it on whole pixels.
void drawLine(Mask& m, std::string_view text, int y, Fit fit) {
  const BitmapFont& font = labelFont();
  const std::vector<std::string_view> words = splitWords(text);
  const int nGaps = static_cast<int>(words.size()) - 1;
  std::vector<int> gaps(static_cast<std::size_t>(nGaps), kLabelWordGap);
  std::vector<int> order;  // middle gap first, then its neighbours outwards
  const int mid = (nGaps - 1) / 2;
  for (int d = 0; static_cast<int>(order.size()) < nGaps; ++d) {
    if (mid + d < nGaps) order.push_back(mid + d);
    if (d > 0 && mid - d >= 0) order.push_back(mid - d);
  }

  auto render = [&](Mask& into, int x0) {
    int x = x0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      font.drawWord(into, x, y, words[i], kLabelLetterGap);
      x += font.wordWidth(words[i], kLabelLetterGap) + (i < gaps.size() ? gaps[i] : 0);
    }
    return x - x0;  // the cells' width
  };
  // Ink extent of the line drawn at x = 0, on a scratch mask wide enough for it.
  auto inkSpan = [&](int& first, int& last) {
    Mask scratch(m.width() * 2, m.height());
    render(scratch, 0);
    first = scratch.width();
    last = -1;
    for (int x = 0; x < scratch.width(); ++x)
      for (int yy = y; yy < y + font.height(); ++yy)
        if (scratch.get(x, yy)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
  };

  Mask probe(m.width() * 2, m.height());
  int extra = m.width() - render(probe, 0);
  if (extra < 0) throw std::logic_error("label line does not fit: " + std::string(text));
  if (fit == Fit::Fill) {
    if (nGaps == 0 && extra != 0)
      throw std::logic_error("label line cannot fill: " + std::string(text));
    for (int i = 0; i < extra; ++i)
      gaps[static_cast<std::size_t>(order[static_cast<std::size_t>(i % nGaps)])] += 1;
    render(m, 0);
    return;
  }
  int first = 0, last = 0;
  inkSpan(first, last);
  int slack = m.width() - (last - first + 1);
  if (slack % 2 == 1 && nGaps > 0) {
    gaps[static_cast<std::size_t>(order[0])] += 1;
    inkSpan(first, last);
    slack = m.width() - (last - first + 1);
  }
  if (slack < 0) throw std::logic_error("label line does not fit: " + std::string(text));
  render(m, slack / 2 - first);
}

Image finish(const Mask& m) {
  Image img(m.width(), m.height());
  m.paint(img, kRed);
  return img;
}

}  // namespace

Image makeHelpImage(int n) {
  switch (n) {
    case 1: {
      Mask m(83, 6);
      drawLine(m, "EXIT TO MENU", 0, Fit::Fill);
      return finish(m);
    }
    case 2: {
      // Hangs from the aim tip: the tick's top pixel is the one the handle points at.
      Mask m(111, 20);
      m.fill(55, 0, 55, 3);
      drawLine(m, "DRAG NODE TO SET", 6, Fit::Centre);
      drawLine(m, "ANGLE AND POWER", 14, Fit::Centre);
      return finish(m);
    }
    case 3: {
      Mask m(111, 6);
      drawLine(m, "FLIP SCREEN 180^", 0, Fit::Fill);
      return finish(m);
    }
    case 4: {
      // FIRE sits over the fire button; each MOVE beside a walk button, the right
      // one ending on the image's last column.
      Mask m(108, 19);
      const BitmapFont& font = labelFont();
      font.drawWord(m, 42, 0, "FIRE", kLabelLetterGap);
      font.drawWord(m, 0, 13, "MOVE", kLabelLetterGap);
      font.drawWord(m, 82, 13, "MOVE", kLabelLetterGap);
      return finish(m);
    }
    case 5: {
      Mask m(111, 14);
      drawLine(m, "HIT [F] OR [F10]", 0, Fit::Centre);
      drawLine(m, "TO ZOOM IN", 7, Fit::Centre);
      return finish(m);
    }
    case 6: {
      Mask m(84, 14);
      drawLine(m, "START 1 OR 2", 0, Fit::Fill);
      drawLine(m, "PLAYER GAME", 7, Fit::Centre);
      return finish(m);
    }
    case 7: {
      Mask m(62, 6);
      drawLine(m, "EXIT GAME", 0, Fit::Fill);
      return finish(m);
    }
    default:
      throw std::logic_error("no such help label");
  }
}

}  // namespace assetgen
