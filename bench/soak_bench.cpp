// The soak: many whole matches on the headless platform, computer against computer
// with random seeds, plus matches in which a random player drives the human teams
// through the polled input, each played to its end with the rules of every frame
// checked (tests/unit/match_invariants.h). Build it with the sanitizers to have
// every match's memory checked as well (scripts/soak.sh does).
//
//   soak_bench [MATCHES] [--human N] [--seed S] [--jobs J] [--cap FRAMES]
//
// MATCHES computer matches (10000) with seeds S, S+1, ... (S from the clock unless
// given), and N (MATCHES/10) matches with human teams after them; J worker processes
// (1). A match no side wins within FRAMES frames (200000) is counted as a stalemate:
// the computer aims at the men, not at the ground between, so two sides can go on
// digging and filling the same tunnel for ever. Exit status 1 when a rule broke,
// a won match ended wrongly or a worker failed; a single match is replayed with
// `soak_bench 1 --human 0 --seed SEED` (or `soak_bench 0 --human 1 --seed SEED`).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assets/embedded.h"
#include "battle/match.h"
#include "palette/palette.h"
#include "platform/files/resources.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "tests/support/headless_game.h"
#include "tests/unit/match_invariants.h"

using namespace platform;
namespace mi = match_invariants;

namespace {

constexpr int64_t kHumanCap = 30000;  // a human winner plays on until EXIT: cut off here

struct Options {
  int64_t matches = 10000;
  int64_t human = -1;  // -1: matches / 10
  uint32_t seed = 0;
  bool seedGiven = false;
  int jobs = 1;
  int64_t cap = 200000;
};

// Everything a worker reports, as plain numbers (it crosses a pipe).
struct Tally {
  int64_t computer = 0, won = 0, stalemates = 0, wrongEnds = 0;
  int64_t human = 0, humanEnded = 0, humanCut = 0;
  int64_t frames = 0, wonFrames = 0, longestWon = 0, shots = 0, survivors = 0;
  std::array<int64_t, mi::kRuleCount> broken{};

  void Add(const Tally& o) {
    computer += o.computer, won += o.won, stalemates += o.stalemates, wrongEnds += o.wrongEnds;
    human += o.human, humanEnded += o.humanEnded, humanCut += o.humanCut;
    frames += o.frames, wonFrames += o.wonFrames, shots += o.shots, survivors += o.survivors;
    longestWon = std::max(longestWon, o.longestWon);
    for (int r = 0; r < mi::kRuleCount; ++r) broken[r] += o.broken[r];
  }
  int64_t BrokenTotal() const {
    int64_t n = 0;
    for (const int64_t b : broken) n += b;
    return n;
  }
};

std::shared_ptr<HeadlessBackend> StartHeadless() {
  auto backend = StartHeadlessGame();
  team = {nullptr, nullptr};
  // Launches are counted by their sound; no other sound is needed.
  TShot::sfxShoot = LoadSound(EmbeddedUrl("shoot.ogg"), 0);
  timer = CreateTimer(60.0);
  return backend;
}

bool Wiped(const TTeam& t) {
  return std::none_of(t.men.begin(), t.men.end(), [](const auto& m) { return m->live != 0; });
}

class Worker {
 public:
  Worker(const Options& o, FILE* report) : o_(o), report_(report), backend_(StartHeadless()) {}

