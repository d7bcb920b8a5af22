// The test backend: no display, the software renderer over a memory frame, the disk audio driver,
// a controlled clock, and ways to push real input events and to provoke device failures.
#pragma once

#include "platform/Clock.h"
#include "platform/Win32Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

// Switches the platform to the test backend; call before the window is created. Installs a
// ManualClock and returns it (owned by the platform).
ManualClock& Enable();
bool IsEnabled();
// Back to the screen backend and the system clock (used between tests).
void Disable();

// The last presented frame: width × height pixels, 0xAARRGGBB.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Frame ReadFrame();
int PresentCount();
// The part of the frame drawn into (cleared or covered by a quad) for the last presented frame.
RECT LastFrameDrawnArea();
// Presented frames that were one colour throughout (a black screen between two screens).
int BlankPresentCount();

// Device faults. Creating a device fails the next `times` times.
void FailDeviceCreation(int times);
// Textures may use at most this many bytes of "video memory" (width × height × 4 each); creating one
// beyond it fails with D3DERR_OUTOFVIDEOMEMORY. Negative: unlimited.
void SetVideoMemoryBudget(long long bytes);
long long VideoMemoryInUse();
// The next `times` texture creations run out of video memory, whatever the budget.
void FailTextureCreations(int times);
// Devices created from now on present to an output of `width` x `height` pixels, the back buffer scaled
// and letter-boxed into it as on a larger display; the frames read back have the output's size. Zero: the
// back buffer's own size (the default again after Disable).
void SetOutputSize(int width, int height);
// The device reports itself lost until it is re-created.
void LoseDevice();

// Input: real SDL events are pushed and then translated by the message queue as on screen.
// Positions are in the 800 × 600 client space; buttons 1 first, 2 second, 3 middle.
void PushMouseMove(int x, int y);
void PushMouseButton(int button, bool down, int x, int y);
// A press and its release queued in one step (any thread), as a quick click or a tap arrives.
void PushMouseClick(int button, int x, int y);
void PushMouseWheel(int notches);
// A key by its virtual-key code (letters as upper-case ASCII, VK_F4, VK_CONTROL, ...).
void PushKey(UINT virtualKey, bool down);
// Typed text (UTF-8), as the text-input events of a keyboard layout deliver it.
void PushText(const std::string& utf8);
// Window-manager events; Leave is the pointer leaving the window.
enum class WindowEvent { Close, Minimize, Restore, Hide, Show, Expose, Leave };
void PushWindowEvent(WindowEvent event);
// SDL's report that the renderer lost its device (a display reset, a driver restart).
void PushDeviceReset();
// SDL's report that an audio output device appeared (a headset plugged in again); the disk driver makes no
// such reports itself. The file the disk driver writes to is read from SDL_DISKAUDIOFILE when it opens.
void PushAudioDeviceAdded();

}
