// The render device on the software backend, checked pixel by pixel on the presented frame.
#include "platform/headless/Headless.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SdlRenderDevice.h"
#include "platform/render/SdlTexture.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <numbers>

namespace headless = platform::headless;

// Every allocation through operator new in this test program is counted, so that a test can tell whether a
// piece of code took anything from the heap.
namespace {
std::atomic<long> g_heapAllocations{0};
}

void* operator new(std::size_t size)
{
    ++g_heapAllocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

LRESULT QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    return ::testing::AssertionSuccess();
}

class PlatformRenderDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        headless::Enable();
        WNDCLASSW wc;
        wc.lpfnWndProc = QuietProcedure;
        wc.lpszClassName = L"PlatformDeviceTestClass";
        ASSERT_NE(RegisterClassW(&wc), 0);
        m_window = CreateWindowExW(0, L"PlatformDeviceTestClass", L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        D3DDISPLAYMODE mode;
        EXPECT_EQ(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
        ASSERT_EQ(CreateDevice(), D3D_OK);
    }

    void TearDown() override
    {
        ReleaseDevice();
        if (m_d3d)
            m_d3d->Release();
        headless::Disable();
    }

    // A device presenting its back buffer (DISCARD) or keeping its frame between presents (COPY).
    HRESULT CreateDevice(D3DSWAPEFFECT swap = D3DSWAPEFFECT_DISCARD)
    {
        D3DPRESENT_PARAMETERS p;
        p.BackBufferWidth = 800;
        p.BackBufferHeight = 600;
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.BackBufferCount = 3;
        p.SwapEffect = swap;
        p.FullScreen_RefreshRateInHz = 75;
        const HRESULT result = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &m_device);
        if (result == D3D_OK) {
            EXPECT_EQ(m_device->CreateVertexBuffer(112, 0, 0x144, D3DPOOL_SYSTEMMEM, &m_quad, nullptr), D3D_OK);
        }
        return result;
    }

    void ReleaseDevice()
    {
        if (m_quad)
            m_quad->Release();
        if (m_device)
            m_device->Release();
        m_quad = nullptr;
        m_device = nullptr;
    }

    // A texture of texW x texH whose pixels come from `pixel(x, y)` (0xAARRGGBB).
    IDirect3DTexture9* MakeTexture(UINT texW, UINT texH, const std::function<std::uint32_t(int, int)>& pixel,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(texW, texH, 1, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < texH; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < texW; ++x)
                row[x] = pixel(static_cast<int>(x), static_cast<int>(y));
        }
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    // Draws `src` of the texture into `dst` the way the engine does: corners less half a pixel,
    // rotated about the centre by `angle`, one colour on all four vertices.
    void Draw(IDirect3DTexture9* texture, RECT dst, RECT src, D3DCOLOR colour, float angle = 0.0f)
    {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        const float texW = static_cast<float>(desc.Width);
        const float texH = static_cast<float>(desc.Height);
        const float cx = (dst.left + dst.right) * 0.5f;
        const float cy = (dst.top + dst.bottom) * 0.5f;
        const float corners[4][2] = {{float(dst.left), float(dst.top)},
                                     {float(dst.right), float(dst.top)},
                                     {float(dst.right), float(dst.bottom)},
                                     {float(dst.left), float(dst.bottom)}};
        const float us[4] = {src.left / texW, src.right / texW, src.right / texW, src.left / texW};
        const float vs[4] = {src.top / texH, src.top / texH, src.bottom / texH, src.bottom / texH};
        void* data = nullptr;
        ASSERT_EQ(m_quad->Lock(0, 112, &data, 0), D3D_OK);
        auto* v = static_cast<Vertex*>(data);
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i][0] - cx;
            const float y = corners[i][1] - cy;
            v[i] = Vertex{cx + std::cos(angle) * x - std::sin(angle) * y - 0.5f,
                          cy + std::sin(angle) * x + std::cos(angle) * y - 0.5f,
                          0.0f,
                          1.0f,
                          colour,
                          us[i],
                          vs[i]};
        }
        ASSERT_EQ(m_quad->Unlock(), D3D_OK);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        ASSERT_EQ(m_device->SetVertexShader(nullptr), D3D_OK);
        ASSERT_EQ(m_device->SetFVF(0x144), D3D_OK);
        ASSERT_EQ(m_device->SetStreamSource(0, m_quad, 0, 28), D3D_OK);
        ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    }

    void BeginFrame(D3DCOLOR clear = kBlack)
    {
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    }

    headless::Frame EndFrame()
    {
        EXPECT_EQ(m_device->EndScene(), D3D_OK);
        EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return headless::ReadFrame();
    }

    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DVertexBuffer9* m_quad = nullptr;
};

