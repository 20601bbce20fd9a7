// A sound loaded to be decoded in the background when no thread can start (the
// process's address space is all but used up, as under a low ulimit -v): it is
// decoded where it is first played instead, and the game plays on.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "assets/embedded.h"
#include "platform/files/resources.h"
#include "platform/sound/sound.h"

namespace {

using namespace platform;

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Kilobytes mapped now.
long MappedKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::atol(line.c_str() + 7);
  return -1;
}

// Leaves room for the decode's buffers, none for a thread's 8 MB stack; then the
// first play's wait for the samples. Status 0 once they are there.
[[noreturn]] void DecodeUnderTheLimit() {
  RegisterEmbeddedFiles();
  const long mapped = MappedKb();
  rlimit limit{};
  limit.rlim_cur = static_cast<rlim_t>(mapped + 2048) * 1024;
  limit.rlim_max = RLIM_INFINITY;
  if (mapped < 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
  const SoundPtr shot = LoadSoundInBackground(EmbeddedUrl("shoot.ogg"));
  std::_Exit(shot && shot->Samples().frames > 0 ? 0 : 3);
}
#endif

TEST(DecodeWithoutThreadsDeathTest, TheSoundIsDecodedWhenFirstPlayed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map their shadow memory under the same limit";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DecodeUnderTheLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
