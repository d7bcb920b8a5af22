// The drawing primitive on the software device: pixel-exact copies, tint, alpha, origin, clipping by
// the containers' viewports, rotation, and textures coming back after a device loss.
#include "graphics/ClipScope.h"
#include "support/HeadlessProgram.h"
#include "support/Probe.h"
#include "support/Textures.h"

#include <cmath>
#include <cstring>

namespace {

// A 37 × 25 image whose every pixel encodes its position, so a misplaced texel shows.
std::uint32_t PatternPixel(int x, int y)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 6) << 16) | (static_cast<std::uint32_t>(y * 9) << 8) | 0x40u;
}

unsigned MakePattern(const std::wstring& name, int w, int h, std::uint32_t (*pixel)(int, int))
{
    return MakeTexture(name, w, h, pixel);
}

unsigned MakeSolid(const std::wstring& name, int w, int h, std::uint32_t argb)
{
    return MakeSolidTexture(name, w, h, argb);
}

int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

// A control that draws one texture over its whole rectangle.
class Picture : public IMViewControl<IMEmptyView> {
public:
    Picture(IMDialog* parent, unsigned slot_, RECT r) : IMViewControl<IMEmptyView>(parent, 0), slot(slot_)
    {
        SetRect(r);
    }
    void Draw() override
    {
        if (!hidden && parent)
            g_engine->DrawTexture(slot, GetRect(), nullptr, 0xFFFFFFFF, 0.0f);
        Invalidate(false);
    }
    unsigned slot;
};

}

using DrawTexture = HeadlessProgram;

TEST_F(DrawTexture, QuadOfImageSizeShowsTheImagePixelForPixel)
{
    const unsigned slot = MakePattern(L"pattern", 37, 25, PatternPixel);
    const TextureEntry* e = g_engine->Entry(slot);
    EXPECT_EQ(e->texWidth, 64);
    EXPECT_EQ(e->texHeight, 32);
    EXPECT_EQ(e->imageRect, (RECT{0, 0, 37, 25}));
    const auto frame = DrawFrame([&] { g_engine->DrawTexture(slot, RECT{10, 20, 47, 45}, nullptr, 0xFFFFFFFF, 0.0f); });
    int wrong = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 37; ++x)
            wrong += frame.At(10 + x, 20 + y) != PatternPixel(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(frame.At(9, 20), 0xFF000000u);    // nothing outside the destination
    EXPECT_EQ(frame.At(47, 20), 0xFF000000u);   // texels beyond the image are never shown
    EXPECT_EQ(frame.At(10, 45), 0xFF000000u);
}

TEST_F(DrawTexture, OriginMovesAndEmptyDestinationDrawsNothing)
{
    const unsigned slot = MakeSolid(L"white", 8, 8, 0xFFFFFFFF);
    g_engine->SetOrigin(POINT{100, 50});
    const auto frame = DrawFrame([&] {
        g_engine->DrawTexture(slot, RECT{5, 5, 13, 13}, nullptr, 0xFFFFFFFF, 0.0f);
        g_engine->DrawTexture(slot, RECT{300, 300, 300, 340}, nullptr, 0xFFFFFFFF, 0.0f);
    });
    g_engine->SetOrigin(POINT{0, 0});
    EXPECT_EQ(frame.At(105, 55), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(112, 62), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(104, 55), 0xFF000000u);
    EXPECT_EQ(frame.At(5, 5), 0xFF000000u);
    EXPECT_EQ(frame.At(400, 350), 0xFF000000u);
}

TEST_F(DrawTexture, ColourTintsAndItsAlphaBlends)
{
    const unsigned white = MakeSolid(L"white", 16, 16, 0xFFFFFFFF);
    const unsigned halfTexel = MakeSolid(L"half", 16, 16, 0x80FFFFFF);
    const auto frame = DrawFrame([&] {
        g_engine->DrawTexture(white, RECT{0, 0, 16, 16}, nullptr, 0xFF40C080, 0.0f);
        g_engine->DrawTexture(white, RECT{20, 0, 36, 16}, nullptr, 0x80FFFFFF, 0.0f);
        g_engine->DrawTexture(halfTexel, RECT{40, 0, 56, 16}, nullptr, 0xFFFFFFFF, 0.0f);
    });
    const std::uint32_t tinted = frame.At(8, 8);
    EXPECT_NEAR(Channel(tinted, 16), 0x40, 1);
    EXPECT_NEAR(Channel(tinted, 8), 0xC0, 1);
    EXPECT_NEAR(Channel(tinted, 0), 0x80, 1);
    EXPECT_NEAR(Channel(frame.At(28, 8), 16), 128, 2);   // half opacity over black
    EXPECT_NEAR(Channel(frame.At(48, 8), 8), 128, 2);
}

