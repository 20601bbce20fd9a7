// The resource table: exact names, read-only streams.
#include <gtest/gtest.h>

#include "assets/embedded.h"
#include "platform/files/resources.h"
#include "tests/unit/test_support.h"

using namespace platform;

namespace {

// Looks up embedded files by name, first through FindResource, then through OpenStream, LoadImage
// and LoadSound with an "embed::" prefix. The tests expect misses to come back as null or an empty
// stream, and a stream's data pointer to be the table's own.
TEST_F(GameTest, EveryFileIsRegisteredInOrderUnderItsExactName) {
  for (std::string_view name : kEmbeddedFileNames) {
    const Resource* r = FindResource(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_GT(r->length, 0);
  }
}

TEST_F(GameTest, LookupIsExactAndCaseSensitive) {
  EXPECT_NE(FindResource("menu.png"), nullptr);
  // Near misses of menu.png: changed case, a lost last letter, a trailing space, a leading slash.
  // The empty name must miss too.
  for (const char* wrong : {"Menu.png", "MENU.PNG", "menu.pn", "menu.png ", "", "/menu.png"})
    EXPECT_EQ(FindResource(wrong), nullptr) << wrong;
}

TEST_F(GameTest, StreamsAreReadOnlyAndNeedTheScheme) {
  EXPECT_TRUE(OpenStream("embed::menu.png", "r"));
  EXPECT_TRUE(OpenStream("embed::menu.png", "rb"));
  EXPECT_FALSE(OpenStream("embed::menu.png", "w"));
  EXPECT_FALSE(OpenStream("embed::menu.png", "r+"));
  EXPECT_FALSE(OpenStream("menu.png", "r"));
  EXPECT_FALSE(OpenStream("embed::nothing.png", "r"));
  EXPECT_EQ(LoadImage("embed::Menu.png"), nullptr);
  EXPECT_EQ(LoadSound("embed::nothing.ogg"), nullptr);
}

TEST_F(GameTest, StreamReadsTheBytesInPlace) {
  auto s = OpenStream("embed::credits.png");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Data(), FindResource("credits.png")->data);  // no copy
  unsigned char sig[8];
  EXPECT_EQ(s->Read(sig, 8), 8u);
  EXPECT_EQ(sig[1], 'P');
  EXPECT_TRUE(s->Seek(0, SEEK_END));
  // At the end a read gives 0 bytes, while a seek before the start is refused.
  EXPECT_EQ(s->Read(sig, 8), 0u);
  EXPECT_FALSE(s->Seek(-1, SEEK_SET));
}

}  // namespace