std::uint32_t ImagePixel(int x, int y)
{
    // Every pixel different, and texels outside the 100 x 40 image a loud magenta that must never show.
    if (x >= 100 || y >= 40)
        return 0xFFFF00FF;
    return 0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y * 5) << 8 |
           static_cast<std::uint32_t>((x + y) & 0xFF);
}

TEST_F(PlatformRenderDeviceTest, SameSizeQuadCopiesTheImagePixelForPixel)
{
    IDirect3DTexture9* texture = MakeTexture(128, 64, ImagePixel);
    BeginFrame();
    Draw(texture, RECT{37, 53, 137, 93}, RECT{0, 0, 100, 40}, kWhite);
    const headless::Frame frame = EndFrame();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    int wrong = 0;
    for (int y = 50; y < 96; ++y)
        for (int x = 34; x < 140; ++x) {
            const bool inside = x >= 37 && x < 137 && y >= 53 && y < 93;
            const std::uint32_t expected = inside ? ImagePixel(x - 37, y - 53) : kBlack;
            wrong += (frame.At(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(headless::PresentCount(), 1);

    // Locked contents persist between locks.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.pBits)[5 + 7 * locked.Pitch / 4], ImagePixel(5, 7));
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();
}

TEST_F(PlatformRenderDeviceTest, VertexColourTintsAndItsAlphaBlends)
{
    IDirect3DTexture9* white = MakeTexture(16, 16, [](int, int) { return kWhite; });
    IDirect3DTexture9* halfRed = MakeTexture(16, 16, [](int, int) { return 0x80FF0000u; });
    BeginFrame(0xFF0000FF);
    Draw(white, RECT{0, 0, 16, 16}, RECT{0, 0, 16, 16}, 0xFF00FF00);
    Draw(white, RECT{20, 0, 36, 16}, RECT{0, 0, 16, 16}, 0x80FFFFFF);
    Draw(halfRed, RECT{40, 0, 56, 16}, RECT{0, 0, 16, 16}, kWhite);
    Draw(white, RECT{60, 0, 76, 16}, RECT{0, 0, 16, 16}, 0xFF808080);
    const headless::Frame frame = EndFrame();
    EXPECT_TRUE(Near(frame.At(8, 8), 0x00FF00, 0));
    EXPECT_TRUE(Near(frame.At(28, 8), 0x8080FF, 2));   // half white over blue
    EXPECT_TRUE(Near(frame.At(48, 8), 0x80007F, 2));   // half red over blue
    EXPECT_TRUE(Near(frame.At(68, 8), 0x808080, 1));
    EXPECT_TRUE(Near(frame.At(90, 8), 0x0000FF, 0));
    white->Release();
    halfRed->Release();
}

TEST_F(PlatformRenderDeviceTest, APictureWithoutAlphaShowsWhatBlendingTheSamePixelsShows)
{
    // A picture without alpha is drawn without blending, and a clear it covers is left out; each frame must
    // come out as the same pixels in a picture with alpha, opaque throughout, blended over the clear.
    ReleaseDevice();
    ASSERT_EQ(CreateDevice(D3DSWAPEFFECT_COPY), D3D_OK);
    IDirect3DTexture9* opaque = MakeTexture(1024, 1024, ImagePixel, D3DFMT_X8R8G8B8);
    IDirect3DTexture9* blended = MakeTexture(1024, 1024, ImagePixel);
    struct Case {
        const char* what;
        RECT dst, src;
        D3DCOLOR colour;
    };
    const Case cases[] = {
        {"the whole frame, texel for pixel", {0, 0, 800, 600}, {0, 0, 800, 600}, kWhite},
        {"the whole frame, stretched", {0, 0, 800, 600}, {0, 0, 100, 40}, kWhite},
        {"a part, the clear around it", {37, 53, 737, 553}, {0, 0, 100, 40}, kWhite},
        {"a half pixel short of the frame", {0, 0, 800, 599}, {0, 0, 800, 599}, kWhite},
        {"the whole frame, tinted", {0, 0, 800, 600}, {0, 0, 800, 600}, 0xFF80C0FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Frame frames[2];
        for (int i = 0; i < 2; ++i) {
            BeginFrame(0xFF2040A0);
            Draw(i == 0 ? opaque : blended, c.dst, c.src, c.colour);
            frames[i] = EndFrame();
        }
        ASSERT_EQ(frames[0].pixels.size(), frames[1].pixels.size());
        int differing = 0;
        for (std::size_t p = 0; p < frames[0].pixels.size(); ++p)
            differing += (frames[0].pixels[p] & 0xFFFFFF) != (frames[1].pixels[p] & 0xFFFFFF);
        EXPECT_EQ(differing, 0);
        // The clear shows wherever the picture does not reach.
        if (c.dst.right < 800 || c.dst.bottom < 600) {
            EXPECT_TRUE(Near(frames[0].At(799, 599), 0x2040A0, 0));
        }
    }
    // Faded, the picture still lets the clear under it show through.
    BeginFrame(0xFF2040A0);
    Draw(opaque, RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}, 0x80FFFFFF);
    const headless::Frame faded = EndFrame();
    EXPECT_TRUE(Near(faded.At(0, 0), 0x102050, 2));
    EXPECT_TRUE(Near(faded.At(50, 20), 0x425273, 2));   // halfway from 0x2040A0 to the texel 0x646446
    opaque->Release();
    blended->Release();
}

TEST_F(PlatformRenderDeviceTest, DrawingAQuadTakesNothingFromTheHeap)
{
    ReleaseDevice();
    ASSERT_EQ(CreateDevice(D3DSWAPEFFECT_COPY), D3D_OK);
    IDirect3DTexture9* picture = MakeTexture(128, 64, ImagePixel);
    IDirect3DTexture9* video = MakeTexture(1024, 1024, ImagePixel, D3DFMT_X8R8G8B8);
    // The first frame settles the device's state tables.
    for (int frame = 0; frame < 2; ++frame) {
        const long before = g_heapAllocations;
        BeginFrame();
        for (int i = 0; i < 50; ++i) {
            Draw(video, RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}, kWhite);
            Draw(picture, RECT{i, i, 100 + i, 40 + i}, RECT{0, 0, 100, 40}, 0xC0FFFFFF);
            Draw(picture, RECT{300, 200, 500, 280}, RECT{0, 0, 100, 40}, kWhite, 0.3f);
        }
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
        if (frame == 1) {
            EXPECT_EQ(g_heapAllocations - before, 0);
        }
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    picture->Release();
    video->Release();
}

TEST_F(PlatformRenderDeviceTest, ViewportClipsDrawingAndClearingButKeepsTheOrigin)
{
    IDirect3DTexture9* white = MakeTexture(16, 16, [](int, int) { return kWhite; });
    BeginFrame();
    D3DVIEWPORT9 clip;
    clip.X = 100;
    clip.Y = 120;
    clip.Width = 50;
    clip.Height = 40;
    ASSERT_EQ(m_device->SetViewport(&clip), D3D_OK);
    D3DVIEWPORT9 read;
    ASSERT_EQ(m_device->GetViewport(&read), D3D_OK);
    EXPECT_EQ(read.X, 100u);
    EXPECT_EQ(read.Width, 50u);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // A quad at screen (90..130, 110..130): only its part inside the viewport shows, not moved.
    Draw(white, RECT{90, 110, 130, 130}, RECT{0, 0, 16, 16}, kWhite);
    D3DVIEWPORT9 whole;
    whole.Width = 800;
    whole.Height = 600;
    ASSERT_EQ(m_device->SetViewport(&whole), D3D_OK);
    D3DVIEWPORT9 outside = whole;
    outside.X = 1;
    EXPECT_EQ(m_device->SetViewport(&outside), D3DERR_INVALIDCALL);
    const headless::Frame frame = EndFrame();
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    const Probe probes[] = {
        {100, 120, 0xFFFFFF}, {129, 129, 0xFFFFFF}, {130, 129, 0xFF0000}, {149, 159, 0xFF0000}, {99, 125, 0x000000},
        {125, 119, 0x000000}, {150, 140, 0x000000}, {120, 160, 0x000000}, {95, 115, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(frame.At(p.x, p.y), p.rgb, 0)) << p.x << "," << p.y;
    white->Release();
}

TEST_F(PlatformRenderDeviceTest, ScaledOutputClipsAndClearsToEveryPixelTheirRectanglesReach)
{
    // 1024 x 768 scales by 1.28: a box at x 101..118 reaches output pixels 129.28 .. 151.04, so a position
    // and a width rounded down separately end it a pixel short.
    ReleaseDevice();
    headless::SetOutputSize(1024, 768);
    ASSERT_EQ(CreateDevice(), D3D_OK);
    IDirect3DTexture9* white = MakeTexture(16, 16, [](int, int) { return kWhite; });
    BeginFrame();
    const RECT halves[] = {{101, 10, 118, 30}, {118, 10, 135, 30}};
    ASSERT_EQ(m_device->Clear(2, halves, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    D3DVIEWPORT9 clip;
    clip.X = 101;
    clip.Y = 40;
    clip.Width = 17;
    clip.Height = 20;
    ASSERT_EQ(m_device->SetViewport(&clip), D3D_OK);
    Draw(white, RECT{90, 35, 140, 65}, RECT{0, 0, 16, 16}, kWhite);
    D3DVIEWPORT9 whole;
    whole.Width = 800;
    whole.Height = 600;
    ASSERT_EQ(m_device->SetViewport(&whole), D3D_OK);
    const headless::Frame frame = EndFrame();
    ASSERT_EQ(frame.width, 1024);
    ASSERT_EQ(frame.height, 768);
    // Output column x shows logical column (x + 0.5) / 1.28: red across both halves with no seam between,
    // white wherever the viewport's columns are, black a pixel beyond.
    for (int x = 130; x < 172; ++x)
        EXPECT_TRUE(Near(frame.At(x, 25), 0xFF0000, 0)) << "cleared column " << x;
    for (int x = 130; x < 151; ++x)
        EXPECT_TRUE(Near(frame.At(x, 64), 0xFFFFFF, 0)) << "clipped column " << x;
    EXPECT_TRUE(Near(frame.At(127, 64), 0x000000, 0));
    EXPECT_TRUE(Near(frame.At(153, 64), 0x000000, 0));
    EXPECT_TRUE(Near(frame.At(140, 49), 0x000000, 0));
    EXPECT_TRUE(Near(frame.At(140, 78), 0x000000, 0));
    white->Release();
}

TEST_F(PlatformRenderDeviceTest, ScaledQuadsSideBySideLeaveNoSeamAndShareTheirEdges)
{
    // A row of glyph-wide quads on a common baseline, each starting where the last ends, as a word is drawn.
    for (const int outputWidth : {1000, 1024, 1366}) {
        SCOPED_TRACE(outputWidth);
        ReleaseDevice();
        headless::SetOutputSize(outputWidth, 768);
        ASSERT_EQ(CreateDevice(), D3D_OK);
        IDirect3DTexture9* white = MakeTexture(16, 16, [](int, int) { return kWhite; });
        BeginFrame();
        for (int i = 0; i < 12; ++i)
            Draw(white, RECT{100 + 7 * i, 110 + i % 3, 107 + 7 * i, 133}, RECT{0, 0, 16, 16}, kWhite);
        const headless::Frame frame = EndFrame();
        // An output pixel belongs to the quad holding its centre.
        const double scale = std::min(outputWidth / 800.0, 768 / 600.0);
        const int left = static_cast<int>((outputWidth - 800 * scale) / 2);
        const int top = static_cast<int>((768 - 600 * scale) / 2);
        const auto drawn = [&](double x, double y) {
            return Near(frame.At(left + static_cast<int>(x * scale), top + static_cast<int>(y * scale)), 0xFFFFFF, 0);
        };
        int seams = 0, ragged = 0;
        for (double x = 100 + 0.5 / scale; x < 184; x += 1 / scale) {
            seams += !drawn(x, 120);
            ragged += !drawn(x, 133 - 0.5 / scale) || drawn(x, 133 + 0.5 / scale);
        }
        EXPECT_EQ(seams, 0) << "output columns left blank between or inside the quads";
        EXPECT_EQ(ragged, 0) << "output columns where the common bottom edge is a pixel off";
        white->Release();
    }
}

TEST_F(PlatformRenderDeviceTest, QuarterTurnRotatesClockwiseAboutTheCentre)
{
    // Quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
    IDirect3DTexture9* texture = MakeTexture(64, 32, [](int x, int y) -> std::uint32_t {
        if (y < 16)
            return x < 32 ? 0xFFFF0000 : 0xFF00FF00;
        return x < 32 ? 0xFF0000FF : 0xFFFFFFFF;
    });
    BeginFrame();
    Draw(texture, RECT{100, 100, 164, 132}, RECT{0, 0, 64, 32}, kWhite, std::numbers::pi_v<float> / 2);
    const headless::Frame frame = EndFrame();
    // The 64 x 32 quad turned clockwise covers x 116..148, y 84..148: the image's top edge is on the
    // right, its left edge at the top. One texel of slack at the edges.
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    const Probe probes[] = {
        {140, 90, 0xFF0000},  {124, 90, 0x0000FF},  {140, 142, 0x00FF00}, {124, 142, 0xFFFFFF}, {146, 86, 0xFF0000},
        {118, 146, 0xFFFFFF}, {113, 116, 0x000000}, {151, 116, 0x000000}, {132, 81, 0x000000},  {132, 151, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(frame.At(p.x, p.y), p.rgb, 0)) << p.x << "," << p.y;
    texture->Release();
}

TEST_F(PlatformRenderDeviceTest, TexturesBeyondTheBudgetRunOutOfVideoMemory)
{
    const long long base = headless::VideoMemoryInUse();
    headless::SetVideoMemoryBudget(base + 2 * 128 * 128 * 4);
    IDirect3DTexture9* a = nullptr;
    IDirect3DTexture9* b = nullptr;
    IDirect3DTexture9* c = nullptr;
    ASSERT_EQ(m_device->CreateTexture(128, 128, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &a, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->CreateTexture(128, 128, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &b, nullptr),
              D3D_OK);
    EXPECT_EQ(headless::VideoMemoryInUse(), base + 2 * 128 * 128 * 4);
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &c, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(c, nullptr);
    a->Release();
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &c, nullptr),
              D3D_OK);
    b->Release();
    c->Release();
    EXPECT_EQ(headless::VideoMemoryInUse(), base);
}

TEST_F(PlatformRenderDeviceTest, LostDeviceIsReportedUntilRecreated)
{
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    headless::LoseDevice();
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // One device per window: a second one only after the first is gone.
    IDirect3DDevice9* second = nullptr;
    D3DPRESENT_PARAMETERS p;
    EXPECT_NE(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window, 0, &p, &second), D3D_OK);
    EXPECT_EQ(second, nullptr);

    ReleaseDevice();
    ASSERT_EQ(CreateDevice(), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    IDirect3DTexture9* white = MakeTexture(8, 8, [](int, int) { return kWhite; });
    BeginFrame();
    Draw(white, RECT{0, 0, 8, 8}, RECT{0, 0, 8, 8}, kWhite);
    EXPECT_TRUE(Near(EndFrame().At(4, 4), 0xFFFFFF, 0));
    white->Release();

    // SDL's own report of a reset renderer: lost, and a paint request to recover with.
    headless::PushDeviceReset();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
}

TEST_F(PlatformRenderDeviceTest, InjectedCreationFailureGivesAnErrorAndNoDevice)
{
    ReleaseDevice();
    headless::FailDeviceCreation(1);
    testing::internal::CaptureStderr();
    EXPECT_NE(CreateDevice(), D3D_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_device, nullptr);
    EXPECT_EQ(CreateDevice(), D3D_OK);
    EXPECT_NE(m_device, nullptr);
}

TEST_F(PlatformRenderDeviceTest, TexturesAndWindowMayOutliveOrPrecedeTheDevice)
{
    IDirect3DTexture9* texture = MakeTexture(32, 32, [](int, int) { return kWhite; });
    ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
    // The window goes first (as after WM_CLOSE); the device still works until it is released.
    ASSERT_TRUE(DestroyWindow(m_window));
    BeginFrame();
    Draw(texture, RECT{0, 0, 32, 32}, RECT{0, 0, 32, 32}, kWhite);
    EXPECT_TRUE(Near(EndFrame().At(1, 1), 0xFFFFFF, 0));
    ReleaseDevice();
    // The texture is still usable memory, and its release frees its budget share.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<std::uint32_t*>(locked.pBits)[0] = 0;
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    const long long before = headless::VideoMemoryInUse();
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(headless::VideoMemoryInUse(), before - 32 * 32 * 4);
}

}

// A texture of its own written whole through discarding locks takes the renderer's buffer: each write shows,
// the texels outside the locked part keep what they held, reading gives the last write back, and the pixels
// outlive the device.
TEST_F(PlatformRenderDeviceTest, TexturesWrittenWholeShowEachWriteAndKeepTheirPixels)
{
    IDirect3DTexture9* texture = MakeTexture(256, 64, ImagePixel);
    const auto write = [&](std::uint32_t colour) {
        const RECT part{0, 0, 100, 40};
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, &part, D3DLOCK_DISCARD), D3D_OK);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                static_cast<std::uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = colour;
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    for (const std::uint32_t colour : {0xFF102030u, 0xFF405060u}) {
        write(colour);
        EXPECT_TRUE(static_cast<platform::SdlTexture*>(texture)->Streams());
        BeginFrame();
        Draw(texture, RECT{0, 0, 256, 64}, RECT{0, 0, 256, 64}, kWhite);
        const headless::Frame frame = EndFrame();
        EXPECT_TRUE(Near(frame.At(3, 3), colour & 0xFFFFFF, 0));
        EXPECT_TRUE(Near(frame.At(99, 39), colour & 0xFFFFFF, 0));
        EXPECT_TRUE(Near(frame.At(101, 3), 0xFF00FF, 0));
        EXPECT_TRUE(Near(frame.At(3, 41), 0xFF00FF, 0));
    }
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.pBits)[5 + 7 * locked.Pitch / 4], 0xFF405060u);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.pBits)[150 + 7 * locked.Pitch / 4], 0xFFFF00FFu);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);

    ReleaseDevice();
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.pBits)[5 + 7 * locked.Pitch / 4], 0xFF405060u);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.pBits)[150 + 7 * locked.Pitch / 4], 0xFFFF00FFu);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();
}

