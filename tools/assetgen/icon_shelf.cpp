/*
 * Returns a taller copy of the sheet with a caption and two bands of icons below it, one band per
 * desktop colour. The icons and their zooms are gathered first, the band is measured from them,
 * and then the output is sized and drawn, so the measuring and drawing loops must step by the same
 * widths and gaps.
 */
#include "icon_shelf.h"

#include <algorithm>
#include <string>
#include <vector>

#include "icons.h"
#include "label_font.h"

namespace assetgen {

namespace {

constexpr Rgba kText{230, 230, 230, 255};
// Desktop panels at both ends of the range: the grey rim has to show on each.
constexpr Rgba kLightDesk{232, 232, 232, 255};
constexpr Rgba kDarkDesk{40, 40, 40, 255};

constexpr int kMargin = 16;
constexpr int kGap = 16;
constexpr int kPad = 12;
constexpr int kTextScale = 2;
constexpr int kZoom = 8;
constexpr int kZoomedBelow = 32;  // sizes too small to judge at their own size

// Alpha blending onto an opaque backdrop.
Rgba over(Rgba src, Rgba dst) {
  const int a = src.a;
  auto mix = [a](int s, int d) {
    // Adding 127 rounds to the nearest value: 255 at alpha 128 over 40 gives 37847 / 255 = 148,
    // where plain truncation would give 147.
    return static_cast<std::uint8_t>((s * a + d * (255 - a) + 127) / 255);
  };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), 255};
}

void drawIcon(Image& dst, const Image& icon, int x, int y, int zoom, Rgba backdrop) {
  for (int v = 0; v < icon.height() * zoom; ++v)
    for (int u = 0; u < icon.width() * zoom; ++u)
      dst.set(x + u, y + v, over(icon.get(u / zoom, v / zoom), backdrop));
}

void drawCaption(Image& dst, int x, int y, const std::string& text) {
  // As large as the whole image, so the caption can be drawn in the image's own coordinates.
  Mask m(dst.width(), dst.height());
  const BitmapFont& font = labelFont();
  int pen = x;
  for (std::string_view word : splitWords(text)) {
    font.drawWord(m, pen, y, word, kLabelLetterGap, kTextScale);
    pen += (font.wordWidth(word, kLabelLetterGap) + 4) * kTextScale;
  }
  m.paint(dst, kText);
}

struct Shown {
  Image icon;
  int zoom;
};

}  // namespace

Image withIconShelf(const Image& sheet) {
  std::vector<Shown> shown;
  for (int size : iconSizes()) shown.push_back({makeIcon(size), 1});
  for (int size : iconSizes())
    if (size < kZoomedBelow) shown.push_back({makeIcon(size), kZoom});

  // Starts one gap short because the loop adds a gap after the last icon too. Nine icons totalling
  // 888 pixels give 8 + 888 + 144 = 1040.
  int bandWidth = 2 * kPad - kGap, tallest = 0;
  for (const Shown& s : shown) {
    bandWidth += s.icon.width() * s.zoom + kGap;
    tallest = std::max(tallest, s.icon.height() * s.zoom);
  }
  const int bandHeight = tallest + 2 * kPad;
  const int captionHeight = labelFont().height() * kTextScale + 8;

  const int top = sheet.height();
  Image out(std::max(sheet.width(), bandWidth + 2 * kMargin),
            top + captionHeight + 2 * bandHeight + kMargin);
  out.fill(0, 0, out.width() - 1, out.height() - 1, sheet.get(0, 0));
  out.paste(sheet, 0, 0);

  // The sizes are written out by hand, so this text must follow any change to iconSizes(),
  // kZoomedBelow or kZoom.
  drawCaption(out, kMargin, top, "DESKTOP ICONS 16 24 32 48 64 128 256, THEN 16 AND 24 X8");
  for (int band = 0; band < 2; ++band) {
    const Rgba desk = band == 0 ? kLightDesk : kDarkDesk;
    const int y0 = top + captionHeight + band * bandHeight;
    out.fill(kMargin, y0, kMargin + bandWidth - 1, y0 + bandHeight - 1, desk);
    int x = kMargin + kPad;
    for (const Shown& s : shown) {
      // Sat on one baseline, as a row of launcher icons would be.
      const int h = s.icon.height() * s.zoom;
      // The backdrop passed in must be the colour the band was just filled with, since blending
      // does not read the pixels underneath.
      drawIcon(out, s.icon, x, y0 + kPad + tallest - h, s.zoom, desk);
      x += s.icon.width() * s.zoom + kGap;
    }
  }
  return out;
}

}  // namespace assetgen
