// What the drawing layer costs per frame on the real backend, for a frame the size
// of a match: the 512 x 512 terrain image, 20 small images (men, markers), the two
// 400 x 17 button bars, a 300-segment shot trail and 100 rectangles; still, and
// turning as the picture does at a flip.
//
// It opens a real full-screen window, so it needs a display; a private one does:
//
//   xvfb-run -s '-screen 0 1024x768x24' BUILD/bench/draw_layer_bench
//
// Every frame is drawn and presented (frame skipping is off), and presenting keeps
// its 60 Hz pace, so each case takes a few seconds of wall time. Figures:
//   CPU              the main thread: building the frame, uploads, GL submission
//   build_us         of that, the drawing calls (DrawImage, DrawRect, ...)
//   flip_us          of that, Flip: uploads, vertex batching, draw calls, swap
//   process_ms       every thread of the process (with Mesa's software renderer
//                    its rasteriser threads do the pixel work)
//   max_interval_ms  the longest time between two presented frames
//   late_frames      frames that came more than half a refresh late
// and for the unchanged frame, whose main-thread CPU splits into
//   build_us         the drawing calls
//   compare_us       Flip without the backend: the compare with the frame shown
//   wait_us          the backend's PresentUnchanged: the refresh's wait (the
//                    system's cost of a sleep and a wake-up)
// The first frame, which creates the textures (and makes the driver compile its
// shader variants), is timed on its own before the cases run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

using namespace platform;

namespace {

int64_t CpuNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
int64_t ThreadNs() { return CpuNs(CLOCK_THREAD_CPUTIME_ID); }
int64_t ProcessNs() { return CpuNs(CLOCK_PROCESS_CPUTIME_ID); }
int64_t WallNs() { return CpuNs(CLOCK_MONOTONIC); }

ImagePtr MakeImage(const char* name, int w, int h, int cellW, int cellH, int cells) {
  auto image = std::make_shared<Image>();
  image->name = name;
  image->pixels = Pixmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image->pixels.WritePixel(x, y, ((x / 7 + y / 5) % 3 == 0) ? 0xFF000000u : 0xFFFFFFFFu);
  image->cellWidth = cellW;
  image->cellHeight = cellH;
  image->cellCount = cells;
  return image;
}

struct MatchScene {
  ImagePtr terrain = MakeImage("terrain", 512, 512, 512, 512, 1);
  ImagePtr men = MakeImage("men", 32, 8, 8, 8, 4);
  ImagePtr marker = MakeImage("marker", 16, 16, 16, 16, 1);
  ImagePtr bar = MakeImage("bar", 400, 17, 400, 17, 1);
  int frame = 0;

  MatchScene() {
    SetImageHandle(terrain, 56, 56);
    MidHandleImage(marker);
  }

  void Draw() {
    ++frame;
    Cls();
    DrawImage(terrain, 0, 0);
    for (int i = 0; i < 16; ++i) {  // eight men a side, one of them walking
      const float x = 20.0f + static_cast<float>(i % 8) * 45.0f +
                      (i == 3 ? static_cast<float>(frame % 40) : 0.0f);
      const float y = i < 8 ? 150.0f : 250.0f;
      SetRotation(i < 8 ? 0.0f : 180.0f);
      DrawImage(men, x, y, frame / 8 % 4);
    }
    SetRotation(0);
    for (int i = 0; i < 4; ++i) {  // selection marker, aim tip, blast, spare
      SetScale(1.0f + 0.1f * static_cast<float>(i), 1.0f + 0.1f * static_cast<float>(i));
      DrawImage(marker, 100.0f + 60.0f * static_cast<float>(i), 200.0f);
    }
    SetScale(1, 1);
    DrawImage(bar, 0, 10);
    DrawImage(bar, 0, 373);
    SetColor(127, 127, 127);  // the shot's trail, fading along its length
    for (int i = 0; i < 300; ++i) {
      SetAlpha(static_cast<float>(i) / 300.0f);
      const float t0 = static_cast<float>(i), t1 = t0 + 1.0f;
      DrawLine(50 + t0, 300 - t0 * 0.8f + t0 * t0 * 0.002f, 50 + t1,
               300 - t1 * 0.8f + t1 * t1 * 0.002f);
    }
    SetAlpha(1);
    for (int i = 0; i < 100; ++i) {  // button plates and blast squares
      SetColor(i * 2, 255 - i * 2, 128);
      DrawRect(static_cast<float>(i % 20) * 20.0f, 30.0f + static_cast<float>(i / 20) * 12.0f, 16,
               8);
    }
    SetColor(255, 255, 255);
  }

