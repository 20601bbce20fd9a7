// A damaged PNG decodes to nothing, whichever part of it is missing or wrong.
// Under the address checker this also shows that a decode that fails half way
// frees everything it had made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/draw/image.h"
#include "platform/files/resources.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

using Bytes = std::vector<unsigned char>;

struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
};

class PngDamageTest : public GameTest, public ::testing::WithParamInterface<Damage> {
 protected:
  static Bytes Back() {
    const Resource* r = FindResource("back.png");
    EXPECT_NE(r, nullptr);
    return r ? Bytes(r->data, r->data + r->length) : Bytes{};
  }
};

TEST_F(PngDamageTest, TheWholeFileDecodesAtItsSize) {
  const Bytes png = Back();
  const Pixmap p = DecodePng(png.data(), png.size());
  ASSERT_FALSE(p.Empty());
  EXPECT_EQ(p.Width(), 512);
  EXPECT_EQ(p.Height(), 512);
}

TEST_P(PngDamageTest, DecodesToNothing) {
  Bytes png = Back();
  ASSERT_GT(png.size(), 100u);
  GetParam().apply(png);
  EXPECT_TRUE(DecodePng(png.data(), png.size()).Empty());
}

// The image data of back.png starts after the 8-byte signature and the 25-byte
// header chunk; the cuts fall before, inside and at the end of it.
INSTANTIATE_TEST_SUITE_P(
    Damages, PngDamageTest,
    ::testing::Values(Damage{"NoBytes", [](Bytes& b) { b.clear(); }},
                      Damage{"OnlyTheSignature", [](Bytes& b) { b.resize(8); }},
                      Damage{"CutInsideTheHeader", [](Bytes& b) { b.resize(20); }},
                      Damage{"CutInsideTheImageData", [](Bytes& b) { b.resize(b.size() / 2); }},
                      Damage{"OneByteShort", [](Bytes& b) { b.pop_back(); }},
                      Damage{"NotAPng", [](Bytes& b) { b[1] = 'Q'; }},
                      Damage{"ImageDataThatFailsItsCheck",
                             [](Bytes& b) { b[b.size() / 2] ^= 0x55; }}),
    [](const ::testing::TestParamInfo<Damage>& c) { return std::string(c.param.name); });

}  // namespace
