#pragma once
// Everything the game may ask of the machine. Game code includes this header and
// nothing from SDL or OpenGL. Names follow the game's own vocabulary.
//
// Drawing state (colour, alpha, blend, rotation, scale, origin, clear colour)
// persists until changed. Positions are canvas units; the virtual canvas maps them
// onto the screen. Input queries read pending system events before they answer.
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "platform/canvas/virtual_screen.h"  // kBorderWholeScale, kBorderExactFit
#include "platform/draw/image.h"
#include "platform/draw/pixmap.h"
#include "platform/files/resources.h"
#include "platform/input/keys.h"
#include "platform/input/pointer.h"
#include "platform/sound/sound.h"

namespace platform {

// --- display ----------------------------------------------------------------
int DesktopWidth();
int DesktopHeight();
int DesktopDepth();
int DesktopHertz();
inline constexpr int kGraphicsBackBuffer = 2;  // the default context flag
void SetGraphicsDriver(int defaultFlags);
// Opens the full-screen display. On failure prints the message and the system's
// reason on stderr and ends the program with status 1.
void Graphics(int width, int height, int depth, int hertz, int flags = 0);

// --- drawing state ------------------------------------------------------------
void SetColor(int red, int green, int blue);
void GetColor(int& red, int& green, int& blue);
void SetAlpha(float alpha);
float GetAlpha();
void SetBlend(int mode);  // 3: alpha blending
void SetRotation(float degrees);
float GetRotation();
void SetScale(float x, float y);
void GetScale(float& x, float& y);
void SetOrigin(float x, float y);
void SetClsColor(int red, int green, int blue);

// --- drawing ------------------------------------------------------------------
void Cls();
void DrawImage(const ImagePtr& image, float x, float y, int frame = 0);
void DrawRect(float x, float y, float w, float h);      // turned and scaled about (x, y)
void DrawLine(float x0, float y0, float x1, float y1);  // one unit wide, both ends drawn
void Flip();
// Whether Flip may skip showing a frame identical to the one on screen.
void SetFrameSkipping(bool enabled);

// --- pixel buffers -------------------------------------------------------------
Pixmap PixmapWindow(const Pixmap& pixmap, int x, int y, int w, int h);
void ClearPixels(Pixmap& pixmap, uint32_t argb);
uint32_t ReadPixel(const Pixmap& pixmap, int x, int y);

// --- virtual canvas -------------------------------------------------------------
void SetBorderMode(int mode);
void SetVirtualResolution(float width, float height);
void SetScreenFocus(float x, float y);
void SetScreenRotation(float degrees);
void CanvasMouse(float& x, float& y);
// The room the window leaves around the field: canvas units of screen beyond each
// of the field's edges as the screen shows them (left is the screen's left, however
// the picture is turned), 0 where the field meets the screen's edge.
struct FieldMargins {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};
FieldMargins ScreenMargins();

// --- polled input -------------------------------------------------------------
int KeyHit(int key);
bool KeyDown(int key);
int GetChar();
int MouseHit(int button = 1);
bool MouseDown(int button = 1);
void FlushKeys();
bool AppTerminate();
// What made the latest press of the left button. In a networked match frame
// the press is the frame record's, which says nothing of it: a mouse, on both
// copies alike.
PointerKind PressPointerKind();
// Window units (CSS pixels in a browser) per canvas unit, as the canvas is
// mapped now: how large a distance on the canvas is under the player's finger.
float WindowUnitsPerCanvasUnit();
// Whether the machine's primary pointer is coarse (a touch screen).
bool CoarsePrimaryPointer();

// --- time and chance ----------------------------------------------------------
class Timer;
using TimerPtr = std::shared_ptr<Timer>;
TimerPtr CreateTimer(double hertz);
int WaitTimer(const TimerPtr& timer);  // ticks since the previous wait (at least 1)
int TimerTicks(const TimerPtr& timer);
int MilliSecs();
void SeedRnd(int64_t seed);
int Rand(int lo, int hi);          // lo..hi inclusive, either order
double Rnd(double lo, double hi);  // lo up to but not including hi

// Trigonometry in degrees.
double Sin(double degrees);
double Cos(double degrees);
double ATan(double x);
double ATan2(double y, double x);

// --- audio --------------------------------------------------------------------
struct AudioChannel {
  int id = -1;
};
using ChannelPtr = std::shared_ptr<AudioChannel>;
ChannelPtr AllocChannel();
ChannelPtr PlaySound(const SoundPtr& sound);  // on a free channel
ChannelPtr PlaySound(const SoundPtr& sound, const ChannelPtr& channel);
bool ChannelPlaying(const ChannelPtr& channel);
void SetChannelVolume(const ChannelPtr& channel, float volume);

// --- the program --------------------------------------------------------------
[[noreturn]] void End();
// The game ran out of something it cannot play on without (memory, a thread):
// says so in one line on stderr, with the process's limits that are in reach,
// and ends the program with status 1, the desktop restored.
[[noreturn]] void EndForWantOf(const std::exception& failure);
// Calls pass once a frame until it returns false. Each pass waits for its own
// frame (in WaitTimer, or in Flip where there is no timer); where the machine
// cannot wait inside a pass (a browser), the pass is called once that frame is
// due, and the program ends when the passes do.
void RunFrames(bool (*pass)());

// Puts every piece of layer state back as it is before start-up (tests).
void ResetPlatformState();

}  // namespace platform