  void Crater() {  // what an explosion does to the terrain between two frames
    Pixmap& pixels = LockImage(terrain);
    const int cx = 56 + (frame * 37) % 368, cy = 56 + (frame * 53) % 368;
    PixmapWindow(pixels, cx, cy, 32, 32).Fill(frame % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  }
};

// The real backend, with a stopwatch on the call that stands an unchanged frame:
// what Flip costs besides it is the layer's own work.
class TimedBackend final : public Backend {
 public:
  explicit TimedBackend(std::shared_ptr<Backend> real) : real_(std::move(real)) {}

  DesktopMode Desktop() override { return real_->Desktop(); }
  bool OpenDisplay(const DesktopMode& mode, std::string& error) override {
    return real_->OpenDisplay(mode, error);
  }
  int DrawableWidth() override { return real_->DrawableWidth(); }
  int DrawableHeight() override { return real_->DrawableHeight(); }
  int WindowWidth() override { return real_->WindowWidth(); }
  int WindowHeight() override { return real_->WindowHeight(); }
  void MovePointer(float x, float y) override { real_->MovePointer(x, y); }
  void Upload(Image& image) override { real_->Upload(image); }
  void Present(const std::vector<DrawOp>& ops, const PixelRect& damage) override {
    real_->Present(ops, damage);
  }
  void PresentUnchanged() override {
    const int64_t t0 = ThreadNs();
    real_->PresentUnchanged();
    unchangedNs += ThreadNs() - t0;
  }
  void FirstFrameShown() override { real_->FirstFrameShown(); }
  void PumpEvents(InputState& input) override { real_->PumpEvents(input); }
  void WaitUntil(int64_t deadlineNs, InputState& input) override {
    real_->WaitUntil(deadlineNs, input);
  }
  int64_t NowNs() override { return real_->NowNs(); }
  AudioDevice& Audio() override { return real_->Audio(); }
  [[noreturn]] void Exit(int status) override {
    real_->Exit(status);
    __builtin_unreachable();  // the real backend's Exit ends the process
  }

  int64_t unchangedNs = 0;  // main-thread CPU inside PresentUnchanged, all calls

