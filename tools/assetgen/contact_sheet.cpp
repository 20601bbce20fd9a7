/*
 * Draws the table's images onto one large picture for checking by eye. Each image is made afresh,
 * enlarged, and shown cell by cell on a checkerboard with a border, its handle and a two-line
 * caption. The menu and HUD images are also kept aside, so that they can be shown again with their
 * layers combined in two colour schemes. Every entry is first measured by place, then given a spot
 * on a shelf, and drawn only when the sheet's height is known.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "asset_table.h"
#include "label_font.h"
#include "sheet_preview.h"

namespace assetgen {

namespace {

constexpr Rgba kSheet{28, 30, 36, 255};
constexpr Rgba kCheckDark{92, 92, 92, 255};
constexpr Rgba kCheckLight{124, 124, 124, 255};
constexpr Rgba kBorder{0, 220, 255, 255};
constexpr Rgba kHandle{255, 0, 255, 255};
constexpr Rgba kText{230, 230, 230, 255};

constexpr int kSheetWidth = 1800;
constexpr int kMargin = 16;
constexpr int kCellGap = 6;
constexpr int kTextScale = 2;

// Enlarged as far as the sheet allows: the terrain frame is only a shadow and stays
// at its own size, the menu's three cells have to fit side by side.
int zoomFor(const ImageLayout& s) {
  // The tests run from special to general: 512 must be caught before the "over 500" case. The
  // 552-pixel menu gets zoom 3, which makes it 3 * (184 * 3 + 6) + 2 = 1676 pixels wide; zoom 4
  // would need 2228 and overrun the sheet.
  const int big = std::max(s.width, s.height);
  if (big == 512) return 1;
  if (big > 500) return 3;
  if (big >= 250) return 4;
  if (big >= 60) return 8;
  return 12;
}

struct Placed {
  std::string title;  // first caption line
  ImageLayout geometry;
  Image image;
  int zoom;
  int across, down;  // cells per row and rows of cells in the file
  int w, h;          // on the sheet, with the caption
};

// Blends by the source's alpha onto an opaque background. Adding 127 rounds to the nearest value:
// 255 at alpha 128 over 92 gives 44451 / 255 = 174, where plain division would give 173.
Rgba over(Rgba src, Rgba dst) {
  const int a = src.a;
  auto mix = [a](int s, int d) {
    return static_cast<std::uint8_t>((s * a + d * (255 - a) + 127) / 255);
  };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), 255};
}

// Characters are drawn one at a time, so the pen moves must stay in step with textWidth, which
// place uses to reserve room. A space takes 8 sheet pixels.
void drawText(Image& sheet, int x, int y, const std::string& text) {
  Mask m(sheet.width(), sheet.height());
  const BitmapFont& font = labelFont();
  int pen = x;
  for (char c : text) {
    if (c == ' ') {
      pen += 4 * kTextScale;
      continue;
    }
    font.drawWord(m, pen, y, std::string(1, c), 0, kTextScale);
    pen += (font.glyphWidth(c) + 1) * kTextScale;
  }
  m.paint(sheet, kText);
}

// A handle coordinate: whole or half pixels.
std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v == std::floor(v) ? "%.0f" : "%.1f", v);
  return buf;
}

// Two lines, so that a caption is never much wider than a small image.
std::string captionLine(const Placed& p, int line) {
  const ImageLayout& s = p.geometry;
  char buf[96];
  if (line == 0) {
    std::snprintf(buf, sizeof buf, "%s X%d", p.title.c_str(), p.zoom);
  } else if (s.cells > 1) {
    std::snprintf(buf, sizeof buf, "%dX%d %dC H %s,%s", s.width, s.height, s.cells,
                  fmt(s.handleX).c_str(), fmt(s.handleY).c_str());
  } else {
    std::snprintf(buf, sizeof buf, "%dX%d H %s,%s", s.width, s.height, fmt(s.handleX).c_str(),
                  fmt(s.handleY).c_str());
  }
  return buf;
}

int textWidth(const std::string& text) {
  int w = 0;
  for (char c : text) w += (c == ' ' ? 4 : labelFont().glyphWidth(c) + 1) * kTextScale;
  return w;
}

constexpr int kCaptionHeight = 2 * (6 * kTextScale + 4) + 2;

void drawEntry(Image& sheet, const Placed& p, int x, int y) {
  const ImageLayout& s = p.geometry;
  drawText(sheet, x, y, captionLine(p, 0));
  drawText(sheet, x, y + 6 * kTextScale + 4, captionLine(p, 1));
  y += kCaptionHeight;

  const int z = p.zoom;
  for (int c = 0; c < s.cells; ++c) {
    const int cx = c % p.across, cy = c / p.across;
    // The extra pixel here and in oy leaves room for the border, which is drawn just outside the
    // cell.
    const int ox = x + 1 + cx * (s.cellWidth * z + kCellGap);
    const int oy = y + 1 + cy * (s.cellHeight * z + kCellGap);
    for (int v = 0; v < s.cellHeight * z; ++v)
      for (int u = 0; u < s.cellWidth * z; ++u) {
        // The squares are 8 sheet pixels wide at any zoom, because u and v count enlarged pixels;
        // dividing them by z finds the source pixel.
        const bool light = ((u / 8) + (v / 8)) % 2 == 0;
        const Rgba src = p.image.get(cx * s.cellWidth + u / z, cy * s.cellHeight + v / z);
        sheet.set(ox + u, oy + v, over(src, light ? kCheckLight : kCheckDark));
      }
    const int w = s.cellWidth * z, h = s.cellHeight * z;
    for (int u = -1; u <= w; ++u) {
      sheet.set(ox + u, oy - 1, kBorder);
      sheet.set(ox + u, oy + h, kBorder);
    }
    for (int v = -1; v <= h; ++v) {
      sheet.set(ox - 1, oy + v, kBorder);
      sheet.set(ox + w, oy + v, kBorder);
    }
    // The handle sits on a pixel corner (or between two for half pixels); the
    // cross is centred on that point.
    const int hx = ox + static_cast<int>(std::floor(s.handleX * z));
    // Scaling comes before rounding, so a half-pixel handle keeps its place: 62.5 at zoom 4 lands
    // on 250.
    const int hy = oy + static_cast<int>(std::floor(s.handleY * z));
    for (int d = -5; d <= 5; ++d) {
      sheet.set(hx + d, hy, kHandle);
      sheet.set(hx, hy + d, kHandle);
    }
  }
}

Placed place(std::string title, const ImageLayout& geometry, Image image, int zoom) {
  Placed p{std::move(title), geometry, std::move(image), zoom, 0, 0, 0, 0};
  p.across = geometry.width / geometry.cellWidth;
  p.down = geometry.height / geometry.cellHeight;
  // Each cell counts with its gap, and the 2 covers the border. A small image is widened to its
  // longer caption line, so captions do not run into the next entry.
  p.w = std::max({p.across * (geometry.cellWidth * zoom + kCellGap) + 2,
                  textWidth(captionLine(p, 0)), textWidth(captionLine(p, 1))});
  p.h = kCaptionHeight + p.down * (geometry.cellHeight * zoom + kCellGap) + 2;
  return p;
}

// Treats a combined preview as an image with a single cell. The make function stays empty, since
// the picture already exists and drawing never calls it.
ImageLayout wholeImage(const Image& img, double hx, double hy) {
  return {img.width(), img.height(), img.width(), img.height(), 1, hx, hy, {}};
}

}  // namespace

Image makeContactSheet() {
  std::vector<Placed> entries;
  Image menu, hud;
  for (const AssetEntry& a : assetTable()) {
    if (!a.isImage) continue;
    std::string title = a.name;
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Image img = a.image.make();
    // These are copies, because img itself is moved into the entry list below while the previews
    // need the pictures after the loop.
    if (std::string(a.name) == "menu.png") menu = img;
    if (std::string(a.name) == "hud.png") hud = img;
    entries.push_back(place(title, a.image, std::move(img), zoomFor(a.image)));
  }
  // The layers as the game puts them together, in two of its colour schemes.
  for (const Palette3* colours : {&kStartupColours, &kOrangeColours}) {
    Image m = previewMenu(menu, *colours);
    entries.push_back(place("MENU AS DRAWN", wholeImage(m, 92, 115), std::move(m), 2));
  }
  for (const Palette3* colours : {&kStartupColours, &kOrangeColours}) {
    Image h = previewHud(hud, *colours);
    entries.push_back(place("HUD BARS AS DRAWN", wholeImage(h, 0, 0), std::move(h), 4));
  }
  // Shelves, left to right, in table order.
  struct Spot {
    int x, y;
  };
  std::vector<Spot> spots;
  int x = kMargin, y = kMargin, shelf = 0;
  for (const Placed& p : entries) {
    // The first test keeps an entry wider than the sheet from opening a new shelf when it already
    // stands at the start of one. Credits is 1144 wide and leaves x at 1192, so the 1676-wide menu
    // passes the right limit of 1784 and starts the next shelf.
    if (x > kMargin && x + p.w > kSheetWidth - kMargin) {
      x = kMargin;
      y += shelf + kMargin;
      shelf = 0;
    }
    spots.push_back({x, y});
    x += p.w + 2 * kMargin;
    shelf = std::max(shelf, p.h);
  }
  // The last shelf is not yet counted in y, so its height and a bottom margin are added here.
  Image sheet(kSheetWidth, y + shelf + kMargin);
  sheet.fill(0, 0, sheet.width() - 1, sheet.height() - 1, kSheet);
  for (std::size_t i = 0; i < entries.size(); ++i)
    drawEntry(sheet, entries[i], spots[i].x, spots[i].y);
  return sheet;
}

}  // namespace assetgen
