#include "assets/embedded.h"

#include <cstdint>

#include "platform/files/resources.h"

// Laid out by hand: the formatter cannot read these macro lines.
// clang-format off
// The bytes are pulled in by the build's .incbin file, one begin/end pair per file.
#define ANTIPODES_FILE(n) \
  extern "C" const unsigned char antipodes_file_##n##_begin[], antipodes_file_##n##_end[];
ANTIPODES_FILE(0) ANTIPODES_FILE(1) ANTIPODES_FILE(2) ANTIPODES_FILE(3) ANTIPODES_FILE(4)
ANTIPODES_FILE(5) ANTIPODES_FILE(6) ANTIPODES_FILE(7) ANTIPODES_FILE(8) ANTIPODES_FILE(9)
ANTIPODES_FILE(10) ANTIPODES_FILE(11) ANTIPODES_FILE(12) ANTIPODES_FILE(13) ANTIPODES_FILE(14)
ANTIPODES_FILE(15) ANTIPODES_FILE(16) ANTIPODES_FILE(17) ANTIPODES_FILE(18) ANTIPODES_FILE(19)
ANTIPODES_FILE(20)
#undef ANTIPODES_FILE

namespace {
struct Span {
  const unsigned char* begin;
  const unsigned char* end;
};
#define ANTIPODES_SPAN(n) Span{antipodes_file_##n##_begin, antipodes_file_##n##_end}
const Span kSpans[21] = {
    ANTIPODES_SPAN(0),  ANTIPODES_SPAN(1),  ANTIPODES_SPAN(2),  ANTIPODES_SPAN(3),
    ANTIPODES_SPAN(4),  ANTIPODES_SPAN(5),  ANTIPODES_SPAN(6),  ANTIPODES_SPAN(7),
    ANTIPODES_SPAN(8),  ANTIPODES_SPAN(9),  ANTIPODES_SPAN(10), ANTIPODES_SPAN(11),
    ANTIPODES_SPAN(12), ANTIPODES_SPAN(13), ANTIPODES_SPAN(14), ANTIPODES_SPAN(15),
    ANTIPODES_SPAN(16), ANTIPODES_SPAN(17), ANTIPODES_SPAN(18), ANTIPODES_SPAN(19),
    ANTIPODES_SPAN(20)};
#undef ANTIPODES_SPAN
  // clang-format on
}  // namespace

void RegisterEmbeddedFiles() {
  for (size_t i = 0; i < kEmbeddedFileNames.size(); ++i)
    platform::RegisterResource(std::string(kEmbeddedFileNames[i]), kSpans[i].begin,
                               static_cast<int32_t>(kSpans[i].end - kSpans[i].begin));
}