 private:
  std::shared_ptr<Backend> real_;
};

TimedBackend* timed = nullptr;  // the installed backend, which owns it

MatchScene& Scene() {
  static MatchScene scene;
  return scene;
}

void RunFrames(benchmark::State& state, bool crater) {
  MatchScene& scene = Scene();
  int64_t buildNs = 0, flipNs = 0, longest = 0, late = 0;
  const int64_t process0 = ProcessNs();
  int64_t last = WallNs();
  for (auto _ : state) {
    if (crater) scene.Crater();
    const int64_t t0 = ThreadNs();
    scene.Draw();
    const int64_t t1 = ThreadNs();
    Flip();
    const int64_t t2 = ThreadNs();
    buildNs += t1 - t0;
    flipNs += t2 - t1;
    const int64_t now = WallNs();
    longest = std::max(longest, now - last);
    late += now - last > 25'000'000;
    last = now;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["build_us"] = static_cast<double>(buildNs) / frames / 1e3;
  state.counters["flip_us"] = static_cast<double>(flipNs) / frames / 1e3;
  state.counters["process_ms"] = static_cast<double>(ProcessNs() - process0) / frames / 1e6;
  state.counters["max_interval_ms"] = static_cast<double>(longest) / 1e6;
  state.counters["late_frames"] = static_cast<double>(late);
}

void BM_MatchFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_MatchFrameWithCrater(benchmark::State& state) { RunFrames(state, true); }
// The picture turning by 2 degrees a frame, as it does for 90 frames at every
// flip: everything moves, so everything is drawn.
void BM_TurningFrame(benchmark::State& state) {
  SetFrameSkipping(true);  // as in the game: only the changed area is drawn
  float degrees = 0;
  const int64_t process0 = ProcessNs();
  int64_t longest = 0, late = 0, last = WallNs();
  for (auto _ : state) {
    degrees -= 2.0f;
    if (degrees <= -180.0f) degrees = 0.0f;
    SetScreenRotation(degrees);
    Scene().Draw();
    Flip();
    const int64_t now = WallNs();
    longest = std::max(longest, now - last);
    late += now - last > 25'000'000;
    last = now;
  }
  SetScreenRotation(0);
  SetFrameSkipping(false);
  state.counters["process_ms"] =
      static_cast<double>(ProcessNs() - process0) / static_cast<double>(state.iterations()) / 1e6;
  state.counters["max_interval_ms"] = static_cast<double>(longest) / 1e6;
  state.counters["late_frames"] = static_cast<double>(late);
}

// The same frame again, with skipping on: what a still picture costs (the compare
// with the frame on screen, and a refresh's wait without drawing).
void BM_UnchangedFrameSkipped(benchmark::State& state) {
  SetFrameSkipping(true);
  Scene().Draw();
  Flip();
  Scene().frame -= 1;  // draw the very same picture each time
  const int64_t process0 = ProcessNs();
  const int64_t unchanged0 = timed->unchangedNs;
  int64_t buildNs = 0, flipNs = 0;
  for (auto _ : state) {
    const int64_t t0 = ThreadNs();
    Scene().Draw();
    const int64_t t1 = ThreadNs();
    Scene().frame -= 1;
    Flip();
    buildNs += t1 - t0;
    flipNs += ThreadNs() - t1;
  }
  const double frames = static_cast<double>(state.iterations());
  const int64_t waitNs = timed->unchangedNs - unchanged0;
  state.counters["build_us"] = static_cast<double>(buildNs) / frames / 1e3;
  state.counters["compare_us"] = static_cast<double>(flipNs - waitNs) / frames / 1e3;
  state.counters["wait_us"] = static_cast<double>(waitNs) / frames / 1e3;
  state.counters["process_ms"] = static_cast<double>(ProcessNs() - process0) / frames / 1e6;
  SetFrameSkipping(false);
}

constexpr int kFrames = 300;  // five seconds at 60 Hz
BENCHMARK(BM_MatchFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrameWithCrater)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurningFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedFrameSkipped)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto backend = std::make_shared<TimedBackend>(MakeSdlBackend());
  timed = backend.get();
  InstallBackend(std::move(backend));
  SetGraphicsDriver(kGraphicsBackBuffer);
  Graphics(DesktopWidth(), DesktopHeight(), DesktopDepth(), DesktopHertz(),
           0);  // exits 1 without a display
  SetUpCanvas(4);
  SetClsColor(127, 127, 127);
  SetBlend(3);
  SetFrameSkipping(false);
  std::printf("display %dx%d, %d Hz reported\n", DesktopWidth(), DesktopHeight(), DesktopHertz());
  const int64_t wall0 = WallNs(), cpu0 = ThreadNs();
  Scene().Draw();
  Flip();
  std::printf("first frame: %.1f ms wall, %.1f ms main-thread CPU\n",
              static_cast<double>(WallNs() - wall0) / 1e6,
              static_cast<double>(ThreadNs() - cpu0) / 1e6);
  for (int i = 0; i < 30; ++i) {  // settle into the 60 Hz pace
    Scene().Draw();
    Flip();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  End();
}
