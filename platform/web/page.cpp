#include "platform/web/page.h"

#include <emscripten.h>

namespace platform::web {

void ShowEndScreen(int status) {
  emscripten_cancel_main_loop();  // no more passes, if they came from the refresh
  // The page may lack the hook (a test page); then nothing is shown. The name is
  // quoted: the page's minifier renames every unquoted property of its own.
  EM_ASM({ if (typeof window["antipodesEnded"] === "function") window["antipodesEnded"]($0); }, status);
}

void ShowCannotDraw() {
  EM_ASM({ if (typeof window["antipodesCannotDraw"] === "function") window["antipodesCannotDraw"](); });
}

}  // namespace platform::web
