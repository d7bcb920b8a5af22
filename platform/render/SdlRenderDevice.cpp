// Drawing of the program's quads with SDL_RenderGeometry, the viewport as SDL's clip rectangle, and the
// bookkeeping that lets textures and buffers outlive the device safely.
#include "platform/render/SdlRenderDevice.h"

#include "platform/render/MemoryVertexBuffer.h"
#include "platform/render/SdlTexture.h"
#include "platform/window/Backend.h"
#include "platform/window/EventTranslator.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kQuadVertexSize = 28;

struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == kQuadVertexSize);

std::vector<SdlRenderDevice*>& Devices()
{
    static std::vector<SdlRenderDevice*> devices;
    return devices;
}

SDL_Color ToSdlColour(D3DCOLOR c)
{
    return SDL_Color{static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c),
                     static_cast<Uint8>(c >> 24)};
}

// Whether the four `corners` are an upright rectangle on whole pixels that takes in all of `area`, at the
// renderer's scale of one: drawn, it covers every pixel of `area`.
bool CoversWhole(const SDL_Vertex* corners, const SDL_Rect& area)
{
    float minX = corners[0].position.x, maxX = minX, minY = corners[0].position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].position.x);
        maxX = std::max(maxX, corners[i].position.x);
        minY = std::min(minY, corners[i].position.y);
        maxY = std::max(maxY, corners[i].position.y);
    }
    int seen = 0;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint p = corners[i].position;
        if ((p.x != minX && p.x != maxX) || (p.y != minY && p.y != maxY))
            return false;
        seen |= 1 << ((p.x == maxX ? 1 : 0) + (p.y == maxY ? 2 : 0));
    }
    return seen == 0xF && minX == std::floor(minX) && minY == std::floor(minY) && maxX == std::floor(maxX) &&
           maxY == std::floor(maxY) && minX <= static_cast<float>(area.x) && minY <= static_cast<float>(area.y) &&
           maxX >= static_cast<float>(area.x + area.w) && maxY >= static_cast<float>(area.y + area.h);
}

// Cuts an upright rectangle of one colour, on whole pixels as the software renderer places it, to `reach`;
// left as it is where that would change how it is drawn (into a single pixel, off the target's origin).
void CutSingleTexelTo(SDL_Vertex* corners, const SDL_Rect& reach)
{
    float minX = corners[0].position.x, maxX = minX, minY = corners[0].position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].position.x);
        maxX = std::max(maxX, corners[i].position.x);
        minY = std::min(minY, corners[i].position.y);
        maxY = std::max(maxY, corners[i].position.y);
        if (std::memcmp(&corners[i].color, &corners[0].color, sizeof(SDL_Color)) != 0)
            return;
    }
    int seen = 0;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint p = corners[i].position;
        if ((p.x != minX && p.x != maxX) || (p.y != minY && p.y != maxY))
            return;
        seen |= 1 << ((p.x == maxX ? 1 : 0) + (p.y == maxY ? 2 : 0));
    }
    if (seen != 0xF || minX < 0 || minY < 0)
        return;
    // The rectangle's pixels: its corner and size, each cut to whole pixels.
    const SDL_Rect covered{static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX - minX),
                           static_cast<int>(maxY - minY)};
    SDL_Rect kept;
    if (!SDL_IntersectRect(&covered, &reach, &kept) || SDL_RectEquals(&kept, &covered) || (kept.w == 1 && kept.h == 1))
        return;
    for (int i = 0; i < 4; ++i) {
        SDL_FPoint& p = corners[i].position;
        p = SDL_FPoint{static_cast<float>(p.x == minX ? kept.x : kept.x + kept.w),
                       static_cast<float>(p.y == minY ? kept.y : kept.y + kept.h)};
    }
}

// The indices of a fan of up to kInlineFanVertices vertices: (0, 1, 2), (0, 2, 3), ...
const std::array<int, (kInlineFanVertices - 2) * 3>& FanIndices()
{
    static const auto indices = [] {
        std::array<int, (kInlineFanVertices - 2) * 3> made{};
        for (int i = 0; i < static_cast<int>(kInlineFanVertices) - 2; ++i) {
            made[static_cast<std::size_t>(i) * 3] = 0;
            made[static_cast<std::size_t>(i) * 3 + 1] = i + 1;
            made[static_cast<std::size_t>(i) * 3 + 2] = i + 2;
        }
        return made;
    }();
    return indices;
}

float Distance(const QuadVertex& a, const QuadVertex& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Whether a quad copies its texels pixel for pixel, upright and unmirrored: a renderer copies such a quad as a
// block, and a clipped block keeps every pixel it had.
bool CopiesTexelForPixel(const QuadVertex (&quad)[4], std::size_t vertexCount, UINT textureWidth, UINT textureHeight)
{
    if (vertexCount != 4)
        return false;
    const bool upright = quad[0].y == quad[1].y && quad[1].x == quad[2].x && quad[2].y == quad[3].y &&
                         quad[3].x == quad[0].x && quad[1].x > quad[0].x && quad[2].y > quad[1].y &&
                         quad[1].u > quad[0].u && quad[2].v > quad[1].v && quad[0].v == quad[1].v &&
                         quad[1].u == quad[2].u;
    const auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
    return upright && same(quad[1].x - quad[0].x, (quad[1].u - quad[0].u) * static_cast<float>(textureWidth)) &&
           same(quad[2].y - quad[1].y, (quad[2].v - quad[1].v) * static_cast<float>(textureHeight));
}
}

