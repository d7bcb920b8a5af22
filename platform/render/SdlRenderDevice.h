// The render device on an SDL renderer: pre-transformed textured quads, viewport clipping, clearing and
// presentation, with loss reported as the program expects from a full-screen device.
#pragma once

#include "platform/RefCounted.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextureAtlas.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform {

// Fans up to this many vertices are drawn without touching the heap.
inline constexpr std::size_t kInlineFanVertices = 16;

class MemoryVertexBuffer;
class SdlTexture;

class SdlRenderDevice final : public RefCounted<IDirect3DDevice9> {
public:
    // Creates the device for `window`; an error HRESULT and no device on failure.
    static HRESULT Create(HWND window, D3DPRESENT_PARAMETERS& parameters, IDirect3DDevice9** device);
    // Every device reports itself lost (the renderer was reset, or a test says so).
    static void MarkAllLost();
    // Ends every device's use of SDL (before SDL shuts down); the objects stay valid for Release.
    static void ShutdownAll();
    // The screen rectangle the newest device drew into for the frame it presented last (empty for none).
    static RECT LastFrameDrawnArea();

    HRESULT TestCooperativeLevel() override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* sharedHandle) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetVertexShader(void* shader) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;

    // A texture or buffer of this device is being deleted.
    void Forget(SdlTexture& texture);
    void Forget(MemoryVertexBuffer& buffer);
    // How many times the last presented frame's draws changed the texture they sample (an untextured draw
    // counts as one more texture): each change costs the renderer a state of its own.
    int TextureSwitchesInLastFrame() const { return m_lastFrameSwitches; }
    // Pages of the atlas the small textures share.
    int AtlasPageCount() const { return m_atlas ? m_atlas->PageCount() : 0; }