TEST_F(DrawTexture, QuarterTurnRotatesAboutTheCentre)
{
    // Left half red, right half blue: a quarter turn clockwise puts red on top, blue below.
    const unsigned slot = MakePattern(L"halves", 20, 10, [](int x, int) { return x < 10 ? 0xFFFF0000u : 0xFF0000FFu; });
    const float quarter = static_cast<float>(M_PI / 2);
    const auto frame = DrawFrame([&] {
        g_engine->DrawTexture(slot, RECT{100, 100, 120, 110}, nullptr, 0xFFFFFFFF, quarter);
    });
    // The 20 × 10 quad turned about (110, 105) covers x 105..115, y 95..115.
    EXPECT_EQ(frame.At(110, 98), 0xFFFF0000u);
    EXPECT_EQ(frame.At(110, 112), 0xFF0000FFu);
    EXPECT_EQ(frame.At(101, 105), 0xFF000000u);   // the unrotated quad's left end stays empty
    EXPECT_EQ(frame.At(118, 105), 0xFF000000u);
}

TEST_F(DrawTexture, ContainersClipTheirChildrenToTheirRectangle)
{
    const unsigned slot = MakeSolid(L"white", 64, 64, 0xFFFFFFFF);
    RECT inner{100, 100, 150, 150};
    auto* dialog = new IMDialog(window, &inner);
    new Picture(dialog, slot, RECT{-20, 30, 44, 94});   // sticks out to the left and below
    int painted = 0;
    dialog->ConnectPaint([&](const IMEvent&) {
        ++painted;
        return 0L;
    });
    Passes(2);
    const auto frame = platform::headless::ReadFrame();
    EXPECT_EQ(frame.At(100, 130), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(99, 130), 0xFF000000u);
    EXPECT_EQ(frame.At(120, 149), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(120, 150), 0xFF000000u);
    EXPECT_EQ(painted, 1);

    // Entirely outside the screen: no paint signal, yet the flags are cleared.
    dialog->SetRect(RECT{900, 0, 950, 50});
    Pass();
    EXPECT_EQ(painted, 1);
    EXPECT_FALSE(window->IsDirty());

    // Hidden: draws nothing and its children cannot be hit.
    dialog->SetRect(inner);
    dialog->Hide();
    Pass();
    EXPECT_EQ(platform::headless::ReadFrame().At(120, 130), 0xFF000000u);
    EXPECT_FALSE(dialog->HitTest(120, 130));
}

TEST_F(DrawTexture, ClipScopesNestAndRestoreTheViewportAndOriginTheyFound)
{
    IDirect3DDevice9* d = g_engine->Device();
    auto viewport = [d] {
        D3DVIEWPORT9 v;
        d->GetViewport(&v);
        return RECT{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                    static_cast<LONG>(v.Y + v.Height)};
    };
    const RECT whole = viewport();
    {
        const ClipScope outer(RECT{100, 50, 300, 250});
        ASSERT_FALSE(outer.IsEmpty());
        EXPECT_EQ(viewport(), (RECT{100, 50, 300, 250}));
        EXPECT_EQ(g_engine->Origin(), (POINT{100, 50}));
        {
            const ClipScope inner(RECT{150, 150, 400, 400});   // in the outer's coordinates, cut by it
            EXPECT_EQ(inner.Clip(), (RECT{250, 200, 300, 250}));
            EXPECT_EQ(viewport(), inner.Clip());
            EXPECT_EQ(g_engine->Origin(), (POINT{250, 200}));
        }
        EXPECT_EQ(viewport(), (RECT{100, 50, 300, 250}));
        EXPECT_EQ(g_engine->Origin(), (POINT{100, 50}));
        const ClipScope outside(RECT{200, 0, 250, 10});   // right of the outer clip
        EXPECT_TRUE(outside.IsEmpty());
        EXPECT_EQ(viewport(), (RECT{100, 50, 300, 250}));
        EXPECT_EQ(g_engine->Origin(), (POINT{100, 50}));
    }
    EXPECT_EQ(viewport(), whole);
    EXPECT_EQ(g_engine->Origin(), (POINT{0, 0}));
}