HRESULT SdlRenderDevice::Create(HWND window, D3DPRESENT_PARAMETERS& parameters, IDirect3DDevice9** device)
{
    *device = nullptr;
    auto& windows = WindowSystem::Instance();
    SDL_Window* sdlWindow = windows.AttachDevice(window);
    if (!sdlWindow)
        return D3DERR_INVALIDCALL;
    // A zero back-buffer size means the window's client size.
    if (parameters.BackBufferWidth == 0)
        parameters.BackBufferWidth = static_cast<UINT>(window->width);
    if (parameters.BackBufferHeight == 0)
        parameters.BackBufferHeight = static_cast<UINT>(window->height);
    const int width = static_cast<int>(parameters.BackBufferWidth);
    const int height = static_cast<int>(parameters.BackBufferHeight);
    std::string error;
    SDL_Renderer* renderer = CurrentBackend().CreateRenderer(sdlWindow, width, height, error);
    if (!renderer) {
        std::fprintf(stderr, "Не удалось создать устройство отображения: %s\n", error.c_str());
        windows.DetachDevice(window);
        return D3DERR_NOTAVAILABLE;
    }
    // Every coordinate stays in the back buffer's space, scaled and letter-boxed to the real output.
    SDL_RenderSetLogicalSize(renderer, width, height);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    auto* created = new SdlRenderDevice(window, renderer, width, height);
    if (parameters.SwapEffect == D3DSWAPEFFECT_COPY && !created->KeepFrame())
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    Devices().push_back(created);
    EventTranslator::SetRenderResetHandler(&SdlRenderDevice::MarkAllLost);
    *device = created;
    return D3D_OK;
}

void SdlRenderDevice::MarkAllLost()
{
    for (SdlRenderDevice* device : Devices())
        device->m_lost = true;
}

RECT SdlRenderDevice::LastFrameDrawnArea()
{
    if (Devices().empty())
        return RECT{0, 0, 0, 0};
    const SDL_Rect& r = Devices().back()->m_lastDrawn;
    return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
}

void SdlRenderDevice::ShutdownAll()
{
    for (SdlRenderDevice* device : Devices())
        device->Teardown();
}

SdlRenderDevice::SdlRenderDevice(HWND window, SDL_Renderer* renderer, int width, int height)
    : m_window(window), m_renderer(renderer), m_atlas(std::make_unique<TextureAtlas>(renderer)), m_width(width),
      m_height(height)
{
    m_viewport.Width = static_cast<DWORD>(width);
    m_viewport.Height = static_cast<DWORD>(height);
}

SdlRenderDevice::~SdlRenderDevice()
{
    Teardown();
    std::erase(Devices(), this);
}