  // Match index k: computer matches first, then the human ones.
  void Play(int64_t k) {
    const uint32_t seed = o_.seed + static_cast<uint32_t>(k);
    const bool human = k >= o_.matches;
    // Human matches cycle through the menu's three player games.
    static constexpr std::array<std::array<int, 2>, 3> kGames = {{{1, 0}, {1, 1}, {0, 1}}};
    const auto game = human ? kGames[static_cast<size_t>(k % 3)] : std::array<int, 2>{0, 0};

    // Nothing of the last match may outlive the start of the next.
    const std::weak_ptr<TLevel> lastLevel = level;
    const std::weak_ptr<TTeam> lastTeam0 = team[0], lastTeam1 = team[1];
    const std::weak_ptr<TShot> lastShot = shot;
    std::weak_ptr<TMan> lastMan;
    if (team[1]) lastMan = team[1]->men[7];

    StartSeededMatch(seed, game[0], game[1]);
    if (!lastLevel.expired() || !lastTeam0.expired() || !lastTeam1.expired() ||
        !lastShot.expired() || !lastMan.expired())
      Report(seed, 0, "the last match's objects outlived the start of this one");

    mi::Checker checker(*backend_);
    mi::RandomPlayer player(seed);
    checker.Begin();
    const int64_t cap = human ? kHumanCap : o_.cap;
    int64_t frames = 0;
    while (gameOn != 0 && frames < cap) {
      checker.Frame(human ? &player : nullptr);
      ++frames;
    }
    // Let go of whatever the player held, for the next match.
    Layer().input.FlushKeys();
    Layer().input.FlushMouse();

    for (const mi::Broken& b : checker.broken())
      Report(seed, b.frame, std::string(mi::RuleName(b.rule)) + " (" + b.detail + ")");
    for (int r = 0; r < mi::kRuleCount; ++r) t_.broken[r] += checker.counts[r];
    t_.frames += frames;
    t_.shots += checker.shotsLaunched;

    if (human) {
      ++t_.human;
      if (gameOn != 0)
        ++t_.humanCut;
      else
        ++t_.humanEnded;
      return;
    }
    ++t_.computer;
    if (gameOn != 0) {
      ++t_.stalemates;
      if (victory != 0) {
        ++t_.wrongEnds;
        Report(seed, frames, "a won match did not end");
      }
      return;
    }
    // A computer match ends only through the winner's wait: one side is wiped out.
    const TTeam& loser = *team[std::max(TTeam::turn, 0)];
    const TTeam& winner = *team[1 - std::max(TTeam::turn, 0)];
    if (victory == 0 || !Wiped(loser) || Wiped(winner)) {
      ++t_.wrongEnds;
      Report(seed, frames, "the match ended without a winner");
      return;
    }
    ++t_.won;
    t_.wonFrames += frames;
    t_.longestWon = std::max(t_.longestWon, frames);
    for (const auto& m : winner.men) t_.survivors += m->live;
  }

  const Tally& tally() const { return t_; }

 private:
  void Report(uint32_t seed, int64_t frame, const std::string& what) {
    if (reports_++ >= 40) return;
    std::fprintf(report_, "V seed %" PRIu32 " frame %" PRId64 ": %s\n", seed, frame, what.c_str());
  }