TEST_F(PlatformRenderDeviceTest, SmallTexturesShareAPageButNeverShowTheirNeighbours)
{
    // Two small textures of one size sit side by side on a shared page; scaled, rotated and drawn in part,
    // the first must show only its own texels, its edges held as a texture of its own holds them.
    IDirect3DTexture9* halves = MakeTexture(16, 16, [](int x, int) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; });
    IDirect3DTexture9* loud = MakeTexture(16, 16, [](int, int) { return 0xFF00FF00u; });
    BeginFrame(kBlack);
    Draw(halves, RECT{0, 0, 64, 64}, RECT{0, 0, 16, 16}, kWhite);
    Draw(halves, RECT{100, 0, 164, 64}, RECT{0, 0, 16, 16}, kWhite, std::numbers::pi_v<float> / 6);
    Draw(halves, RECT{200, 0, 264, 64}, RECT{8, 0, 16, 16}, kWhite);
    Draw(halves, RECT{300, 0, 308, 8}, RECT{0, 0, 16, 16}, kWhite);
    Draw(loud, RECT{400, 0, 416, 16}, RECT{0, 0, 16, 16}, kWhite);
    const headless::Frame frame = EndFrame();
    int green = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 320; ++x)
            green += Channel(frame.At(x, y), 8) != 0;
    EXPECT_EQ(green, 0);
    EXPECT_TRUE(Near(frame.At(2, 32), 0xFF0000, 0));
    EXPECT_TRUE(Near(frame.At(61, 32), 0x0000FF, 0));
    EXPECT_TRUE(Near(frame.At(232, 32), 0x0000FF, 0));
    EXPECT_TRUE(Near(frame.At(408, 8), 0x00FF00, 0));
    // One page for both, so the five draws sample two textures: the page, and it again after nothing else.
    auto* device = dynamic_cast<platform::SdlRenderDevice*>(m_device);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->AtlasPageCount(), 1);
    EXPECT_EQ(device->TextureSwitchesInLastFrame(), 1);
    halves->Release();
    loud->Release();

    // A freed cell is taken again by the next texture of its size: textures that come and go one at a time,
    // more than a page holds, stay on the one page.
    for (int i = 0; i < 2000; ++i)
        MakeTexture(16, 16, [](int, int) { return kWhite; })->Release();
    EXPECT_EQ(device->AtlasPageCount(), 1);
}
