// The SDL backend's sound device at an exit the game did not ask for (a library
// calling exit(), as Xlib's default handlers do): the installed backend is then
// destroyed among the static objects, after the mixer library's loader, and closes
// the device through functions that must still be there. A use of freed memory
// here shows under AddressSanitizer (the sanitizer build runs this suite).
#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/embedded.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using namespace platform;

TEST(SdlAudioExitDeathTest, AnExitWithSoundPlayingClosesTheDeviceCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        InstallBackend(MakeSdlBackend());
        RegisterEmbeddedFiles();
        const SoundPtr shot = LoadSound(EmbeddedUrl("shoot.ogg"));
        if (!ChannelPlaying(PlaySound(shot))) std::_Exit(3);  // no device: nothing to show
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
