// Buttons, pictures and texture views: looks that follow the pointer and buttons, clicks, pixel-accurate
// hit testing through transparent parts and translucent colours, texture references.
#include "gui/IMButtonBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"
#include "support/HeadlessProgram.h"
#include "support/Textures.h"

using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;

namespace {

// Drives a button and pictures in a headless window through pushed pointer events and checks the
// texture shown, the clicks counted, the hit tests and the texture reference counts. SetUp makes
// four textures of one shape and a button from them at (100, 100). Move and Press push an event
// and then call Pass(), after which the tests read Look() and clicks. The textures must exist
// before the button is created, as it takes its size from the normal one.
class Buttons : public HeadlessProgram {
protected:
    void SetUp() override
    {
        HeadlessProgram::SetUp();
        // A 40 × 20 button whose right quarter is transparent.
        for (const wchar_t* name : {L"btn", L"btnDis", L"btnNuv", L"btnKlick"})
            MakeTexture(name, 40, 20, [](int x, int) { return x < 30 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
        button = window->CreateButton(100, 100, L"btn", L"btnDis", L"btnNuv", L"btnKlick");
        button->ConnectClick([this](const IMMouseEvent&) {
            ++clicks;
            return 0L;
        });
        Pass();
    }
    // Tells the looks apart by texture name, since all four textures have the same pixels.
    std::wstring Look() { return g_engine->Entry(static_cast<unsigned>(button->GetTexture()))->name; }
    void Move(int x, int y)
    {
        PushMouseMove(x, y);
        Pass();
    }
    void Press(int b, bool down, int x, int y)
    {
        PushMouseButton(b, down, x, y);
        Pass();
    }

    IMButton* button = nullptr;
    int clicks = 0;
};

}

TEST_F(Buttons, FactorySizesToTheNormalTextureAndLooksFollowThePointer)
{
    EXPECT_EQ(button->GetRect(), (RECT{100, 100, 140, 120}));
    EXPECT_EQ(Look(), L"btn");
    Move(110, 110);
    EXPECT_EQ(Look(), L"btnNuv");
    Press(1, true, 110, 110);
    EXPECT_EQ(Look(), L"btnKlick");
    Press(1, false, 110, 110);
    EXPECT_EQ(Look(), L"btnNuv");
    EXPECT_EQ(clicks, 1);
    Press(3, true, 110, 110);   // any button held shows the pressed look
    EXPECT_EQ(Look(), L"btnKlick");
    Press(3, false, 110, 110);
    Move(300, 300);
    EXPECT_EQ(Look(), L"btn");
}

TEST_F(Buttons, PressMoveOffAndBackWithTheButtonHeldStillClicks)
{
    Move(110, 110);
    Press(1, true, 110, 110);
    Move(300, 300);
    EXPECT_EQ(Look(), L"btn");
    Move(112, 112);
    EXPECT_EQ(Look(), L"btnKlick");
    Press(1, false, 112, 112);
    EXPECT_EQ(clicks, 1);
}

// The release at (300, 300) does not reach the button, so it still counts itself as pressed and
// shows that look on the next entry although nothing is held.
TEST_F(Buttons, ReleaseElsewhereGivesNoClickAndTheNextEntryLooksPressed)
{
    Move(110, 110);
    Press(1, true, 110, 110);
    Move(300, 300);
    Press(1, false, 300, 300);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->IsButtonDown());
    Move(110, 110);
    EXPECT_EQ(Look(), L"btnKlick");
}

TEST_F(Buttons, DisabledButtonShowsItsDisabledLookAndDoesNotClick)
{
    Move(110, 110);
    button->Disable();
    EXPECT_EQ(Look(), L"btnDis");
    Press(1, true, 110, 110);
    Press(1, false, 110, 110);
    EXPECT_EQ(clicks, 0);
    button->Enable();
    EXPECT_EQ(Look(), L"btnNuv");   // pointer still over it

    auto* plain = window->CreateButton(200, 200, L"btn", L"", L"", L"");
    plain->Disable();
    EXPECT_EQ(g_engine->Entry(static_cast<unsigned>(plain->GetTexture()))->name, L"btn");
}

// The look is not recomputed while the button is hidden; Show() does that.
TEST_F(Buttons, ShowingAButtonRefreshesItsLook)
{
    Move(110, 110);
    ASSERT_EQ(Look(), L"btnNuv");
    button->Hide();
    button->Disable();   // changes made while hidden show up when it is shown again
    EXPECT_EQ(Look(), L"btnNuv");
    button->Show();
    EXPECT_EQ(Look(), L"btnDis");
}

// The button starts at x = 100 and its texture is opaque below column 30. So 135 falls on column
// 35 with alpha 0 and misses, while 125 falls on column 25 and hits.
TEST_F(Buttons, TransparentPartsAreNotPartOfTheButton)
{
    Move(135, 110);   // inside the rectangle, over the transparent quarter
    EXPECT_FALSE(button->IsMouseOver());
    Press(1, true, 135, 110);
    Press(1, false, 135, 110);
    EXPECT_EQ(clicks, 0);
    Move(125, 110);
    EXPECT_TRUE(button->IsMouseOver());
}

TEST_F(Buttons, TranslucentColourMakesAPictureUnhittableUnlessTheThresholdIsZero)
{
    auto* picture = window->CreatePicture(300, 300, L"btn", 0, 0xFFFFFFFF);
    Pass();
    EXPECT_EQ(picture->GetRect(), (RECT{300, 300, 340, 320}));
    EXPECT_TRUE(picture->HitTest(305, 305));
    EXPECT_FALSE(picture->HitTest(335, 305));
    // Alpha 0xC0 in the colour is enough to make even an opaque texture pixel miss under the
    // default threshold.
    picture->SetColour(0xC0FFFFFF);
    EXPECT_FALSE(picture->HitTest(305, 305));
    // With threshold 0 the fully transparent column 35 hits too.
    picture->SetAlphaThreshold(0);
    EXPECT_TRUE(picture->HitTest(335, 305));
    // Being hidden wins over the threshold, which is still 0 here.
    picture->Hide();
    EXPECT_FALSE(picture->HitTest(305, 305));
}

TEST_F(Buttons, ViewsHoldExactlyOneReferenceToTheirTexture)
{
    const unsigned slot = g_engine->FindTexture(L"btn");
    // Counts are compared with this starting value, because the fixture's button uses the same
    // texture.
    const int before = g_engine->Entry(slot)->refCount;
    auto* picture = window->CreatePicture(0, 0, L"btn");
    EXPECT_EQ(g_engine->Entry(slot)->refCount, before + 1);
    picture->SetTexture(L"btn");   // the same texture again changes nothing
    picture->SetTexture(static_cast<int>(slot));
    EXPECT_EQ(g_engine->Entry(slot)->refCount, before + 1);
    picture->SetTexture(L"btnNuv");
    EXPECT_EQ(g_engine->Entry(slot)->refCount, before);
    // Setting a texture resets the source rectangle but not the control's own rectangle.
    const unsigned wide = MakeSolidTexture(L"wide", 90, 10, 0xFFFFFFFF);
    picture->SetTexture(L"wide");
    // Gives up the reference that came with making the texture.
    g_engine->Release(wide);   // the view now holds the only reference
    EXPECT_EQ(picture->GetSourceRect(), (RECT{0, 0, 90, 10}));
    EXPECT_EQ(picture->GetRect(), (RECT{0, 0, 40, 20}));
    picture->Close();
    Pass();
    // FindTexture answers SlotCount() for a name it does not find.
    EXPECT_EQ(g_engine->FindTexture(L"wide"), g_engine->SlotCount());   // its only holder is gone
}
