/*
 * Keeps a separate state for each open controller and rebuilds the caller's combined one from
 * them. Handle updates the controller an event names and then calls Merge, which recomputes the
 * held buttons and the axes from scratch. Press counts are the exception: Handle adds them
 * straight to the caller's state, and Merge leaves them alone.
 */
#include "platform/sdl/sdl_pads.h"

#include <cmath>

namespace platform::sdl {
namespace {

// The result indexes the button arrays, so a button without a place in them gives -1, which Handle
// must check before using it.
int OurButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return kPadA;
    case SDL_CONTROLLER_BUTTON_B:
      return kPadB;
    case SDL_CONTROLLER_BUTTON_X:
      return kPadX;
    case SDL_CONTROLLER_BUTTON_Y:
      return kPadY;
    case SDL_CONTROLLER_BUTTON_BACK:
      return kPadBack;
    case SDL_CONTROLLER_BUTTON_START:
      return kPadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return kPadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return kPadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return kPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return kPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return kPadRight;
    default:
      return -1;
  }
}

int OurAxis(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return kPadLeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return kPadLeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return kPadRightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return kPadRightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return kPadLeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return kPadRightTrigger;
    default:
      return -1;
  }
}

// SDL's axes run from -32768 to 32767 (triggers from 0).
float AxisValue(Sint16 v) {
  // The two halves of the range differ by one, so each has its own divisor: -32768 gives exactly
  // -1 and 32767 exactly 1.
  return v < 0 ? static_cast<float>(v) / 32768.0f : static_cast<float>(v) / 32767.0f;
}

}  // namespace

void SdlPads::Start() {
  if (started_) return;
  // Controllers already plugged in arrive as device-added events, like later ones.
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void SdlPads::Stop() {
  // The controllers are closed by this clear, which has to come before their subsystem is shut
  // down.
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

bool SdlPads::Handle(const SDL_Event& event, PadState& pad) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      std::unique_ptr<SDL_GameController, Close> c(SDL_GameControllerOpen(event.cdevice.which));
      if (c == nullptr) return true;
      // In an added event, which is a device index; in the other controller events it is the
      // instance id. The map is keyed by the id so that those later events find their controller.
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get()));
      // SDL counts the opens of one device, so when a controller is announced twice the second
      // handle is simply closed on leaving this block and the first stays valid.
      if (pads_.count(id) == 0) pads_[id].controller = std::move(c);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      // What it held is let go: a pulled-out controller holds nothing down.
      pads_.erase(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(event.cbutton.which);
      const int b = OurButton(event.cbutton.button);
      if (it == pads_.end() || b < 0) return true;
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      // Compares with this controller's own previous state, so it must run before the next line
      // overwrites it. The same button pressed on two controllers counts as two presses.
      if (down && !it->second.state.down[b]) ++pad.presses[b];
      it->second.state.down[b] = down;
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(event.caxis.which);
      const int a = OurAxis(event.caxis.axis);
      if (it == pads_.end() || a < 0) return true;
      it->second.state.axes[a] = AxisValue(event.caxis.value);
      break;
    }
    default:
      return false;
  }
  Merge(pad);
  return true;
}

// Starts from nothing held and centred axes, so a removed controller leaves no trace. Axes compare
// by distance from zero but keep their sign: -0.8 and 0.5 give -0.8. On a tie the lower instance
// id wins.
void SdlPads::Merge(PadState& pad) const {
  pad.down.fill(false);
  pad.axes.fill(0.0f);
  for (const auto& [id, p] : pads_) {
    for (int b = 0; b < kPadButtonCount; ++b) pad.down[b] = pad.down[b] || p.state.down[b];
    for (int a = 0; a < kPadAxisCount; ++a)
      if (std::fabs(p.state.axes[a]) > std::fabs(pad.axes[a])) pad.axes[a] = p.state.axes[a];
  }
}

}  // namespace platform::sdl
