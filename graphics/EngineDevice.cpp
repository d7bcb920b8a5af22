// The engine's render device: creating it and re-creating it after a loss, and the textured quad every
// picture, glyph run and video frame is drawn with.
#include "graphics/EngineDevice.h"

#include "graphics/EngineError.h"
#include "platform/Clock.h"
#include "platform/window/Window.h"

#include <cmath>

namespace graphics {

namespace {

// Owns the Direct3D object, its device and one four-vertex buffer, and draws textured rectangles
// through them. Until Init has made a device, DrawQuad returns without drawing. IsLost remembers a
// loss, and Recover then runs Init again with the stored settings, which replaces device and
// buffer. DrawQuad refills the shared buffer for each rectangle, shifted by the drawing origin,
// and draws it at once.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// The device reads the buffer by the FVF layout: 16 bytes of position with rhw, 4 of colour, 8 of
// texture coordinates. Padding or reordered fields would make it read wrong values.
static_assert(sizeof(QuadVertex) == 28);
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kQuadBytes = 4 * sizeof(QuadVertex);

// The cross product of the edge a-b with the vector from a to p, divided by the edge's length. For
// a (0,0), b (0,10), p (4,5) that is |0*5 - 10*4| / 10 = 4. A zero-length edge gives 0 instead of
// a division by zero.
float DistanceFromLine(float px, float py, float ax, float ay, float bx, float by)
{
    const float ex = bx - ax, ey = by - ay;
    const float length = std::sqrt(ex * ex + ey * ey);
    if (length == 0.0f)
        return 0.0f;
    return std::fabs(ex * (py - ay) - ey * (px - ax)) / length;
}

}

EngineDevice::~EngineDevice()
{
    ReleaseDevice();
    if (direct3D)
        direct3D->Release();
}

// The pointers are cleared so that a later call, such as the destructor's after a failed Init,
// releases nothing twice.
void EngineDevice::ReleaseDevice()
{
    if (quadBuffer) {
        quadBuffer->Release();
        quadBuffer = nullptr;
    }
    if (device) {
        device->Release();
        device = nullptr;
    }
}

int EngineDevice::Init(HWND targetWindow, bool makeWindowed, int width, int height, UINT refresh)
{
    window = targetWindow;
    if (!direct3D) {
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!direct3D)
            throw EngineError("Can't init Direct3D");
    }
    D3DDISPLAYMODE mode;
    if (direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode) != D3D_OK)
        throw EngineError("Can't init DisplayMode");

    D3DPRESENT_PARAMETERS params;
    windowed = makeWindowed;
    if (!makeWindowed) {
        params.BackBufferWidth = static_cast<UINT>(width);
        params.BackBufferHeight = static_cast<UINT>(height);
        refreshRate = refresh;
        params.FullScreen_RefreshRateInHz = refresh;
    } else {
        // The width and height arguments are ignored here, so a windowed Recover takes the client
        // area's present size.
        RECT client;
        GetClientRect(targetWindow, &client);
        params.BackBufferWidth = static_cast<UINT>(client.right - client.left);
        params.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    }
    backBufferWidth = static_cast<int>(params.BackBufferWidth);
    backBufferHeight = static_cast<int>(params.BackBufferHeight);
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 3;
    // A kept frame lets a small change, such as the caret's blink, be drawn and shown alone.
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.Windowed = makeWindowed ? TRUE : FALSE;
    params.EnableAutoDepthStencil = FALSE;

    // The old device goes before the new one is made, so a failed creation leaves no device at all
    // and the generation unchanged.
    ReleaseDevice();
    if (direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, targetWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &params, &device) != D3D_OK) {
        device = nullptr;
        return 1;
    }
    device->CreateVertexBuffer(kQuadBytes, 0, kQuadFvf, D3DPOOL_SYSTEMMEM, &quadBuffer, nullptr);
    keepsFrame = params.SwapEffect == D3DSWAPEFFECT_COPY;
    // Raised on success only, so a remembered value that differs shows that the device has been
    // replaced since.
    ++generation;
    deviceLost = false;
    return 0;
}

// A loss once seen sticks until Init succeeds, without asking the device again; a missing device
// counts as lost.
bool EngineDevice::IsLost()
{
    if (deviceLost)
        return true;
    deviceLost = !device || device->TestCooperativeLevel() != D3D_OK;
    return deviceLost;
}

// Acts only on a loss that IsLost has already recorded, so IsLost has to be called first.
bool EngineDevice::Recover()
{
    if (deviceLost)
        deviceLost = Init(window, windowed, backBufferWidth, backBufferHeight, refreshRate) != 0;
    return !deviceLost;
}