bool SdlRenderDevice::KeepFrame()
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return false;
    // The software renderer clips a stretched picture by stretching the part that is left, which samples
    // it differently; the others clip each pixel as drawn.
    m_clipsExactly = !(info.flags & SDL_RENDERER_SOFTWARE) && std::strcmp(info.name, "software") != 0;
    m_outputKeepsPixels = std::strcmp(info.name, "software") == 0;
    // The software renderer's frames have no alpha, as its window has none: an opaque picture without alpha
    // is then copied into them as it is, and they go to the window as they are.
    m_frameFormat = m_outputKeepsPixels ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    m_frame = SDL_CreateTexture(m_renderer, m_frameFormat, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
    if (!m_clipsExactly)
        m_scratch = SDL_CreateTexture(m_renderer, m_frameFormat, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
    if (!m_frame || (!m_scratch && !m_clipsExactly) || SetTarget(m_frame) != 0) {
        if (m_frame)
            SDL_DestroyTexture(m_frame);
        if (m_scratch)
            SDL_DestroyTexture(m_scratch);
        m_frame = m_scratch = nullptr;
        return false;
    }
    // A whole frame goes straight to the output only where the output keeps nothing anyway. On a window surface,
    // which keeps its pixels, frames drawn straight to it left a real X server's screen black at the frame's own
    // size: a surface SDL makes anew is filled only from a kept frame that holds every frame.
    m_drawsFramesToOutput = !m_outputKeepsPixels;
    // Copied as they are: the frame is opaque, and its alpha must not blend it with what lies behind.
    SDL_SetTextureBlendMode(m_frame, SDL_BLENDMODE_NONE);
    if (m_scratch) {
        SDL_SetTextureBlendMode(m_scratch, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_scratch, SDL_ScaleModeNearest);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // Whatever was drawn before the first frame counts as black, as on a fresh output.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    return true;
}

void SdlRenderDevice::NoteDrawn(const SDL_Rect& r)
{
    const SDL_Rect viewport{static_cast<int>(m_viewport.X), static_cast<int>(m_viewport.Y),
                            static_cast<int>(m_viewport.Width), static_cast<int>(m_viewport.Height)};
    SDL_Rect inside;
    if (!SDL_IntersectRect(&r, &viewport, &inside))
        return;
    if (m_scissorOn && !SDL_IntersectRect(&inside, &m_scissor, &inside))
        return;
    if (SDL_RectEmpty(&m_drawn))
        m_drawn = inside;
    else
        SDL_UnionRect(&m_drawn, &inside, &m_drawn);
}

void SdlRenderDevice::Teardown()
{
    // SDL destroys a renderer's textures with it, so textures let go of theirs first.
    for (SdlTexture* texture : m_textures)
        texture->Orphan();
    for (MemoryVertexBuffer* buffer : m_buffers)
        buffer->Orphan();
    m_textures.clear();
    m_buffers.clear();
    m_texture = nullptr;
    m_stream = nullptr;
    m_atlas.reset();
    if (m_frame) {
        SDL_DestroyTexture(m_frame);
        if (m_scratch)
            SDL_DestroyTexture(m_scratch);
        m_frame = m_scratch = nullptr;
    }
    if (m_scaled) {
        SDL_DestroyTexture(m_scaled);
        m_scaled = nullptr;
    }
    m_pendingClear.reset();
    m_outputHoldsFrame = false;
    m_scissorOn = false;
    m_scissorWanted = false;
    m_drawingToScratch = false;
    m_drawingToOutput = false;
    m_frameBegun = false;
    m_frameStale = false;
    if (m_renderer) {
        CurrentBackend().DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
    if (m_window) {
        WindowSystem::Instance().DetachDevice(m_window);
        m_window = nullptr;
    }
    m_lost = true;
}

void SdlRenderDevice::Forget(SdlTexture& texture)
{
    m_textures.erase(&texture);
    if (m_atlas && texture.Cell().page)
        m_atlas->Give(texture.Cell(), static_cast<int>(texture.Width()), static_cast<int>(texture.Height()));
    if (m_texture == &texture)
        m_texture = nullptr;
}

void SdlRenderDevice::Forget(MemoryVertexBuffer& buffer)
{
    m_buffers.erase(&buffer);
    if (m_stream == &buffer)
        m_stream = nullptr;
}

HRESULT SdlRenderDevice::TestCooperativeLevel()
{
    return m_lost || !m_renderer ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT SdlRenderDevice::CreateTexture(UINT width, UINT height, UINT, DWORD, D3DFORMAT format, D3DPOOL,
                                       IDirect3DTexture9** texture, void*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!m_renderer)
        return D3DERR_INVALIDCALL;
    SdlTexture* created = nullptr;
    const HRESULT result = SdlTexture::Create(*this, m_renderer, m_atlas.get(), width, height, format, &created);
    if (result != D3D_OK)
        return result;
    m_textures.insert(created);
    *texture = created;
    return D3D_OK;
}

HRESULT SdlRenderDevice::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, void*)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    auto* created = new MemoryVertexBuffer(*this, length);
    m_buffers.insert(created);
    *buffer = created;
    return D3D_OK;
}

HRESULT SdlRenderDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT SdlRenderDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    const auto right = static_cast<long long>(viewport->X) + viewport->Width;
    const auto bottom = static_cast<long long>(viewport->Y) + viewport->Height;
    if (right > m_width || bottom > m_height)
        return D3DERR_INVALIDCALL;
    m_viewport = *viewport;
    if (m_renderer)
        ApplyClip();
    return D3D_OK;
}

void SdlRenderDevice::ClipScratchDraws(bool toScissor)
{
    if (toScissor == m_scratchClippedToScissor)
        return;
    if (!toScissor) {
        ApplyClip();
        return;
    }
    const SDL_Rect viewport{static_cast<int>(m_viewport.X), static_cast<int>(m_viewport.Y),
                            static_cast<int>(m_viewport.Width), static_cast<int>(m_viewport.Height)};
    SDL_Rect clip{0, 0, 0, 0};
    if (!SDL_IntersectRect(&viewport, &m_scissor, &clip))
        clip = SDL_Rect{0, 0, 0, 0};
    // The scratch frame is a target of its own size: its pixels are the back buffer's.
    m_wantedClip = clip;
    m_scratchClippedToScissor = true;
}