private:
    SdlRenderDevice(HWND window, SDL_Renderer* renderer, int width, int height);
    ~SdlRenderDevice() override;
    // Releases the renderer and everything made on it; the device stays lost.
    void Teardown();
    bool ViewportIsWhole() const;
    // The back-buffer rectangle in the renderer's output pixels, covering every pixel the frame's scaling
    // draws any part of it to.
    SDL_Rect OutputRect(long left, long top, long right, long bottom) const;
    // Runs `call` with the renderer's scale at one, so that rectangles given to it are output pixels.
    template <class Call>
    void InOutputPixels(const Call& call)
    {
        float scaleX = 1, scaleY = 1;
        SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
        SDL_RenderSetScale(m_renderer, 1, 1);
        call();
        SDL_RenderSetScale(m_renderer, scaleX, scaleY);
    }
    // Changes the render target; the clip rectangle goes with it.
    int SetTarget(SDL_Texture* target);
    // Sets the renderer's clip rectangle (output pixels; none: unclipped) at once.
    void SetClipNow(const std::optional<SDL_Rect>& clip);
    // Before drawing what reaches `reach` (output pixels; null: anything): brings the renderer's clip to
    // the one wanted, unless neither cuts the draw.
    void SyncClipFor(const SDL_Rect* reach);
    // Fills the back-buffer rectangle `r` with the draw colour as set.
    void FillInOutputPixels(const SDL_Rect& r);
    // Carries out a clear that waited for the next draw, if any.
    void FlushClear();
    // At the frame's first clear or draw: chooses where the frame is drawn, the output itself for a whole
    // frame at its own size (where that gives the kept frame's pixels), else the kept frame.
    void BeginFrame();
    // Draws into a texture kept between frames from now on; false when the renderer cannot.
    bool KeepFrame();
    void ApplyClip();
    // While the scissor test draws into the scratch frame of a renderer that does not clip exactly: clips the
    // next draws to the scissor rectangle when they are clipped exactly (fills, pictures copied texel for
    // pixel), else lets them be drawn whole, as only the scissor rectangle is kept of them anyway.
    void ClipScratchDraws(bool toScissor);
    // On an output that keeps its pixels between presents (SDL's software renderer): sends only what changed
    // since the last present, scaled exactly as the whole frame would be. False where that cannot be made
    // exact (a scale with no small whole-pixel period), and the whole frame must go.
    bool SendChangedPart();
    // Starts or ends drawing through the scratch frame, ending by keeping the scissor rectangle of it.
    void SetScissorTest(bool on);
    // Adds `r`, cut by the viewport, to what this frame drew into.
    void NoteDrawn(const SDL_Rect& r);
    SDL_ScaleMode ScaleModeFor(float quadWidth, float quadHeight, float sourceWidth, float sourceHeight) const;

    HWND m_window;
    SDL_Renderer* m_renderer;
    std::unique_ptr<TextureAtlas> m_atlas;
    int m_width;
    int m_height;
    bool m_lost = false;
    bool m_inScene = false;
    // The frame the program draws into; copied to the output at every Present. Null: drawing goes to the
    // output itself, whose content is gone after Present.
    SDL_Texture* m_frame = nullptr;
    Uint32 m_frameFormat = SDL_PIXELFORMAT_ARGB8888;
    // While the scissor test cuts the frame on a renderer that does not clip exactly, drawing goes here with
    // the clipping a whole frame has, and only the scissor rectangle is copied into the kept frame at the
    // end: clipping a stretched picture in a software renderer moves its sampling, so clipping to the
    // scissor itself would not give a whole frame's pixels. Not made where clipping is exact.
    SDL_Texture* m_scratch = nullptr;
    SDL_Rect m_scissor{0, 0, 0, 0};
    bool m_scissorOn = false;
    // Drawing goes to the scratch frame now (the scissor is on, cuts the frame and the renderer does not
    // clip exactly).
    bool m_drawingToScratch = false;
    // The scissor test was asked for (it is left off while a stale kept frame is drawn whole).
    bool m_scissorWanted = false;
    // Whole frames may be drawn straight to the output; a frame was begun since the last present; it is
    // drawn straight to the output; the kept frame lacks frames drawn so since.
    bool m_drawsFramesToOutput = false;
    bool m_frameBegun = false;
    bool m_drawingToOutput = false;
    bool m_frameStale = false;
    // Whether clipping leaves every pixel inside the clip as it would be unclipped (a hardware scissor);
    // then the scissor test draws straight into the kept frame, clipped to the scissor rectangle.
    bool m_clipsExactly = false;
    bool m_scratchClippedToScissor = false;
    // The clip rectangle the draws are to have (output pixels; none: unclipped), and the one the renderer
    // has when m_clipKnown.
    std::optional<SDL_Rect> m_wantedClip;
    std::optional<SDL_Rect> m_appliedClip;
    bool m_clipKnown = false;
    // The output keeps what was presented (software renderer) and holds the whole kept frame now.
    bool m_outputKeepsPixels = false;
    bool m_outputHoldsFrame = false;
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    float m_outputScale = 0;
    // The kept frame scaled to the output's size, redone part by part: the parts are copied to the output
    // pixel for pixel.
    SDL_Texture* m_scaled = nullptr;
    int m_scaledWidth = 0;
    int m_scaledHeight = 0;
    // A target clear not yet carried out: the next draw either covers it with an opaque picture or has it
    // carried out first.
    struct PendingClear {
        SDL_Color colour;
        SDL_Rect area;   // in the back buffer, cut by the viewport and scissor
        bool wholeTarget;
    };
    std::optional<PendingClear> m_pendingClear;
    SDL_Rect m_drawn{0, 0, 0, 0};
    SDL_Rect m_lastDrawn{0, 0, 0, 0};
    D3DVIEWPORT9 m_viewport;
    std::set<SdlTexture*> m_textures;
    std::set<MemoryVertexBuffer*> m_buffers;
    SdlTexture* m_texture = nullptr;
    MemoryVertexBuffer* m_stream = nullptr;
    UINT m_streamOffset = 0;
    UINT m_streamStride = 0;
    DWORD m_fvf = 0;
    // What the previous draw of this frame sampled; the device itself before the first draw.
    const void* m_drawnTexture = this;
    int m_switches = 0;
    int m_lastFrameSwitches = 0;
    // Storage for fans longer than kInlineFanVertices, kept between draws.
    std::vector<SDL_Vertex> m_longFanVertices;
    std::vector<int> m_longFanIndices;
    std::map<int, DWORD> m_renderStates;
    std::map<std::pair<DWORD, int>, DWORD> m_stageStates;
    std::map<std::pair<DWORD, int>, DWORD> m_samplerStates;
};

}