void EngineDevice::DrawQuad(const TextureEntry& entry, const RECT& dst, const RECT& source, D3DCOLOR colour,
                            float angle)
{
    if (!device || dst.left >= dst.right || dst.top >= dst.bottom)
        return;

    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // The corners run clockwise on screen from the top left, so this culling keeps both triangles;
    // the reverse order would make the quad vanish.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

    const float texW = static_cast<float>(entry.texWidth);
    const float texH = static_cast<float>(entry.texHeight);
    if (!quadBuffer)
        return;
    void* data = nullptr;
    if (quadBuffer->Lock(0, kQuadBytes, &data, 0) != D3D_OK || !data)
        return;
    QuadVertex* v = static_cast<QuadVertex*>(data);
    for (int i = 0; i < 4; ++i) {
        v[i].colour = colour;
        v[i].z = 0.0f;
        v[i].rhw = 1.0f;
    }
    // Direct3D 9 puts pixel centres at whole coordinates but texel centres at halves; the
    // half-pixel shift makes them meet, so an unscaled picture isn't sampled at texel edges.
    const float ox = static_cast<float>(origin.x) - 0.5f;
    const float oy = static_cast<float>(origin.y) - 0.5f;
    if (angle == 0.0f) {
        const float l = static_cast<float>(dst.left), r = static_cast<float>(dst.right);
        const float t = static_cast<float>(dst.top), b = static_cast<float>(dst.bottom);
        v[0].x = v[3].x = ox + l;
        v[1].x = v[2].x = ox + r;
        v[0].y = v[1].y = oy + t;
        v[2].y = v[3].y = oy + b;
        v[0].u = v[3].u = static_cast<float>(source.left) / texW;
        v[1].u = v[2].u = static_cast<float>(source.right) / texW;
        v[0].v = v[1].v = static_cast<float>(source.top) / texH;
        v[2].v = v[3].v = static_cast<float>(source.bottom) / texH;
    } else {
        const float cx = static_cast<float>(dst.left + dst.right) * 0.5f;
        const float cy = static_cast<float>(dst.top + dst.bottom) * 0.5f;
        const float c = std::cos(angle), s = std::sin(angle);
        const float corners[4][2] = {
            {static_cast<float>(dst.left), static_cast<float>(dst.top)},
            {static_cast<float>(dst.right), static_cast<float>(dst.top)},
            {static_cast<float>(dst.right), static_cast<float>(dst.bottom)},
            {static_cast<float>(dst.left), static_cast<float>(dst.bottom)},
        };
        float p[4][2];
        for (int i = 0; i < 4; ++i) {
            const float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
            // Turns the corner's offset from the centre. As y grows downwards, a positive angle
            // turns clockwise on screen: a quarter turn takes the offset (10, 0) to (0, 10), below
            // the centre.
            p[i][0] = cx + c * dx - s * dy;
            p[i][1] = cy + s * dx + c * dy;
        }
        const float du =
            static_cast<float>(source.right - source.left) / (texW * static_cast<float>(dst.right - dst.left));
        const float dv =
            static_cast<float>(source.bottom - source.top) / (texH * static_cast<float>(dst.bottom - dst.top));
        for (int i = 0; i < 4; ++i) {
            v[i].x = ox + p[i][0];
            v[i].y = oy + p[i][1];
            v[i].u = DistanceFromLine(p[i][0], p[i][1], p[0][0], p[0][1], p[3][0], p[3][1]) * du;
            v[i].v = DistanceFromLine(p[i][0], p[i][1], p[0][0], p[0][1], p[1][0], p[1][1]) * dv;
        }
    }
    quadBuffer->Unlock();

    device->SetVertexShader(nullptr);
    device->SetFVF(kQuadFvf);
    device->SetStreamSource(0, quadBuffer, 0, sizeof(QuadVertex));
    device->SetTexture(0, entry.texture);
    // The fan makes triangles 0-1-2 and 0-2-3, so four vertices are enough without an index
    // buffer.
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

void EngineDevice::ResetFrameStatistics()
{
    frameCount = 0;
    startTime = timeGetTime();
}

std::wstring EngineDevice::FrameRateTrace() const
{
    // Unsigned subtraction stays right when the millisecond timer wraps once between the two
    // readings.
    const DWORD elapsed = timeGetTime() - startTime;
    // Whole frames per second, rounded down: 150 frames in 2500 ms give 150000 / 2500 = 60. No
    // elapsed time gives 0 instead of a division by zero.
    const DWORD fps = elapsed ? static_cast<DWORD>(static_cast<DWORD>(frameCount) * 1000u / elapsed) : 0u;
    return L"FPS: " + std::to_wstring(fps) + L"\n";
}

}
