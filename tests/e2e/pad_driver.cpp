// The real game on the real SDL backend, with a game controller played from a
// script: SDL's virtual joystick, so no device is needed. The shipped game takes
// no arguments and reads no environment of its own; this separate test program
// is the only way in for the script.
//
//   antipodes_pad_driver SCRIPT
//
// SCRIPT is a file the test appends lines to while the game runs; each new line
// is carried out when the game next reads its input:
//   attach                  plug in a controller
//   detach                  pull it out
//   button NAME 0|1         release or press (SDL's names: a, b, y, back, start,
//                           leftshoulder, dpleft, ...)
//   axis NAME VALUE         -32768..32767 (leftx, lefty, rightx, righttrigger, ...)
// Each line carried out is echoed on stdout, with "ok" or "error".
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "app/game.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

using namespace platform;

namespace {

class ScriptedPad {
 public:
  // SDL closes the controller itself when the game ends.
  explicit ScriptedPad(std::string path) : path_(std::move(path)) {}

  // Carries out the lines added since the last call, once SDL's controller
  // support is up.
  void Poll() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    ssize_t n;
    std::string fresh;
    while ((n = pread(fd, buffer, sizeof buffer, offset_ + static_cast<off_t>(fresh.size()))) > 0)
      fresh.append(buffer, n);
    close(fd);
    const size_t end = fresh.rfind('\n');
    if (end == std::string::npos) return;
    offset_ += static_cast<off_t>(end + 1);
    std::istringstream lines(fresh.substr(0, end + 1));
    std::string line;
    while (std::getline(lines, line)) {
      const bool ok = Run(line);
      std::printf("%s: %s\n", line.c_str(), ok ? "ok" : "error");
      std::fflush(stdout);
    }
  }

 private:
  bool Run(const std::string& line) {
    std::istringstream words(line);
    std::string verb, name;
    int value = 0;
    words >> verb;
    if (verb == "attach") return Attach();
    if (verb == "detach") return Detach();
    if (!(words >> name >> value) || joystick_ == nullptr) return false;
    if (verb == "button") {
      const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
      return b != SDL_CONTROLLER_BUTTON_INVALID &&
             SDL_JoystickSetVirtualButton(joystick_, b, value != 0) == 0;
    }
    if (verb == "axis") {
      const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
      return a != SDL_CONTROLLER_AXIS_INVALID &&
             SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value)) == 0;
    }
    return false;
  }

  bool Attach() {
    if (joystick_ != nullptr) return false;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Scripted controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return false;
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) return false;
    instance_ = SDL_JoystickInstanceID(joystick_);
    return true;
  }

  bool Detach() {
    if (joystick_ == nullptr) return false;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == instance_ && SDL_JoystickIsVirtual(i))
        return SDL_JoystickDetachVirtual(i) == 0;
    }
    return false;
  }

  std::string path_;
  off_t offset_ = 0;
  SDL_Joystick* joystick_ = nullptr;  // SDL's handle, closed by Detach
  SDL_JoystickID instance_ = -1;
};

// The real backend, with the script read before each look at the events.
class ScriptedBackend final : public Backend {
 public:
  ScriptedBackend(std::shared_ptr<Backend> real, std::string script)
      : real_(std::move(real)), pad_(std::move(script)) {}
  DesktopMode Desktop() override { return real_->Desktop(); }
  bool OpenDisplay(const DesktopMode& mode, std::string& error) override {
    return real_->OpenDisplay(mode, error);
  }
  int DrawableWidth() override { return real_->DrawableWidth(); }
  int DrawableHeight() override { return real_->DrawableHeight(); }
  int WindowWidth() override { return real_->WindowWidth(); }
  int WindowHeight() override { return real_->WindowHeight(); }
  void MovePointer(float x, float y) override { real_->MovePointer(x, y); }
  void Upload(Image& image) override { real_->Upload(image); }
  void Present(const std::vector<DrawOp>& ops, const PixelRect& damage) override {
    real_->Present(ops, damage);
  }
  void PresentUnchanged() override { real_->PresentUnchanged(); }
  void FirstFrameShown() override { real_->FirstFrameShown(); }
  void PumpEvents(InputState& input) override {
    pad_.Poll();
    real_->PumpEvents(input);
  }
  void WaitUntil(int64_t deadlineNs, InputState& input) override {
    real_->WaitUntil(deadlineNs, input);
  }
  int64_t NowNs() override { return real_->NowNs(); }
  AudioDevice& Audio() override { return real_->Audio(); }
  [[noreturn]] void Exit(int status) override {
    std::fflush(stdout);
    real_->Exit(status);
    __builtin_unreachable();  // the real backend's Exit ends the process
  }

 private:
  std::shared_ptr<Backend> real_;
  ScriptedPad pad_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SCRIPT\n", argv[0]);
    return 2;
  }
  InstallBackend(std::make_shared<ScriptedBackend>(MakeSdlBackend(), argv[1]));
  const int status = RunGame();
  End();
  return status;
}