TEST_F(DrawTexture, TexturesReturnAfterDeviceLoss)
{
    const unsigned slot = MakePattern(L"pattern", 37, 25, PatternPixel);
    new Picture(window, slot, RECT{0, 0, 37, 25});
    Passes(2);
    platform::headless::LoseDevice();
    Pass();
    EXPECT_TRUE(g_engine->IsDeviceLost());
    // The loop keeps asking for a repaint, which re-creates the device.
    for (int i = 0; i < 5 && g_engine->IsDeviceLost(); ++i)
        RunFor(250, 250);
    ASSERT_FALSE(g_engine->IsDeviceLost());
    Passes(2);
    const auto frame = platform::headless::ReadFrame();
    EXPECT_EQ(frame.At(5, 7), PatternPixel(5, 7));
    EXPECT_EQ(frame.At(36, 24), PatternPixel(36, 24));
}

TEST_F(DrawTexture, ExhaustedVideoMemoryEvictsTheFirstOtherResidentTexture)
{
    // Only the two textures made here are resident, so the first of them is the first to go.
    for (unsigned slot = 0; slot < g_engine->SlotCount(); ++slot)
        g_engine->DropTexture(slot);
    const unsigned first = MakeSolid(L"first", 64, 64, 0xFFFF0000);
    const unsigned second = MakeSolid(L"second", 64, 64, 0xFF00FF00);
    platform::headless::SetVideoMemoryBudget(platform::headless::VideoMemoryInUse());
    const unsigned third = MakeSolid(L"third", 64, 64, 0xFF0000FF);
    ASSERT_LT(third, g_engine->SlotCount());
    EXPECT_EQ(g_engine->Entry(first)->texture, nullptr);   // dropped, copy kept
    EXPECT_NE(g_engine->Entry(second)->texture, nullptr);
    // Drawing the evicted one brings it back (evicting another in turn).
    const auto frame = DrawFrame([&] { g_engine->DrawTexture(first, RECT{0, 0, 64, 64}, nullptr, 0xFFFFFFFF, 0.0f); });
    EXPECT_EQ(frame.At(10, 10), 0xFFFF0000u);

    // When nothing else can be dropped, creation does not retry for ever: the texture is made in system
    // memory only, draws nothing while there is no room, and is drawn once there is.
    platform::headless::SetVideoMemoryBudget(0);
    const unsigned fourth = MakeSolid(L"fourth", 8, 8, 0xFFFFFF00);
    ASSERT_LT(fourth, g_engine->SlotCount());
    EXPECT_EQ(g_engine->Entry(fourth)->texture, nullptr);
    EXPECT_TRUE(g_engine->Entry(fourth)->HasCopy());
    EXPECT_EQ(DrawFrame([&] {
                  g_engine->DrawTexture(fourth, RECT{0, 0, 8, 8}, nullptr, 0xFFFFFFFF, 0.0f);
              }).At(4, 4),
              0xFF000000u);
    platform::headless::SetVideoMemoryBudget(-1);
    EXPECT_EQ(DrawFrame([&] {
                  g_engine->DrawTexture(fourth, RECT{0, 0, 8, 8}, nullptr, 0xFFFFFFFF, 0.0f);
              }).At(4, 4),
              0xFFFFFF00u);
}

TEST_F(DrawTexture, ReleasedSlotsAreReusedLastFreedFirst)
{
    std::vector<unsigned> slots;
    for (int i = 0; i < 10; ++i)
        slots.push_back(MakeSolid(L"t" + std::to_wstring(i), 2, 2, 0xFFFFFFFF));
    EXPECT_EQ(g_engine->AddRef(slots[3]), slots[3]);
    g_engine->Release(slots[3]);
    EXPECT_NE(g_engine->Entry(slots[3]), nullptr);
    g_engine->Release(slots[5]);
    g_engine->Release(slots[9]);
    EXPECT_EQ(g_engine->AddRef(slots[5]), g_engine->SlotCount());
    EXPECT_EQ(g_engine->FindTexture(L"t5"), g_engine->SlotCount());
    EXPECT_EQ(MakeSolid(L"new1", 2, 2, 0), slots[9]);
    EXPECT_EQ(MakeSolid(L"new2", 2, 2, 0), slots[5]);
    g_engine->Release(g_engine->SlotCount() + 7);   // ignored
}

TEST_F(DrawTexture, FrameRateTraceDividesPassesByElapsedTime)
{
    g_engine->ResetFrameStatistics();
    clock->AdvanceMs(10000);
    for (int i = 0; i < 2500; ++i)
        g_engine->CountFrame();
    EXPECT_EQ(g_engine->FrameRateTrace(), L"FPS: 250\n");
}