  const Options& o_;
  FILE* report_;
  std::shared_ptr<HeadlessBackend> backend_;
  Tally t_;
  int reports_ = 0;
};

void WriteTally(FILE* f, const Tally& t) {
  std::fprintf(f,
               "T %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64
               " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64,
               t.computer, t.won, t.stalemates, t.wrongEnds, t.human, t.humanEnded, t.humanCut,
               t.frames, t.wonFrames, t.longestWon, t.shots, t.survivors);
  for (const int64_t b : t.broken) std::fprintf(f, " %" PRId64, b);
  std::fprintf(f, "\n");
}

bool ReadTally(const char* line, Tally& t) {
  int used = 0;
  if (std::sscanf(line,
                  "T %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64
                  " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 "%n",
                  &t.computer, &t.won, &t.stalemates, &t.wrongEnds, &t.human, &t.humanEnded,
                  &t.humanCut, &t.frames, &t.wonFrames, &t.longestWon, &t.shots, &t.survivors,
                  &used) != 12)
    return false;
  const char* p = line + used;
  for (int64_t& b : t.broken) {
    int n = 0;
    if (std::sscanf(p, " %" SCNd64 "%n", &b, &n) != 1) return false;
    p += n;
  }
  return true;
}

// Worker j of the jobs plays matches j, j + jobs, ...
void RunWorker(const Options& o, int j, FILE* out) {
  Worker w(o, out);
  const int64_t total = o.matches + o.human;
  for (int64_t k = j; k < total; k += o.jobs) w.Play(k);
  WriteTally(out, w.tally());
  std::fflush(out);
  ResetGlobals();
  ResetPlatformState();
}

bool ParseArgs(int argc, char** argv, Options& o) {
  bool countGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](int64_t& v) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      v = std::strtoll(argv[++i], &end, 10);
      return *end == '\0' && v >= 0;
    };
    int64_t v = 0;
    if (a == "--human") {
      if (!next(o.human)) return false;
    } else if (a == "--seed") {
      if (!next(v)) return false;
      o.seed = static_cast<uint32_t>(v);
      o.seedGiven = true;
    } else if (a == "--jobs") {
      if (!next(v) || v < 1 || v > 256) return false;
      o.jobs = static_cast<int>(v);
    } else if (a == "--cap") {
      if (!next(o.cap) || o.cap < 1) return false;
    } else if (!countGiven && !a.empty() && a[0] != '-') {
      char* end = nullptr;
      o.matches = std::strtoll(a.c_str(), &end, 10);
      if (*end != '\0' || o.matches < 0) return false;
      countGiven = true;
    } else {
      return false;
    }
  }
  if (o.human < 0) o.human = o.matches / 10;
  if (!o.seedGiven) o.seed = std::random_device{}();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr, "usage: %s [MATCHES] [--human N] [--seed S] [--jobs J] [--cap FRAMES]\n",
                 argv[0]);
    return 2;
  }
  std::printf("soak: %" PRId64 " computer matches and %" PRId64
              " with random human input, seeds from %" PRIu32
              ", %d worker%s, stalemate after %" PRId64 " frames\n",
              o.matches, o.human, o.seed, o.jobs, o.jobs == 1 ? "" : "s", o.cap);
  std::fflush(stdout);
  const auto t0 = std::chrono::steady_clock::now();

  Tally total;
  bool workersFailed = false;
  std::vector<std::string> reports;
  if (o.jobs == 1) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* mem = open_memstream(&buffer, &size);
    RunWorker(o, 0, mem);
    std::fclose(mem);
    std::string text(buffer, size);
    std::free(buffer);
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      reports.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
  } else {
    // Separate processes: the game's state is global.
    std::vector<std::pair<pid_t, FILE*>> workers;
    for (int j = 0; j < o.jobs; ++j) {
      int fds[2];
      if (pipe(fds) != 0) return 1;
      const pid_t pid = fork();
      if (pid < 0) return 1;
      if (pid == 0) {
        close(fds[0]);
        for (auto& w : workers) std::fclose(w.second);
        FILE* out = fdopen(fds[1], "w");
        RunWorker(o, j, out);
        std::fclose(out);
        std::exit(0);  // the leak check runs here, for this worker's matches
      }
      close(fds[1]);
      workers.emplace_back(pid, fdopen(fds[0], "r"));
    }
    for (auto& [pid, in] : workers) {
      char line[4096];
      while (std::fgets(line, sizeof line, in) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        reports.emplace_back(line);
      }
      std::fclose(in);
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        workersFailed = true;
        std::printf("soak: worker %d ended with %s %d\n", static_cast<int>(pid),
                    WIFEXITED(status) ? "status" : "signal",
                    WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
      }
    }
  }
  int tallies = 0;
  for (const std::string& r : reports) {
    Tally t;
    if (ReadTally(r.c_str(), t)) {
      total.Add(t);
      ++tallies;
    } else if (!r.empty()) {
      std::printf("soak: %s\n", r.c_str() + (r[0] == 'V' ? 2 : 0));
    }
  }
  if (tallies != o.jobs) workersFailed = true;
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::printf(
      "soak: computer matches: %" PRId64 " won, %" PRId64 " stalemates (%.1f%%), %" PRId64
      " ended wrongly; a won match took %.0f frames on average, the longest %" PRId64
      ", the winners kept %.2f men\n",
      total.won, total.stalemates,
      total.computer > 0
          ? 100.0 * static_cast<double>(total.stalemates) / static_cast<double>(total.computer)
          : 0.0,
      total.wrongEnds,
      total.won > 0 ? static_cast<double>(total.wonFrames) / static_cast<double>(total.won) : 0.0,
      total.longestWon,
      total.won > 0 ? static_cast<double>(total.survivors) / static_cast<double>(total.won) : 0.0);
  std::printf("soak: human matches: %" PRId64 " ended (EXIT or the computer's win), %" PRId64
              " cut off at %" PRId64 " frames\n",
              total.humanEnded, total.humanCut, kHumanCap);
  std::printf("soak: %" PRId64 " frames and %" PRId64 " shots in %.1f s (%.0f frames a second)\n",
              total.frames, total.shots, secs,
              static_cast<double>(total.frames) / std::max(secs, 1e-9));
  for (int r = 0; r < mi::kRuleCount; ++r)
    if (total.broken[r] != 0)
      std::printf("soak: broken %" PRId64 " times: %s\n", total.broken[r], mi::RuleName(r));
  const bool ok = !workersFailed && total.BrokenTotal() == 0 && total.wrongEnds == 0 &&
                  total.computer == o.matches && total.human == o.human;
  std::printf("%s: %" PRId64 " rule violations\n", ok ? "PASS" : "FAIL", total.BrokenTotal());
  return ok ? 0 : 1;
}
