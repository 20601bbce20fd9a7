// How long decoding the game's embedded files takes: every image and every sound
// once, as the game loads them, and each file on its own.
#include <benchmark/benchmark.h>

#include <string>

#include "assets/embedded.h"
#include "platform/draw/image.h"
#include "platform/files/resources.h"
#include "platform/sound/sound.h"

namespace {

void Register() {
  // The static initialiser runs once per process, so both benchmarks can call this each time the
  // library re-enters them, and the files are still registered a single time.
  static const bool done = [] {
    RegisterEmbeddedFiles();
    return true;
  }();
  (void)done;
}

// Needs a name of at least four characters: on a shorter one the subtraction wraps and substr
// throws. Whatever is not .png goes to the Vorbis decoder.
bool IsImage(std::string_view name) { return name.substr(name.size() - 4) == ".png"; }

void BM_DecodeEverything(benchmark::State& state) {
  Register();
  for (auto _ : state) {
    for (std::string_view name : kEmbeddedFileNames) {
      // The lookup is inside the timed loop here, while BM_DecodeOne does it beforehand and times
      // the decoding alone.
      const platform::Resource* r = platform::FindResource(name);
      if (IsImage(name)) {
        benchmark::DoNotOptimize(platform::DecodePng(r->data, static_cast<size_t>(r->length)));
      } else {
        benchmark::DoNotOptimize(platform::DecodeVorbis(r->data, static_cast<size_t>(r->length)));
      }
    }
  }
}
BENCHMARK(BM_DecodeEverything)->Unit(benchmark::kMillisecond);

void BM_DecodeOne(benchmark::State& state) {
  Register();
  const std::string_view name = kEmbeddedFileNames[static_cast<size_t>(state.range(0))];
  state.SetLabel(std::string(name));
  const platform::Resource* r = platform::FindResource(name);
  for (auto _ : state) {
    if (IsImage(name)) {
      benchmark::DoNotOptimize(platform::DecodePng(r->data, static_cast<size_t>(r->length)));
    } else {
      benchmark::DoNotOptimize(platform::DecodeVorbis(r->data, static_cast<size_t>(r->length)));
    }
  }
}
// DenseRange includes both ends, so this makes 20 runs, indices 0 to 19 into kEmbeddedFileNames;
// the bounds must follow that list's length.
BENCHMARK(BM_DecodeOne)->DenseRange(0, 19)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
