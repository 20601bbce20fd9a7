/*
 * Folds SDL events, one at a time, into an InputState that the caller owns. Key events go through
 * GameKeyCode, while typed text goes through AppendUtf8 into the same chars queue that receives
 * Backspace, Tab and Enter. Nothing is remembered here between events, so the queue keeps the
 * order in which the caller feeds them.
 */
#include "platform/sdl/sdl_input.h"

#include "platform/input/keys.h"

namespace platform::sdl {

// The character the layout gives a key is tried before its place on the keyboard, so the scancode
// decides only when the keycode is neither a letter nor a digit. SDLK_c gives kKeyA + 2, which is
// 67; the AZERTY key that types & has SDL_SCANCODE_1 and gives kKey0 + 1, which is 49.
int GameKeyCode(SDL_Keycode key, SDL_Scancode scancode) {
  if (key >= SDLK_a && key <= SDLK_z) return kKeyA + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return kKey0 + (key - SDLK_0);
  // On layouts whose number row types symbols (AZERTY), the digits the colour
  // schemes need are still the keys in that row.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return kKey0 + 1 + (scancode - SDL_SCANCODE_1);
  // SDL numbers these scancodes 1 to 9 and then 0, so zero lies outside the range above and needs
  // its own test.
  if (scancode == SDL_SCANCODE_0) return kKey0;
  if (key >= SDLK_F1 && key <= SDLK_F12) return kKeyF1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kKeyEnter;
    case SDLK_ESCAPE:
      return kKeyEscape;
    case SDLK_SPACE:
      return kKeySpace;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return kKeyLeft;
    case SDLK_UP:
      return kKeyUp;
    case SDLK_RIGHT:
      return kKeyRight;
    case SDLK_DOWN:
      return kKeyDown;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_LSHIFT:
      return kKeyLeftShift;
    case SDLK_RSHIFT:
      return kKeyRightShift;
    case SDLK_LCTRL:
      return kKeyLeftControl;
    case SDLK_RCTRL:
      return kKeyRightControl;
    case SDLK_LALT:
      return kKeyLeftAlt;
    case SDLK_RALT:
      return kKeyRightAlt;
    default:
      return 0;
  }
}

// The lead byte gives the length and the top bits, and each continuation byte adds six more. For
// the bytes C3 A9 the lead leaves 3, and 3 * 64 + 41 gives 233, the code point of é.
void AppendUtf8(const char* text, std::deque<int>& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p;
    int length = 0;
    int code = 0;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      ++p;  // a stray continuation byte or an invalid lead
      continue;
    }
    int i = 1;
    for (; i < length; ++i) {
      // The terminating zero fails this test too, so a sequence cut off by the end of the text is
      // never read past it.
      if ((p[i] & 0xC0) != 0x80) break;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (i < length) {  // cut short: drop the lead and resync on the next byte
      ++p;
      continue;
    }
    p += length;
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0 in
    // two bytes, below 0x80, so it is skipped whole and not queued.
    static constexpr int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = code < kSmallest[length];
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (!overlong && !surrogate && code <= 0x10FFFF) out.push_back(code);
  }
}

void TranslateInputEvent(const SDL_Event& event, InputState& input) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const int code = GameKeyCode(event.key.keysym.sym, event.key.keysym.scancode);
      // Auto-repeat is not a press, but it does type: a held Backspace deletes on.
      if (!event.key.repeat) input.Press(code);
      // SDL sends no text event for these three keys, so they are queued by hand. Adding printable
      // keys here would type them twice.
      if (code == 8 || code == 9 || code == kKeyEnter) input.chars.push_back(code);
      break;
    }
    case SDL_KEYUP:
      input.Release(GameKeyCode(event.key.keysym.sym, event.key.keysym.scancode));
      break;
    case SDL_TEXTINPUT:
      AppendUtf8(event.text.text, input.chars);
      break;
    case SDL_MOUSEMOTION:
      input.mouseX = static_cast<float>(event.motion.x);
      input.mouseY = static_cast<float>(event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      input.mouseX = static_cast<float>(event.button.x);
      input.mouseY = static_cast<float>(event.button.y);
      if (event.button.button == SDL_BUTTON_LEFT) {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // SDL gives a finger on a touch screen as this mouse, too.
        if (down) {
          // Counted as well as held, so a press and release that both arrive before the input is
          // read still leave a trace after mouseDown is false again.
          ++input.mouseHits;
          input.pressKind =
              event.button.which == SDL_TOUCH_MOUSEID ? PointerKind::kTouch : PointerKind::kMouse;
        }
        input.mouseDown = down;
      }
      break;
    default:
      break;
  }
}

}  // namespace platform::sdl
