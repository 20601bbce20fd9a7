#pragma once
// A fixture for tests that drive the game through the headless platform: it
// starts every test from the globals' values at load, with the embedded files
// registered, the display open at 1024 x 768 and the virtual canvas set up as
// start-up leaves it, the start-up palette installed and the generator seeded.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_backend.h"
#include "state/globals.h"

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Reopens the display at another size (and resets the canvas mapping to it).
  void UseDesktop(int width, int height);
  // Canvas point to drawable pixel with the rotation in force (where to click).
  void CanvasToPixel(float x, float y, float& px, float& py) const;
  // Loads the sounds of start-up (shot, menu, music) and allocates the music channel.
  void LoadStartupSounds();

  std::shared_ptr<platform::HeadlessBackend> backend;
  platform::HeadlessBackend& be() { return *backend; }
};

// How many of a long sample (hundreds of matches played one after another) a
// test plays. A sanitizer tree looks for memory faults, undefined behaviour
// and races, which the first matches meet as well as the last, at ten to
// thirty times the cost a frame: it plays an eighth. The plain tree plays them
// all, for the rules that only a long sample shows.
constexpr int SampleSize(int full) {
#if defined(ANTIPODES_SANITIZED)
  return full / 8;
#else
  return full;
#endif
}

// The name of a parameterized case whose parameter carries its own readable `name`.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& tested) const {
    return std::string(tested.param.name);
  }
};

// The name of a parameterized case in the test list, made from how its parameter
// prints (a PrintTo beside the parameter's struct): letters and digits stay, a minus
// sign reads "m", a decimal point "p", any other run of characters becomes "_".
struct PrintedName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& tested) const {
    std::string name;
    for (char c : ::testing::PrintToString(tested.param)) {
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        name += c;
      } else if (c == '-') {
        name += 'm';
      } else if (c == '.') {
        name += 'p';
      } else if (!name.empty() && name.back() != '_') {
        name += '_';
      }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
  }
};