void SdlRenderDevice::ApplyClip()
{
    m_scratchClippedToScissor = false;
    // The viewport only clips: pre-transformed vertices are screen positions, so the origin stays.
    const bool scissored = m_scissorOn && m_clipsExactly;
    if (ViewportIsWhole() && !scissored) {
        m_wantedClip.reset();
    } else if (m_viewport.Width > 0 && m_viewport.Height > 0) {
        SDL_Rect clip{static_cast<int>(m_viewport.X), static_cast<int>(m_viewport.Y),
                      static_cast<int>(m_viewport.Width), static_cast<int>(m_viewport.Height)};
        // Nothing is drawn where the two do not meet (the draws are skipped), so any clip does then.
        SDL_Rect inside{0, 0, 0, 0};
        if (scissored && !SDL_IntersectRect(&clip, &m_scissor, &inside))
            inside = SDL_Rect{0, 0, 0, 0};
        if (scissored)
            clip = inside;
        m_wantedClip = OutputRect(clip.x, clip.y, clip.x + clip.w, clip.y + clip.h);
    }
}

int SdlRenderDevice::SetTarget(SDL_Texture* target)
{
    // A change of target drops the clip rectangle.
    m_clipKnown = false;
    return SDL_SetRenderTarget(m_renderer, target);
}

void SdlRenderDevice::SetClipNow(const std::optional<SDL_Rect>& clip)
{
    if (clip)
        InOutputPixels([&] { SDL_RenderSetClipRect(m_renderer, &*clip); });
    else
        SDL_RenderSetClipRect(m_renderer, nullptr);
    m_appliedClip = clip;
    m_clipKnown = true;
}

void SdlRenderDevice::SyncClipFor(const SDL_Rect* reach)
{
    const auto same = [](const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
        return a.has_value() == b.has_value() && (!a || SDL_RectEquals(&*a, &*b));
    };
    const auto inside = [](const SDL_Rect& r, const std::optional<SDL_Rect>& clip) {
        SDL_Rect cut;
        return !clip || (SDL_IntersectRect(&r, &*clip, &cut) && SDL_RectEquals(&cut, &r));
    };
    if (m_clipKnown && same(m_appliedClip, m_wantedClip))
        return;
    // A draw that lies inside both clips is cut by neither: the clip of now stays, and the draws around it
    // stay in one batch.
    if (m_clipKnown && reach && inside(*reach, m_appliedClip) && inside(*reach, m_wantedClip))
        return;
    SetClipNow(m_wantedClip);
}

SDL_Rect SdlRenderDevice::OutputRect(long left, long top, long right, long bottom) const
{
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    // Each edge is placed on its own, the near one rounded down and the far one up: rounding a position
    // and a size separately can end the rectangle a pixel short of where the frame's pixels reach.
    const auto down = [](long v, float scale) { return static_cast<int>(std::floor(double(v) * scale)); };
    const auto up = [](long v, float scale) { return static_cast<int>(std::ceil(double(v) * scale)); };
    const int x = down(left, scaleX), y = down(top, scaleY);
    return SDL_Rect{x, y, up(right, scaleX) - x, up(bottom, scaleY) - y};
}

bool SdlRenderDevice::ViewportIsWhole() const
{
    return m_viewport.X == 0 && m_viewport.Y == 0 && m_viewport.Width == static_cast<DWORD>(m_width) &&
           m_viewport.Height == static_cast<DWORD>(m_height);
}

