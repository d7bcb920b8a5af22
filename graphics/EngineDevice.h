// The engine's render device: its creation and recovery, the one quad every texture is drawn with, the
// drawing origin and the frame statistics.
#pragma once

#include "graphics/TextureEntry.h"
#include "platform/render/RenderDevice.h"

#include <string>

namespace graphics {

class EngineDevice {
public:
    EngineDevice() = default;
    EngineDevice(const EngineDevice&) = delete;
    EngineDevice& operator=(const EngineDevice&) = delete;
    ~EngineDevice();

    // (Re)creates the device for `window`: `width` × `height` at `refresh` Hz full-screen, the client area
    // when windowed. 0 on success, 1 when the device cannot be made; throws EngineError without a display.
    int Init(HWND window, bool windowed, int width, int height, UINT refresh);
    bool IsLost();
    // Re-creates a lost device with the settings it was last made with; true when it is usable.
    bool Recover();

    // Draws `source` of `entry`'s device texture into `dst`, moved by the drawing origin, tinted by
    // `colour` and turned by `angle` radians about the centre of `dst`.
    void DrawQuad(const TextureEntry& entry, const RECT& dst, const RECT& source, D3DCOLOR colour, float angle);

    IDirect3DDevice9* Device() const { return device; }
    int BackBufferWidth() const { return backBufferWidth; }
    int BackBufferHeight() const { return backBufferHeight; }
    bool KeepsFrame() const { return keepsFrame; }
    unsigned Generation() const { return generation; }

    // Where (0, 0) of the drawing calls lands on the back buffer.
    POINT Origin() const { return origin; }
    void SetOrigin(POINT at) { origin = at; }

    // Frames counted since the statistics were last reset, and the trace line they give at shut-down.
    void ResetFrameStatistics();
    void CountFrame() { ++frameCount; }
    int FrameCount() const { return frameCount; }
    std::wstring FrameRateTrace() const;

private:
    void ReleaseDevice();

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* quadBuffer = nullptr;
    int backBufferWidth = 800;
    int backBufferHeight = 600;
    bool windowed = false;
    bool deviceLost = false;
    bool keepsFrame = false;
    unsigned generation = 0;
    UINT refreshRate = 75;
    HWND window = nullptr;

    POINT origin{0, 0};
    DWORD startTime = 0;
    int frameCount = 0;
};

}
