// Every frame interval of a real run of the game: the shipped start-up and main
// loop (Startup, MainLoopPass) on the real SDL backend, wrapped by a recorder that
// notes when each frame was shown (Present) or stood (PresentUnchanged, a frame
// that equals the one on the screen). Input comes from outside, as a player's
// would; scripts/measure_pacing.sh drives a whole run with xdotool. By hand:
//
//   xvfb-run -s '-screen 0 1024x768x24' BUILD/bench/frame_pacing_bench
//
// then play, and end it with SIGTERM or SIGINT (Ctrl+C): it prints the figures
// as it ends. Leaving by the menu's EXIT ends the process before it can print.
//
// On stdout while it runs: "phase=NAME t=SECONDS" at each change of phase and
// "menu_rotation=DEGREES" when the menu first shows, for a driving script.
//
// The figures: the longest interval between two frames and where it happened
// (the phase of the frame before and of the frame that ended it), what that
// frame's time went on, the longest interval of each phase, and a histogram of
// all intervals. A 60 Hz tick is 16.7 ms; the goal is no interval over two.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "battle/shot.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "screen/screen.h"
#include "state/globals.h"

using namespace platform;

namespace {

bool inIntro = true;

std::string Phase() {
  if (inIntro) return "intro";
  if (gameOn == 0) return "menu";
  std::string name = demoMode != 0 ? "attract" : "match";
  if (shot) name += "+shot";
  if (!ScreenAtRest()) name += "+turn";
  return name;
}

int64_t CpuNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Frame {
  int64_t shownNs = 0;       // when Present or PresentUnchanged returned
  int64_t workNs = 0;        // from the end of the previous wait to handing the frame over
  int64_t uploadNs = 0;      // image uploads of this frame
  int64_t presentNs = 0;     // drawing and swapping (or standing)
  int64_t processCpuNs = 0;  // every thread's CPU time since the previous frame
  int64_t mainCpuNs = 0;     // of that, the game's own thread
  int uploads = 0;
  bool skipped = false;
  std::string phase;
};

// The real backend with a stopwatch on the calls that make up a frame.
class RecordingBackend final : public Backend {
 public:
  explicit RecordingBackend(std::shared_ptr<Backend> real) : real_(std::move(real)) {}

  DesktopMode Desktop() override { return real_->Desktop(); }
  bool OpenDisplay(const DesktopMode& mode, std::string& error) override {
    const bool ok = real_->OpenDisplay(mode, error);
    mark_ = NowNs();
    return ok;
  }
  int DrawableWidth() override { return real_->DrawableWidth(); }
  int DrawableHeight() override { return real_->DrawableHeight(); }
  void Upload(Image& image) override {
    const int64_t t0 = NowNs();
    real_->Upload(image);
    pendingUploadNs_ += NowNs() - t0;
    ++pendingUploads_;
  }
  void Present(const std::vector<DrawOp>& ops, const PixelRect& damage) override {
    Shown(false, [&] { real_->Present(ops, damage); });
  }
  void PresentUnchanged() override {
    Shown(true, [&] { real_->PresentUnchanged(); });
  }
  void FirstFrameShown() override { real_->FirstFrameShown(); }
  void PumpEvents(InputState& input) override { real_->PumpEvents(input); }
  void WaitUntil(int64_t deadlineNs, InputState& input) override {
    real_->WaitUntil(deadlineNs, input);
    mark_ = NowNs();
  }
  int64_t NowNs() override { return real_->NowNs(); }
  AudioDevice& Audio() override { return real_->Audio(); }
  [[noreturn]] void Exit(int status) override {
    real_->Exit(status);
    __builtin_unreachable();  // the real backend's Exit ends the process
  }

  const std::vector<Frame>& Frames() const { return frames_; }

