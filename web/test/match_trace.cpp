// Plays seeded computer matches on the headless platform and prints one hash of
// the whole match state per frame: the terrain, every man, the shot, the shared
// aim, the view's turn, and the corners of everything drawn. Built for the
// desktop and for WebAssembly, the two must print the same lines: the game's
// single-precision steps, its chance and its drawing arithmetic are the same on
// both machines. First it prints a hash of every built-in image's pixels and
// sound's samples as decoded, since the page decodes them with libraries built
// and configured for it.
// Usage: match_trace [MATCHES [FRAMES_PER_MATCH]]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/embedded.h"
#include "battle/level.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "platform/draw/image.h"
#include "platform/files/resources.h"
#include "platform/sound/sound.h"
#include "screen/screen.h"
#include "tests/support/headless_game.h"

namespace {

class Hash {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001b3ULL;
  }
  // A whole word at a time: the terrain is hashed every frame.
  void Word(uint64_t v) { value_ = (value_ ^ v) * 0x100000001b3ULL; }
  void Int(int64_t v) { Word(static_cast<uint64_t>(v)); }
  void Float(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Word(bits);
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;  // FNV-1a
};

void AddMatchState(Hash& h, const platform::HeadlessBackend& backend) {
  h.Int(gameOn);
  h.Int(victory);
  h.Int(screenRot);
  h.Int(screenTarget);
  h.Int(TTeam::turn);
  h.Float(TTeam::angle);
  h.Float(TTeam::power);
  h.Float(TTeam::scale);
  for (const auto& t : team) {
    h.Int(t->nMan);
    h.Int(t->botCount);
    h.Int(t->aimDir);
    for (const auto& m : t->men) {
      h.Int(m->x);
      h.Int(m->y);
      h.Int(m->yVel);
      h.Int(m->live);
      h.Float(m->alpha);
    }
  }
  h.Int(shot != nullptr);
  if (shot) {
    h.Float(shot->x);
    h.Float(shot->y);
    h.Float(shot->xVel);
    h.Float(shot->yVel);
    h.Int(shot->hit);
    h.Float(shot->alpha);
  }
  const platform::Pixmap& field = level->pix;
  for (int y = 0; y < field.Height(); ++y) {
    const uint32_t* row = field.Row(y);
    for (int x = 0; x < field.Width(); ++x) h.Word(row[x]);
  }
  for (const platform::DrawOp& op : backend.LastFrame()) {
    h.Int(static_cast<int>(op.kind));
    for (float c : op.corners) h.Float(c);
    h.Float(op.alpha);
  }
}

// "image NAME HASH" for each built-in image, "sound NAME CHANNELS RATE FRAMES
// RMS" for each sound, of the files this build holds bytes of. Pixels must
// match exactly; the desktop's libvorbis is built for speed with looser float
// rules, so its samples may differ from the page's in the last bit, and a sound
// is compared by its shape and loudness.
void PrintDecodedFiles() {
  for (std::string_view name : kEmbeddedFileNames) {
    const platform::Resource* r = platform::FindResource(name);
    if (r == nullptr || r->data == nullptr || r->length <= 0) continue;
    const int label = static_cast<int>(name.size());
    if (name.ends_with(".png")) {
      const platform::Pixmap image = platform::DecodePng(r->data, static_cast<size_t>(r->length));
      Hash h;
      h.Int(image.Width());
      h.Int(image.Height());
      for (int y = 0; y < image.Height(); ++y)
        h.Add(image.Row(y), static_cast<size_t>(image.Width()) * 4);
      std::printf("image %.*s %016llx\n", label, name.data(),
                  static_cast<unsigned long long>(h.Value()));
    } else {
      const platform::Pcm pcm = platform::DecodeVorbis(r->data, static_cast<size_t>(r->length));
      double sum = 0.0;
      for (const int16_t v : pcm.samples) sum += static_cast<double>(v) * v;
      const double rms =
          pcm.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.samples.size()));
      std::printf("sound %.*s %d %d %lld %.3f\n", label, name.data(), pcm.channels, pcm.rate,
                  static_cast<long long>(pcm.frames), rms);
    }
  }
}

void DrawFrame() {
  using namespace platform;
  Cls();
  DoScreen();
  const int onTurn = TTeam::SlotOf(TTeam::turn);
  level->Draw();
  team[1 - onTurn]->Draw();
  team[onTurn]->Draw();
  if (shot) shot->Draw();
  Flip();
}

}  // namespace

int main(int argc, char** argv) {
  const int matches = argc > 1 ? std::atoi(argv[1]) : 3;
  const int framesPerMatch = argc > 2 ? std::atoi(argv[2]) : 2000;
  auto backend = StartHeadlessGame(800, 600);
  PrintDecodedFiles();
  for (int match = 0; match < matches; ++match) {
    StartSeededMatch(static_cast<uint32_t>(1000 + match), 0, 0);
    for (int frame = 0; frame < framesPerMatch && gameOn != 0; ++frame) {
      level->Logic();
      team[0]->Logic();
      team[1]->Logic();
      if (shot) shot->Logic();
      DrawFrame();
      Hash h;
      AddMatchState(h, *backend);
      std::printf("%d %d %016llx\n", match, frame, static_cast<unsigned long long>(h.Value()));
    }
  }
  return 0;
}