HRESULT SdlRenderDevice::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float, DWORD)
{
    if (!(flags & D3DCLEAR_TARGET))
        return D3D_OK;
    if (!m_renderer)
        return D3DERR_INVALIDCALL;
    BeginFrame();
    FlushClear();
    const SDL_Color c = ToSdlColour(colour);
    SDL_Rect viewport{static_cast<int>(m_viewport.X), static_cast<int>(m_viewport.Y),
                      static_cast<int>(m_viewport.Width), static_cast<int>(m_viewport.Height)};
    if (m_scissorOn && !SDL_IntersectRect(&viewport, &m_scissor, &viewport))
        viewport = SDL_Rect{0, 0, 0, 0};
    if (count == 0 || !rects) {
        NoteDrawn(viewport);
        // A whole-target clear also blanks the letter-box bars outside the logical frame.
        const bool wholeTarget = ViewportIsWhole() && !m_scissorOn;
        if (!wholeTarget && SDL_RectEmpty(&viewport))
            return D3D_OK;
        m_pendingClear = PendingClear{c, viewport, wholeTarget};
        // Into the kept frame, the clear waits for the next draw: an opaque picture covering it makes it
        // needless. The output itself has letter-box bars no picture covers.
        if (!m_frame)
            FlushClear();
        return D3D_OK;
    }
    SyncClipFor(nullptr);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    for (DWORD i = 0; i < count; ++i) {
        const SDL_Rect r{rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top};
        SDL_Rect inside;
        if (SDL_IntersectRect(&r, &viewport, &inside)) {
            NoteDrawn(inside);
            FillInOutputPixels(inside);
        }
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return D3D_OK;
}

void SdlRenderDevice::FillInOutputPixels(const SDL_Rect& r)
{
    // Filled in output pixels, edge by edge as the clip is, so that neighbouring clears leave no seam.
    const SDL_Rect out = OutputRect(r.x, r.y, r.x + r.w, r.y + r.h);
    InOutputPixels([&] { SDL_RenderFillRect(m_renderer, &out); });
}

void SdlRenderDevice::FlushClear()
{
    if (!m_pendingClear)
        return;
    const PendingClear clear = *m_pendingClear;
    m_pendingClear.reset();
    if (!m_renderer)
        return;
    SDL_SetRenderDrawColor(m_renderer, clear.colour.r, clear.colour.g, clear.colour.b, clear.colour.a);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    if (clear.wholeTarget) {
        SDL_RenderClear(m_renderer);
    } else {
        // The area lay inside the clip of its time; the viewport may have changed since, so it is filled
        // unclipped and the clip of now set again.
        const bool scissored = m_scratchClippedToScissor;
        SetClipNow(std::nullopt);
        FillInOutputPixels(clear.area);
        ApplyClip();
        if (scissored)
            ClipScratchDraws(true);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderDevice::BeginFrame()
{
    if (m_frameBegun || !m_frame || !m_drawsFramesToOutput || !m_renderer)
        return;
    m_frameBegun = true;
    const SDL_Rect whole{0, 0, m_width, m_height};
    if (m_scissorWanted && !SDL_RectEquals(&m_scissor, &whole)) {
        // A part drawn into the kept frame; a stale one was drawn whole (the scissor was left off).
        m_frameStale = false;
        return;
    }
    // A whole frame at the output's own size goes to the output itself: copying it there from the kept
    // frame would draw every pixel twice. The kept frame falls behind until the next partial frame.
    SetTarget(nullptr);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    SDL_Rect shown{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &shown);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight);
    m_drawingToOutput = scaleX == 1 && scaleY == 1 && shown.x == 0 && shown.y == 0 && outputWidth == m_width &&
                        outputHeight == m_height;
    if (m_drawingToOutput)
        m_frameStale = true;
    else
        SetTarget(m_frame);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    ApplyClip();
}

HRESULT SdlRenderDevice::BeginScene()
{
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT SdlRenderDevice::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT SdlRenderDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (m_lost || !m_renderer)
        return D3DERR_DEVICELOST;
    FlushClear();
    m_lastDrawn = m_drawn;
    m_drawn = SDL_Rect{0, 0, 0, 0};
    m_lastFrameSwitches = m_switches;
    m_switches = 0;
    m_drawnTexture = this;
    const bool begun = m_frameBegun;
    m_frameBegun = false;
    if (!m_frame) {
        CurrentBackend().Present(m_renderer);
        return D3D_OK;
    }
    if (m_drawingToOutput) {
        m_drawingToOutput = false;
        CurrentBackend().Present(m_renderer);
        SetTarget(m_frame);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        ApplyClip();
        return D3D_OK;
    }
    // Nothing drawn, and the kept frame lacks what the screen shows: the screen keeps showing it.
    if (m_frameStale && !begun)
        return D3D_OK;
    if (m_outputKeepsPixels && SendChangedPart()) {
        CurrentBackend().Present(m_renderer);
        SetTarget(m_frame);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        ApplyClip();
        return D3D_OK;
    }
    m_outputHoldsFrame = false;
    // The output's own content is undefined after a present, so the whole kept frame goes to it each time;
    // what saves the work is that only the changed part of the frame was drawn again.
    SetTarget(nullptr);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    const bool scaled = std::fabs(scaleX - 1) > 0.01f || std::fabs(scaleY - 1) > 0.01f;
    SDL_SetTextureScaleMode(m_frame, scaled ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Only letter-box bars need clearing: the opaque frame covers the rest.
    SDL_Rect shown{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &shown);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight);
    const bool bars = shown.x != 0 || shown.y != 0 || std::lround(static_cast<float>(m_width) * scaleX) < outputWidth ||
                      std::lround(static_cast<float>(m_height) * scaleY) < outputHeight;
    if (bars) {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
    }
    SDL_RenderCopy(m_renderer, m_frame, nullptr, nullptr);
    CurrentBackend().Present(m_renderer);
    SetTarget(m_frame);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    ApplyClip();
    return D3D_OK;
}

bool SdlRenderDevice::SendChangedPart()
{
    // The output's own scale: a texture target has none.
    SetTarget(nullptr);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    if (scaleX != scaleY)
        return false;
    // The smallest run of g frame pixels that scales to a whole number G of output pixels: parts cut on
    // that grid scale as the same pixels do within the whole frame, provided the stretch's step through the
    // source, in 1/65536ths of a pixel, is exact too (else it drifts apart between a part and the whole).
    int g = 0, G = 0;
    for (int cells = 1; cells <= 50 && g == 0; ++cells) {
        const double out = cells * static_cast<double>(scaleX);
        if (std::fabs(out - std::round(out)) < 1e-3 && m_width % cells == 0 && m_height % cells == 0) {
            g = cells;
            G = static_cast<int>(std::round(out));
        }
    }
    if (g == 0 || G == 0 || (static_cast<long long>(g) << 16) % G != 0)
        return false;
    const bool oneToOne = g == G;
    const int width = m_width / g * G, height = m_height / g * G;
    if (!oneToOne && (!m_scaled || m_scaledWidth != width || m_scaledHeight != height)) {
        if (m_scaled)
            SDL_DestroyTexture(m_scaled);
        m_scaled = SDL_CreateTexture(m_renderer, m_frameFormat, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!m_scaled)
            return false;
        SDL_SetTextureBlendMode(m_scaled, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_scaled, SDL_ScaleModeNearest);
        m_scaledWidth = width;
        m_scaledHeight = height;
        m_outputHoldsFrame = false;
    }
    const bool whole = !m_outputHoldsFrame || outputWidth != m_outputWidth || outputHeight != m_outputHeight ||
                       scaleX != m_outputScale;
    // The part, out to whole cells; scaled, and the filter blends each pixel with its neighbours, so one
    // pixel more on each side, and one cell more whose outer rim the stretch samples short of its
    // neighbours: that cell is scaled but not sent.
    SDL_Rect stretched{0, 0, m_width, m_height};
    SDL_Rect sent = stretched;
    if (!whole) {
        if (SDL_RectEmpty(&m_lastDrawn))
            return true;
        const int margin = oneToOne ? 0 : 1;
        const auto down = [&](int v) { return std::max(0, (v - margin) / g * g); };
        const auto up = [&](int v, int limit) { return std::min(limit, (v + margin + g - 1) / g * g); };
        const int left = down(m_lastDrawn.x), top = down(m_lastDrawn.y);
        const int right = up(m_lastDrawn.x + m_lastDrawn.w, m_width),
                  bottom = up(m_lastDrawn.y + m_lastDrawn.h, m_height);
        sent = SDL_Rect{left, top, right - left, bottom - top};
        const int cell = oneToOne ? 0 : g;
        const int outerLeft = std::max(0, left - cell), outerTop = std::max(0, top - cell);
        stretched = SDL_Rect{outerLeft, outerTop, std::min(m_width, right + cell) - outerLeft,
                             std::min(m_height, bottom + cell) - outerTop};
    }
    const auto scaled = [&](const SDL_Rect& r) { return SDL_Rect{r.x / g * G, r.y / g * G, r.w / g * G, r.h / g * G}; };
    SDL_Texture* source = m_frame;
    if (!oneToOne) {
        SetTarget(m_scaled);
        SetClipNow(std::nullopt);
        SDL_SetTextureScaleMode(m_frame, SDL_ScaleModeLinear);
        const SDL_Rect to = scaled(stretched);
        SDL_RenderCopy(m_renderer, m_frame, &stretched, &to);
        source = m_scaled;
    } else {
        SDL_SetTextureScaleMode(m_frame, SDL_ScaleModeNearest);
    }
    SetTarget(nullptr);
    if (whole) {
        // The bars beside a letter-boxed frame too.
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
    }
    const SDL_Rect from = oneToOne ? sent : scaled(sent);
    const SDL_Rect to = scaled(sent);
    InOutputPixels([&] { SDL_RenderCopy(m_renderer, source, &from, &to); });
    m_outputHoldsFrame = true;
    m_outputWidth = outputWidth;
    m_outputHeight = outputHeight;
    m_outputScale = scaleX;
    return true;
}

HRESULT SdlRenderDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    m_renderStates[state] = value;
    if (state == D3DRS_SCISSORTESTENABLE)
        SetScissorTest(value != 0);
    return D3D_OK;
}

HRESULT SdlRenderDevice::SetScissorRect(const RECT* rect)
{
    if (!rect || rect->left < 0 || rect->top < 0 || rect->right > m_width || rect->bottom > m_height ||
        rect->left > rect->right || rect->top > rect->bottom)
        return D3DERR_INVALIDCALL;
    if (m_scissorOn)
        return D3DERR_INVALIDCALL;   // the scratch frame would be kept from a rectangle it was not drawn for
    m_scissor = SDL_Rect{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    return D3D_OK;
}

void SdlRenderDevice::SetScissorTest(bool on)
{
    if (!on)
        m_scissorWanted = false;
    if (on == m_scissorOn || !m_renderer || !m_frame)
        return;
    if (on) {
        m_scissorWanted = true;
        // A kept frame that fell behind is drawn whole in the next frame, so the scissor stays off.
        if (m_frameStale && !m_frameBegun)
            return;
    }
    FlushClear();
    m_scissorOn = on;
    // A renderer that clips exactly draws straight into the kept frame, clipped to the scissor; so does any
    // renderer when the scissor takes in the whole frame, as nothing is clipped then.
    const SDL_Rect whole{0, 0, m_width, m_height};
    const bool scratch = on && !m_clipsExactly && !SDL_RectEquals(&m_scissor, &whole);
    if (scratch) {
        SetTarget(m_scratch);
    } else if (m_drawingToScratch) {
        SetTarget(m_frame);
        SetClipNow(std::nullopt);
        if (!SDL_RectEmpty(&m_scissor))
            SDL_RenderCopy(m_renderer, m_scratch, &m_scissor, &m_scissor);
    }
    m_drawingToScratch = scratch;
    // A change of target drops the clip rectangle.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    ApplyClip();
}

HRESULT SdlRenderDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    m_stageStates[{stage, type}] = value;
    return D3D_OK;
}

HRESULT SdlRenderDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    m_samplerStates[{sampler, type}] = value;
    return D3D_OK;
}