 private:
  template <typename Show>
  void Shown(bool skipped, Show show) {
    Frame f;
    const int64_t t0 = NowNs();
    // The intro has no timer: its frames start where the previous one was shown.
    f.workNs = t0 - mark_;
    show();
    f.shownNs = NowNs();
    f.presentNs = f.shownNs - t0;
    f.uploadNs = pendingUploadNs_;
    f.uploads = pendingUploads_;
    f.skipped = skipped;
    f.phase = Phase();
    const int64_t process = CpuNs(CLOCK_PROCESS_CPUTIME_ID), main = CpuNs(CLOCK_THREAD_CPUTIME_ID);
    f.processCpuNs = process - lastProcessCpu_;
    f.mainCpuNs = main - lastMainCpu_;
    lastProcessCpu_ = process;
    lastMainCpu_ = main;
    if (frames_.empty() || frames_.back().phase != f.phase) {
      std::printf(
          "phase=%s t=%.3f\n", f.phase.c_str(),
          frames_.empty() ? 0.0 : static_cast<double>(f.shownNs - frames_.front().shownNs) / 1e9);
      if (f.phase == "menu" && !menuSeen_) {
        menuSeen_ = true;
        std::printf("menu_rotation=%d\n", screenRot);
      }
      std::fflush(stdout);
    }
    frames_.push_back(std::move(f));
    pendingUploadNs_ = 0;
    pendingUploads_ = 0;
    mark_ = frames_.back().shownNs;
  }

  std::shared_ptr<Backend> real_;
  std::vector<Frame> frames_;
  int64_t mark_ = 0;
  int64_t pendingUploadNs_ = 0;
  int pendingUploads_ = 0;
  int64_t lastProcessCpu_ = 0, lastMainCpu_ = 0;
  bool menuSeen_ = false;
};

double Ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }

