#include "battle/match_hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "battle/level.h"
#include "battle/man.h"
#include "battle/shot.h"
#include "battle/team.h"
#include "state/globals.h"

namespace {

// FNV-1a taken a word at a time: one multiply per value keeps hashing the whole
// field cheap enough for every frame, and any change of one value changes it.
class Hasher {
 public:
  void Add(uint32_t v) { h_ = (h_ ^ v) * 16777619u; }
  void Add(int v) { Add(static_cast<uint32_t>(v)); }
  void Add(float v) { Add(std::bit_cast<uint32_t>(v)); }
  // The same as adding the n words one by one, in order, but hashed from a
  // copy taken a stretch at a time: the memory and thread checkers put a call
  // on every load from the field, 160,000 words a hash, where a bulk copy
  // costs them one check a stretch at most.
  void Add(const uint32_t* words, int n) {
    uint32_t stretch[64];
    for (int i = 0; i < n; i += 64) {
      const int m = std::min(64, n - i);
      std::memcpy(stretch, words + i, sizeof(uint32_t) * m);
      for (int k = 0; k < m; ++k) Add(stretch[k]);
    }
  }
  uint32_t Value() const { return h_; }

 private:
  uint32_t h_ = 2166136261u;
};

void AddMan(Hasher& h, const TMan& m) {
  for (int v : {m.x, m.y, m.yVel, m.vert, m.live, m.bx, m.by, m.w, m.h}) h.Add(v);
  h.Add(m.alpha);
}

}  // namespace

uint32_t MatchHash() {
  // gameOn is left out: a player's own Escape ends the match on one copy a frame
  // before the other hears of it.
  Hasher h;
  h.Add(victory);
  h.Add(TTeam::turn);
  h.Add(TTeam::angle);
  h.Add(TTeam::power);
  h.Add(TTeam::dMode);
  if (level && !level->pix.Empty()) {
    const platform::Pixmap& p = level->pix;
    for (int y = 0; y < p.Height(); ++y) h.Add(p.Row(y), p.Width());
  }
  for (const std::shared_ptr<TTeam>& t : team) {
    if (!t) continue;
    h.Add(t->nMan);
    h.Add(t->human);
    for (const std::shared_ptr<TMan>& m : t->men)
      if (m) AddMan(h, *m);
  }
  h.Add(shot ? 1 : 0);
  if (shot) {
    for (float v : {shot->x, shot->y, shot->xVel, shot->yVel, shot->alpha}) h.Add(v);
    for (int v : {shot->team, shot->hit, shot->bx, shot->by, shot->w, shot->h}) h.Add(v);
    h.Add(static_cast<int>(shot->tail.size()));
  }
  return h.Value();
}
