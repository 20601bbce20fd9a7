#include "frontend/lettering.h"

#include "battle/level.h"
#include "platform/platform.h"
#include "state/globals.h"

using namespace platform;

namespace {

constexpr int kCells = kLastLetter - kFirstLetter + 1;

// The upright point's canvas point: the screen's turn about the field's centre
// undone, so that the layer's turn puts it back where the screen shows (x, y).
void UprightToCanvas(float x, float y, float& cx, float& cy) {
  const float c = static_cast<float>(Cos(screenRot));
  const float s = static_cast<float>(Sin(screenRot));
  constexpr float kCentre = TLevel::kSize / 2;
  const float dx = x - kCentre, dy = y - kCentre;
  cx = kCentre + dx * c - dy * s;
  cy = kCentre + dx * s + dy * c;
}

}  // namespace

int LettersWidth(std::string_view text) {
  return text.empty()
             ? 0
             : static_cast<int>(text.size()) * kLetterPitch - (kLetterPitch - kLetterWidth);
}

int LetterCell(char c) {
  return c >= kFirstLetter && c <= kLastLetter ? c - kFirstLetter : '?' - kFirstLetter;
}

void DrawLetters(float x, float y, std::string_view text) {
  if (!imgLetters)
    imgLetters =
        LoadAnimImage(EmbeddedUrl("lettering.png"), kLetterWidth, kLetterHeight, 0, kCells);
  // Each cell turned back by the screen's turn stands upright on the screen, as
  // the help labels do; its corner is the anchor, the image's handle being (0, 0).
  SetRotation(static_cast<float>(screenRot));
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;  // an empty cell draws nothing
    float cx, cy;
    UprightToCanvas(x + static_cast<float>(i * kLetterPitch), y, cx, cy);
    DrawImage(imgLetters, cx, cy, LetterCell(text[i]));
  }
  SetRotation(0.0f);
}
