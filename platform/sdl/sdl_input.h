#pragma once
// Turns SDL's keyboard, text and mouse events into the game's polled input.
#include <SDL2/SDL.h>

#include <deque>

#include "platform/input/input_state.h"

namespace platform::sdl {

// The game's code for a key (letters 65-90, digits 48-57, Enter 13, ...), 0 for a
// key the game has no code for.
int GameKeyCode(SDL_Keycode key, SDL_Scancode scancode);

// Appends the code points of a UTF-8 text; malformed bytes are dropped.
void AppendUtf8(const char* text, std::deque<int>& out);

// Applies one keyboard, text or mouse event; other events are left alone. The
// pointer stays in window coordinates: the layer maps it onto the drawable.
void TranslateInputEvent(const SDL_Event& event, InputState& input);

}  // namespace platform::sdl