void Report(const std::vector<Frame>& frames) {
  if (frames.size() < 2) {
    std::printf("fewer than two frames: nothing to report\n");
    return;
  }
  constexpr double kTwoTicksMs = 2000.0 / 60.0;
  struct Interval {
    double ms;
    size_t end;  // index of the frame that ended it
  };
  std::vector<Interval> all;
  for (size_t i = 1; i < frames.size(); ++i)
    all.push_back({Ms(frames[i].shownNs - frames[i - 1].shownNs), i});

  auto where = [&](size_t i) {
    const std::string& a = frames[i - 1].phase;
    const std::string& b = frames[i].phase;
    return a == b ? a : a + " -> " + b;
  };
  const int64_t start = frames.front().shownNs;
  int skipped = 0;
  for (const Frame& f : frames) skipped += f.skipped ? 1 : 0;
  std::printf("\n%zu frames over %.1f s: %zu drawn and shown, %d unchanged (not redrawn)\n",
              frames.size(), static_cast<double>(frames.back().shownNs - start) / 1e9,
              frames.size() - skipped, skipped);

  std::vector<Interval> sorted = all;
  std::sort(sorted.begin(), sorted.end(),
            [](const Interval& x, const Interval& y) { return x.ms > y.ms; });
  const Interval& worst = sorted.front();
  std::printf("longest interval: %.1f ms (%s, ending at t=%.3f s) -- goal: at most %.1f ms: %s\n",
              worst.ms, where(worst.end).c_str(),
              static_cast<double>(frames[worst.end].shownNs - start) / 1e9, kTwoTicksMs,
              worst.ms <= kTwoTicksMs ? "met" : "MISSED");
  std::printf("intervals over two ticks: %zu\n",
              static_cast<size_t>(std::count_if(
                  all.begin(), all.end(), [&](const Interval& v) { return v.ms > kTwoTicksMs; })));

  std::printf(
      "\nthe ten longest intervals and what the frame that ended each spent its time on:\n");
  std::printf(
      "  (cpu ms: every thread's CPU over the interval; far less than the interval is a wait for "
      "the machine)\n");
  std::printf("  %9s  %8s  %-26s  %8s  %10s  %10s  %7s\n", "interval", "t (s)", "where", "work ms",
              "upload ms", "present ms", "cpu ms");
  for (size_t k = 0; k < sorted.size() && k < 10; ++k) {
    const Frame& f = frames[sorted[k].end];
    std::printf("  %6.1f ms  %8.3f  %-26s  %8.2f  %6.2f (%d)  %10.2f  %7.2f%s\n", sorted[k].ms,
                static_cast<double>(f.shownNs - start) / 1e9, where(sorted[k].end).c_str(),
                Ms(f.workNs), Ms(f.uploadNs), f.uploads, Ms(f.presentNs), Ms(f.processCpuNs),
                f.skipped ? " unchanged" : "");
  }

  // Per phase, in the order phases first appear; a change of phase is its own row.
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> byPhase;
  struct Cpu {
    int64_t drawnNs = 0, unchangedNs = 0, mainNs = 0;
    int drawn = 0, unchanged = 0;
  };
  std::map<std::string, Cpu> cpu;
  for (const Interval& v : all) {
    const std::string w = where(v.end);
    if (byPhase.find(w) == byPhase.end()) order.push_back(w);
    byPhase[w].push_back(v.ms);
    const Frame& f = frames[v.end];
    Cpu& c = cpu[w];
    (f.skipped ? c.unchangedNs : c.drawnNs) += f.processCpuNs;
    ++(f.skipped ? c.unchanged : c.drawn);
    c.mainNs += f.mainCpuNs;
  }
  std::printf(
      "\nby phase (>2 tk: intervals over two ticks; unchanged: frames equal to the one shown, not "
      "redrawn;\n"
      "CPU: all threads, per frame):\n"
      "  %-26s  %9s  %9s  %9s  %6s  %10s  %9s  %9s  %9s\n",
      "phase", "intervals", "median ms", "longest", ">2 tk", "unchanged", "cpu drawn", "cpu same",
      "cpu main");
  for (const std::string& w : order) {
    std::vector<double> v = byPhase[w];
    std::sort(v.begin(), v.end());
    const Cpu& c = cpu[w];
    auto per = [](int64_t ns, int n) { return n > 0 ? Ms(ns) / n : 0.0; };
    const auto overTwoTicks =
        std::count_if(v.begin(), v.end(), [&](double ms) { return ms > kTwoTicksMs; });
    std::printf("  %-26s  %9zu  %9.2f  %9.2f  %6ld  %9.0f%%  %9.2f  %9.2f  %9.2f\n", w.c_str(),
                v.size(), v[v.size() / 2], v.back(), static_cast<long>(overTwoTicks),
                100.0 * c.unchanged / static_cast<double>(v.size()), per(c.drawnNs, c.drawn),
                per(c.unchangedNs, c.unchanged), per(c.mainNs, c.drawn + c.unchanged));
  }
  std::printf(
      "  (cpu columns in ms of CPU per frame; at 60 frames a second, 1 ms a frame is 6%% of a "
      "core)\n");

  const double edges[] = {0, 10, 15, 16, 17, 18, 20, 25, kTwoTicksMs, 50, 100, 1e9};
  std::printf("\nhistogram of intervals:\n");
  for (size_t b = 0; b + 1 < std::size(edges); ++b) {
    const auto n = std::count_if(all.begin(), all.end(), [&](const Interval& v) {
      return v.ms >= edges[b] && v.ms < edges[b + 1];
    });
    char label[48];
    if (edges[b + 1] >= 1e9)
      std::snprintf(label, sizeof label, ">= %.1f ms", edges[b]);
    else
      std::snprintf(label, sizeof label, "%5.1f - %5.1f ms", edges[b], edges[b + 1]);
    std::printf("  %-18s %6ld  %s\n", label, static_cast<long>(n),
                std::string(static_cast<size_t>(
                                std::min<long>(60, (n * 60 + static_cast<long>(all.size()) - 1) /
                                                       static_cast<long>(all.size()))),
                            '#')
                    .c_str());
  }
}

}  // namespace

int main() {
  auto recorder = std::make_shared<RecordingBackend>(MakeSdlBackend());
  InstallBackend(recorder);
  Startup();
  inIntro = false;
  while (MainLoopPass()) {
  }
  Report(recorder->Frames());
  std::fflush(stdout);
  End();
}