HRESULT SdlRenderDevice::SetVertexShader(void* shader)
{
    return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT SdlRenderDevice::SetFVF(DWORD fvf)
{
    m_fvf = fvf;
    return D3D_OK;
}

HRESULT SdlRenderDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    auto* ours = dynamic_cast<MemoryVertexBuffer*>(buffer);
    if (buffer && (!ours || ours->Device() != this))
        return D3DERR_INVALIDCALL;
    m_stream = ours;
    m_streamOffset = offset;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT SdlRenderDevice::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    if (stage != 0)
        return D3DERR_INVALIDCALL;
    auto* ours = dynamic_cast<SdlTexture*>(texture);
    if (texture && (!ours || ours->Device() != this))
        return D3DERR_INVALIDCALL;
    m_texture = ours;
    return D3D_OK;
}

SDL_ScaleMode SdlRenderDevice::ScaleModeFor(float quadWidth, float quadHeight, float sourceWidth,
                                            float sourceHeight) const
{
    const auto filterMode = [this](D3DSAMPLERSTATETYPE type) {
        const auto it = m_samplerStates.find({0, type});
        const DWORD filter = it == m_samplerStates.end() ? D3DTEXF_POINT : it->second;
        return filter >= D3DTEXF_LINEAR ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    };
    constexpr float kTolerance = 0.01f;
    const float rx = sourceWidth > 0 ? quadWidth / sourceWidth : 1.0f;
    const float ry = sourceHeight > 0 ? quadHeight / sourceHeight : 1.0f;
    if (rx > 1 + kTolerance || ry > 1 + kTolerance)
        return filterMode(D3DSAMP_MAGFILTER);
    if (rx < 1 - kTolerance || ry < 1 - kTolerance)
        return filterMode(D3DSAMP_MINFILTER);
    // Pixel for pixel in the back buffer: exact, unless letter-boxing scales the output.
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    const bool scaled = std::fabs(scaleX - 1) > kTolerance || std::fabs(scaleY - 1) > kTolerance;
    return scaled ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
}

