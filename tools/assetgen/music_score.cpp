#include "music_score.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>

namespace assetgen {

namespace {

// Intro (bars 1-4), a theme (5-12), a second strain (13-20) and a turnaround (21-24)
// whose E7 leads back into the A minor of bar 1.
enum Name { Am, F, C, G, E, Dm, E7 };
constexpr std::array<Name, kBars> kProgression{Am, F,  C,  G, Am, F, C,  G, Am, F, G, E,
                                               Dm, Am, Dm, E, F,  G, Am, E, F,  G, E, E7};

Chord chordOf(Name n) {
  switch (n) {
    case Am:
      return {45, {57, 60, 64}};
    case F:
      return {41, {57, 60, 65}};
    case C:
      return {48, {55, 60, 64}};
    case G:
      return {43, {55, 59, 62}};
    case E:
      return {40, {56, 59, 64}};
    case Dm:
      return {38, {57, 62, 65}};
    case E7:
      return {40, {56, 62, 64}};
  }
  return {45, {57, 60, 64}};
}

// One bar of tune per string: note name with octave, a colon and the length in
// sixteenths; "-" is a rest.
constexpr std::array<std::string_view, kBars> kTune{
    "A4:8 -:8",
    "-:16",
    "-:16",
    "-:16",
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2",
    "F5:6 E5:2 D5:2 C5:2 A4:4",
    "G4:2 C5:2 E5:4 G5:4 E5:2 C5:2",
    "D5:6 B4:2 G4:4 B4:2 D5:2",
    "E5:2 A5:2 G5:2 E5:2 C5:4 E5:2 A5:2",
    "A5:4 G5:2 F5:2 C5:4 A4:4",
    "B4:2 D5:2 G5:4 F5:2 E5:2 D5:2 B4:2",
    "G#4:4 B4:4 E5:6 -:2",
    "F5:4 E5:4 D5:4 A4:4",
    "C5:6 B4:2 A4:8",
    "D5:4 F5:4 A5:4 G5:2 F5:2",
    "E5:6 D5:2 B4:4 G#4:4",
    "A4:2 C5:2 F5:4 E5:2 F5:2 A5:4",
    "G5:4 F5:2 E5:2 D5:4 B4:4",
    "C5:2 E5:2 A5:6 G5:2 E5:4",
    "G#5:6 F5:2 E5:4 D5:2 B4:2",
    "A5:8 G5:4 F5:4",
    "G5:6 F5:2 D5:8",
    "E5:8 G#4:4 B4:4",
    "D5:4 B4:4 G#4:4 -:4",
};

int parsePitch(std::string_view name) {
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const int letter = std::toupper(static_cast<unsigned char>(name.at(0))) - 'A';
  if (letter < 0 || letter > 6) throw std::logic_error("bad note name");
  int semis = kSemis[letter];
  std::size_t i = 1;
  if (name.at(i) == '#')
    ++semis, ++i;
  else if (name.at(i) == 'b')
    --semis, ++i;
  const int octave = name.at(i) - '0';
  return 12 * (octave + 1) + semis;
}

void addBarOfTune(std::vector<ScoreNote>& out, int bar, std::string_view text) {
  int step = bar * kStepsPerBar;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(pos, end - pos);
    const std::size_t colon = token.find(':');
    const int len = std::stoi(std::string(token.substr(colon + 1)));
    if (token[0] != '-') {
      // a little weight on the beats
      const double level = (step % 4 == 0) ? 1.0 : 0.85;
      out.push_back({step, len, parsePitch(token.substr(0, colon)), level});
    }
    step += len;
    pos = end + 1;
  }
  if (step != (bar + 1) * kStepsPerBar) throw std::logic_error("a bar of the tune does not add up");
}

Score compose() {
  Score s;
  for (int b = 0; b < kBars; ++b) s.chords[b] = chordOf(kProgression[b]);

  for (int b = 0; b < kBars; ++b) addBarOfTune(s.melody, b, kTune[b]);

  // Bass: a driving, slightly syncopated figure on the root, its octave and fifth;
  // the first two bars only mark the half bars, to let the loop breathe.
  struct Figure {
    int step, len, interval;
  };
  constexpr Figure kRiff[] = {{0, 3, 0},  {3, 3, 0},  {6, 2, 12}, {8, 2, 0},
                              {10, 2, 0}, {12, 2, 7}, {14, 2, 12}};
  constexpr Figure kSparse[] = {{0, 6, 0}, {8, 6, 0}};
  for (int b = 0; b < kBars; ++b) {
    const int root = s.chords[b].bass;
    auto add = [&](const Figure& f) {
      s.bass.push_back(
          {b * kStepsPerBar + f.step, f.len, root + f.interval, f.step % 8 == 0 ? 1.0 : 0.8});
    };
    if (b < 2)
      for (const Figure& f : kSparse) add(f);
    else
      for (const Figure& f : kRiff) add(f);
  }

  // Arpeggio: the pad's chord broken into sixteenths, up and back down, quieter off
  // the beat. The second strain plays it in eighths, a change of pace.
  constexpr int kShape[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (int b = 0; b < kBars; ++b) {
    const auto& v = s.chords[b].voicing;
    const int tones[4] = {v[0], v[1], v[2], v[0] + 12};
    const bool eighths = b >= 12 && b < 20;
    for (int i = 0; i < kStepsPerBar; i += eighths ? 2 : 1) {
      const int tone = tones[kShape[(eighths ? i / 2 : i) % 8]];
      s.arpeggio.push_back(
          {b * kStepsPerBar + i, eighths ? 2 : 1, tone + 12, i % 4 == 0 ? 1.0 : 0.7});
    }
  }

  // Drums.
  auto hit = [&](int bar, int step, Drum d, double level) {
    s.drums.push_back({bar * kStepsPerBar + step, d, level});
  };
  for (int b = 0; b < kBars; ++b) {
    const bool intro = b < 2;
    const bool second = b >= 12 && b < 20;
    hit(b, 0, Drum::Kick, 1.0);
    hit(b, 8, Drum::Kick, 0.95);
    if (!intro) hit(b, 11, Drum::Kick, 0.7);
    if (b >= 2) {
      hit(b, 4, Drum::Snare, 1.0);
      hit(b, 12, Drum::Snare, 1.0);
    }
    for (int i = 0; i < kStepsPerBar; i += second ? 1 : 2) {
      if (i == 14 && b % 2 == 1) continue;
      hit(b, i, Drum::ClosedHat, i % 4 == 0 ? 1.0 : i % 2 == 0 ? 0.75 : 0.5);
    }
    if (b % 2 == 1) hit(b, 14, Drum::OpenHat, 0.8);
  }
  // Fills into each new section, and crashes on their first beats; the last fill
  // runs into the crash at the top of the loop.
  for (int st : {13, 14, 15}) hit(3, st, Drum::Snare, 0.55 + 0.1 * (st - 13));
  for (int st : {13, 14, 15}) hit(11, st, Drum::Snare, 0.55 + 0.1 * (st - 13));
  for (int st : {13, 14, 15}) hit(19, st, Drum::Snare, 0.55 + 0.1 * (st - 13));
  for (int st : {8, 10, 13, 14, 15}) hit(23, st, Drum::Snare, 0.5 + 0.08 * (st - 8));
  for (int b : {0, 4, 12, 20}) hit(b, 0, Drum::Crash, 1.0);
  return s;
}

}  // namespace

const Score& menuScore() {
  static const Score score = compose();
  return score;
}

}  // namespace assetgen
