#include "frontend/net_status_line.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "battle/level.h"
#include "frontend/lettering.h"
#include "net/net_status.h"
#include "palette/palette.h"
#include "platform/platform.h"
#include "state/globals.h"

using namespace platform;

namespace {

constexpr float kField = static_cast<float>(TLevel::kSize);
constexpr float kPad = 6.0f;  // from the field's edge and the screen's
constexpr int kLineStep = kLetterHeight + 3;
// A side margin narrower than this many letters is too narrow to read from.
constexpr int kFewestColumns = 14;
// The menu picture ends this far down the field (184 x 230, centred); below it,
// down to the field's edge, the menu shows only its background.
constexpr float kMenuBottom = 315.0f;

// Breaks at spaces so that no line passes `columns` letters; a word longer than
// that is cut.
std::vector<std::string> Wrap(std::string_view text, int columns) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(columns)) {
      lines.push_back(std::move(line));
      line.clear();
    }
    while (word.size() > static_cast<size_t>(columns)) {
      if (!line.empty()) lines.push_back(std::move(line));
      lines.emplace_back(word.substr(0, static_cast<size_t>(columns)));
      line.clear();
      word.remove_prefix(static_cast<size_t>(columns));
    }
    if (word.empty()) continue;
    if (!line.empty()) line.push_back(' ');
    line.append(word);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> StatusLines(const NetStatus& s, int columns) {
  std::vector<std::string> lines = Wrap(s.text, columns);
  if (!s.code.empty()) {
    const std::vector<std::string> code = Wrap("join code " + s.code, columns);
    lines.insert(lines.end(), code.begin(), code.end());
  }
  return lines;
}

int Columns(float room) {
  return static_cast<int>((room + kLetterPitch - kLetterWidth) / kLetterPitch);
}

float BlockHeight(size_t lines) {
  return static_cast<float>(lines) * kLineStep - (kLineStep - kLetterHeight);
}

int WidestLine(const std::vector<std::string>& lines) {
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, LettersWidth(l));
  return w;
}

// Centred on the field's middle column, `top` its first line's top.
StatusPlacement Centred(StatusPlacement::Where where, std::vector<std::string> lines, float top) {
  StatusPlacement p;
  p.where = where;
  p.x = std::floor((kField - static_cast<float>(WidestLine(lines))) / 2.0f);
  p.y = top;
  p.lines = std::move(lines);
  return p;
}

// White or black, whichever stands out more from the background, palette colour 2.
void SetLetterColour() {
  const int light = red[2] * 299 + green[2] * 587 + blue[2] * 114;
  if (light > 127 * 1000)
    SetColor(0, 0, 0);
  else
    SetColor(255, 255, 255);
}

}  // namespace

StatusPlacement PlaceNetStatus() {
  const NetStatus& s = CurrentNetStatus();
  if (s.kind == NetStatusKind::kNone) return {};
  const FieldMargins m = ScreenMargins();

  // Below the field, across the whole width of the screen.
  std::vector<std::string> lines = StatusLines(s, Columns(m.left + kField + m.right - 2 * kPad));
  if (m.bottom >= BlockHeight(lines.size()) + 2 * kPad)
    return Centred(StatusPlacement::Where::kBelow, std::move(lines), kField + kPad);

  // Beside it on the right, its last line just above the screen's bottom edge.
  const int sideColumns = Columns(m.right - 2 * kPad);
  if (sideColumns >= kFewestColumns) {
    lines = StatusLines(s, sideColumns);
    if (BlockHeight(lines.size()) <= kField - 2 * kPad) {
      StatusPlacement p;
      p.where = StatusPlacement::Where::kBeside;
      p.x = kField + kPad;
      p.y = kField - kPad - BlockHeight(lines.size());
      p.lines = std::move(lines);
      return p;
    }
  }

  // At the menu, over its lower margin, in the middle of that band; what does not
  // fit in the band (a very long host name) is left off.
  if (gameOn == 0) {
    lines = StatusLines(s, Columns(kField - 2 * kPad));
    const size_t fits = static_cast<size_t>((kField - kMenuBottom - kLetterHeight) / kLineStep) + 1;
    if (lines.size() > fits) lines.resize(fits);
    const float top =
        kMenuBottom + std::floor((kField - kMenuBottom - BlockHeight(lines.size())) / 2.0f);
    return Centred(StatusPlacement::Where::kOverMenu, std::move(lines), top);
  }
  return {};
}

void DrawNetStatus() {
  const StatusPlacement p = PlaceNetStatus();
  if (p.where == StatusPlacement::Where::kNowhere) return;
  SetLetterColour();
  for (size_t i = 0; i < p.lines.size(); ++i)
    DrawLetters(p.x, p.y + static_cast<float>(i * kLineStep), p.lines[i]);
  SetColor(255, 255, 255);
}