HRESULT SdlRenderDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (type != D3DPT_TRIANGLEFAN || primitiveCount == 0 || !m_renderer || !m_stream || m_fvf != kQuadFvf ||
        m_streamStride < kQuadVertexSize)
        return D3DERR_INVALIDCALL;
    const std::size_t vertexCount = static_cast<std::size_t>(primitiveCount) + 2;
    const auto& bytes = m_stream->Bytes();
    const std::size_t first = m_streamOffset + static_cast<std::size_t>(startVertex) * m_streamStride;
    if (first + (vertexCount - 1) * m_streamStride + kQuadVertexSize > bytes.size())
        return D3DERR_INVALIDCALL;
    if (m_viewport.Width == 0 || m_viewport.Height == 0)
        return D3D_OK;
    BeginFrame();

    // Read in place from the buffer; the only copy is the one SDL is given.
    const std::uint8_t* const base = bytes.data() + first;
    const auto corner = [&](std::size_t i) {
        QuadVertex q;
        std::memcpy(&q, base + i * m_streamStride, kQuadVertexSize);
        return q;
    };
    QuadVertex quad[4];
    const std::size_t corners = std::min<std::size_t>(vertexCount, 4);
    for (std::size_t i = 0; i < corners; ++i)
        quad[i] = corner(i);
    // A fan of a few triangles (a quad is two) is drawn from fixed storage; longer fans from storage kept
    // between draws, so that drawing allocates only the first time a fan that long comes.
    SDL_Vertex inlineVertices[kInlineFanVertices];
    SDL_Vertex* vertices = inlineVertices;
    const int* indices = FanIndices().data();
    if (vertexCount > kInlineFanVertices) {
        if (m_longFanVertices.size() < vertexCount)
            m_longFanVertices.resize(vertexCount);
        vertices = m_longFanVertices.data();
        if (m_longFanIndices.size() < primitiveCount * 3u) {
            m_longFanIndices.clear();
            for (int i = 1; i <= static_cast<int>(primitiveCount); ++i)
                m_longFanIndices.insert(m_longFanIndices.end(), {0, i, i + 1});
        }
        indices = m_longFanIndices.data();
    }
    bool opaque = true;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const QuadVertex q = i < corners ? quad[i] : corner(i);
        // The program shifts by -0.5 to hit texel centres the Direct3D way; SDL maps pixel edges.
        vertices[i].position = SDL_FPoint{q.x + 0.5f, q.y + 0.5f};
        vertices[i].color = ToSdlColour(q.colour);
        vertices[i].tex_coord = m_texture ? m_texture->MapCoordinate(q.u, q.v) : SDL_FPoint{q.u, q.v};
        opaque = opaque && vertices[i].color.a == 255;
    }
    const int indexCount = static_cast<int>(primitiveCount) * 3;

    SDL_Texture* texture = m_texture ? m_texture->Native() : nullptr;
    // Drawn without blending: every pixel it covers takes the picture's.
    bool opaqueDraw = false;
    if (texture) {
        const float sourceWidth = std::fabs(quad[1].u - quad[0].u) * static_cast<float>(m_texture->Width()) +
                                  std::fabs(quad[1].v - quad[0].v) * static_cast<float>(m_texture->Height());
        const float sourceHeight = std::fabs(quad[2].v - quad[1].v) * static_cast<float>(m_texture->Height()) +
                                   std::fabs(quad[2].u - quad[1].u) * static_cast<float>(m_texture->Width());
        const SDL_ScaleMode mode =
            ScaleModeFor(Distance(quad[0], quad[1]), Distance(quad[1], quad[2]), sourceWidth, sourceHeight);
        SDL_ScaleMode current = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(texture, &current);
        if (current != mode) {
            // Some renderers apply the mode at once, also to draws still queued.
            SDL_RenderFlush(m_renderer);
            SDL_SetTextureScaleMode(texture, mode);
        }
        // An opaque picture drawn at full strength hides what lies under it: blending it would only cost.
        // Queued draws keep the blend mode they were queued with.
        opaqueDraw = opaque && !m_texture->HasAlpha();
        const SDL_BlendMode blend = opaqueDraw ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        SDL_BlendMode currentBlend = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(texture, &currentBlend);
        if (currentBlend != blend)
            SDL_SetTextureBlendMode(texture, blend);
    } else {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const SDL_Vertex& v = vertices[i];
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // One pixel of margin: a renderer may touch the pixel a fractional edge lies in.
    const int left = static_cast<int>(std::floor(minX)) - 1, top = static_cast<int>(std::floor(minY)) - 1;
    const SDL_Rect bounds{left, top, static_cast<int>(std::ceil(maxX)) + 1 - left,
                          static_cast<int>(std::ceil(maxY)) + 1 - top};
    // What cannot reach the scissor rectangle is not kept, so it need not be drawn.
    const SDL_Rect viewport{static_cast<int>(m_viewport.X), static_cast<int>(m_viewport.Y),
                            static_cast<int>(m_viewport.Width), static_cast<int>(m_viewport.Height)};
    SDL_Rect reach;
    if (m_scissorOn && (!SDL_IntersectRect(&viewport, &m_scissor, &reach) || !SDL_HasIntersection(&bounds, &reach)))
        return D3D_OK;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    if (m_pendingClear) {
        SDL_Rect inView;
        // Covered only where the draw is not clipped short of the clear, by a viewport set since.
        if (opaqueDraw && vertexCount == 4 && scaleX == 1 && scaleY == 1 &&
            CoversWhole(vertices, m_pendingClear->area) &&
            SDL_IntersectRect(&m_pendingClear->area, &viewport, &inView) &&
            SDL_RectEquals(&inView, &m_pendingClear->area))
            m_pendingClear.reset();
        else
            FlushClear();
    }
    NoteDrawn(bounds);
    if (texture != m_drawnTexture) {
        ++m_switches;
        m_drawnTexture = texture;
    }
    if (m_drawingToScratch) {
        const bool exact = !texture || CopiesTexelForPixel(quad, vertexCount, m_texture->Width(), m_texture->Height());
        // A single texel stretched over a rectangle (a fill of one colour) is cut to the scissor here, its
        // texture coordinates kept: every pixel left samples the same texel as before. Left to the clip,
        // the stretch would sample a part of the texel, or none of it.
        SDL_Rect cut;
        if (!exact && m_texture->Width() == 1 && m_texture->Height() == 1 && vertexCount == 4 &&
            SDL_IntersectRect(&viewport, &m_scissor, &cut))
            CutSingleTexelTo(vertices, cut);
        ClipScratchDraws(exact);
    }
    {
        // The draw's reach in output pixels, a pixel wider for rounding.
        const SDL_Rect out = OutputRect(bounds.x - 1, bounds.y - 1, bounds.x + bounds.w + 1, bounds.y + bounds.h + 1);
        SyncClipFor(&out);
    }
    const auto draw = [&] {
        return SDL_RenderGeometry(m_renderer, texture, vertices, static_cast<int>(vertexCount), indices, indexCount);
    };
    int result = 0;
    if (scaleX == 1 && scaleY == 1) {
        result = draw();
    } else {
        // Scaled corners fall between output pixels, where the rasteriser may leave a pixel of a shared edge
        // to neither neighbour (a seam through a word, a ragged bottom). On whole output pixels each quad
        // covers exactly the pixels whose centres it holds, and touching quads share their edge as unscaled.
        for (std::size_t i = 0; i < vertexCount; ++i)
            vertices[i].position =
                SDL_FPoint{std::round(vertices[i].position.x * scaleX), std::round(vertices[i].position.y * scaleY)};
        InOutputPixels([&] { result = draw(); });
    }
    if (result != 0)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

}
