// The JavaScript in EM_JS and EM_ASM is not C++, and the formatter would break it:
// clang-format off
#include "platform/web/page.h"

#include <emscripten.h>

#include <array>

#include "platform/input/keys.h"

namespace platform::web {
namespace {

// Filled by the page's calls below, between two of the game's passes.
struct PageInput {
  std::array<int, 256> presses{};
  std::array<bool, 256> held{};
};
PageInput pageInput;

bool PageKey(int code) { return code > 0 && code < 256; }

}  // namespace

void ShowEndScreen(int status) {
  emscripten_cancel_main_loop();  // no more passes, if they came from the refresh
  // The page may lack the hook (a test page); then nothing is shown. The name is
  // quoted: the page's minifier renames every unquoted property of its own.
  EM_ASM({ if (typeof window["antipodesEnded"] === "function") window["antipodesEnded"]($0); }, status);
}

void ShowCannotDraw() {
  EM_ASM({ if (typeof window["antipodesCannotDraw"] === "function") window["antipodesCannotDraw"](); });
}

bool PrimaryPointerCoarse() {
  return EM_ASM_INT({ return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0; }) != 0;
}

void TakePageInput(InputState& input) {
  for (int code = 1; code < 256; ++code) {
    // A hit without a held key: the keyboard's own state of the key stays.
    input.keyHits[code] += pageInput.presses[code];
    pageInput.presses[code] = 0;
    input.pageKeyDown[code] = pageInput.held[code];
  }
}

}  // namespace platform::web

extern "C" {

// A button of the page pressed a key of the game's (its code: F is 70).
EMSCRIPTEN_KEEPALIVE void antipodes_page_press(int code) {
  using platform::web::pageInput;
  if (platform::web::PageKey(code) && pageInput.presses[code] < 16) ++pageInput.presses[code];
}

// A button of the page holds a key of the game's down, or lets it go.
EMSCRIPTEN_KEEPALIVE void antipodes_page_hold(int code, int held) {
  if (platform::web::PageKey(code)) platform::web::pageInput.held[code] = held != 0;
}

}  // extern "C"
// clang-format on
