// A small composed screen (the built-in background, a picture, Cyrillic label, a button in each look with captions)
// rendered on the software device and compared with a stored image within a small tolerance.
// DORVELIN_UPDATE_GOLDEN=1 rewrites the stored image; on a mismatch the frame and a difference image
// are written to the test-output folder.
#include "gui/IMButtonBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "support/GoldenFrame.h"
#include "support/HeadlessProgram.h"
#include "support/Textures.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Channels are not masked, so each must lie in 0 to 255 or it would spill into its neighbours. The
// cast comes before the shift because an alpha of 128 or more would not fit a signed int once
// moved up 24 bits.
std::uint32_t Argb(int a, int r, int g, int b)
{
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// A soft-edged rounded bar in `colour`, transparent in its corners, lighter towards its top.
void MakeButtonTexture(const std::wstring& name, int r, int g, int b)
{
    constexpr int w = 150, h = 34, radius = 10;
    MakeTexture(name, w, h, [=](int x, int y) {
        // Clamping the pixel's centre to the rectangle inset by the radius gives the nearest point
        // of the bar's core, so d is zero inside it and grows towards the rim. Pixel (0, 0) is
        // about 13.4 from (10, 10) and gets alpha 0; pixel (0, 17) is 9.5 away and gets 255.
        const double cx = std::clamp(x + 0.5, double(radius), double(w - radius));
        const double cy = std::clamp(y + 0.5, double(radius), double(h - radius));
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        const int alpha = static_cast<int>(std::clamp(radius - d + 0.5, 0.0, 1.0) * 255);
        // The factor falls from 1.35 in the top row to about 1.01 in the bottom one. The cap at
        // 255 keeps a bright channel in its byte: 0xF0 in the top row would reach 324.
        const double light = 1.0 + 0.35 * (1.0 - double(y) / h);
        auto shade = [light](int c) { return std::min(255, static_cast<int>(c * light)); };
        return Argb(alpha, shade(r), shade(g), shade(b));
    });
}

class GoldenScreen : public HeadlessProgram {};

}

TEST_F(GoldenScreen, ComposedScreenMatchesTheStoredImage)
{
    MakeTexture(L"GoldenPicture", 96, 96, [](int x, int y) {
        const double d = std::hypot(x - 47.5, y - 47.5);
        // A disc around the picture's middle: opaque up to a distance of 43, fading to clear at
        // 44.
        const int alpha = static_cast<int>(std::clamp(44.0 - d, 0.0, 1.0) * 255);
        return Argb(alpha, 0xF0, 0xB0 - static_cast<int>(d), 0x30);
    });
    // Same shape in four colours, so a button drawn in the wrong look differs in colour from the
    // stored image.
    MakeButtonTexture(L"GoldenButton", 0x3A, 0x7B, 0xC8);
    MakeButtonTexture(L"GoldenButtonDis", 0x90, 0x98, 0xA0);
    MakeButtonTexture(L"GoldenButtonNuv", 0x4A, 0x9B, 0xF0);
    MakeButtonTexture(L"GoldenButtonKlick", 0x25, 0x55, 0x90);

    IMStaticPictureBase<IMTextureView>* background = window->CreatePicture(0, 0, L"DefaultBackGround");
    ASSERT_EQ(g_engine->Entry(static_cast<unsigned>(background->GetTexture()))->name, L"DefaultBackGround");
    background->Resize(800, 600);
    window->CreatePicture(640, 40, L"GoldenPicture");
    IMStaticPictureBase<IMTextView>* title = window->CreateText(60, 60, L"Упражнение «Дорвелин»");
    title->SetTextColour(0xFF072134);
    IMStaticPictureBase<IMTextView>* big = window->CreateText(60, 100, L"");
    const bool bold = true;
    const int size = 28;
    const DWORD colour = 0xFF072134;
    big->SetStyle(&colour, nullptr, &bold, nullptr, &size, nullptr, nullptr);
    big->SetText(L"Папки и файлы — Folders & files");
    // Measured after the style and the text are set, so that the control's size follows both.
    big->Resize(big->GetSourceRect().right, big->GetSourceRect().bottom);

    const wchar_t* captions[] = {L"Обычная", L"Недоступна", L"Под указателем", L"Нажата"};
    const int looks[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        // Left edges fall at 60, 230, 400 and 570, leaving 20 pixels between the 150-pixel
        // buttons.
        const int x = 60 + 170 * i, y = 480;
        IMButton* button =
            window->CreateButton(x, y, L"GoldenButton", L"GoldenButtonDis", L"GoldenButtonNuv", L"GoldenButtonKlick");
        if (looks[i] == 1)
            button->Disable();
        else
            button->SetState(looks[i]);
        // Created at the origin first, because centring needs the caption's measured size. The 150
        // and 34 below repeat the button texture's size and must change with it; a caption 90 wide
        // starts 30 pixels in.
        IMStaticPictureBase<IMTextView>* caption = window->CreateText(0, 0, captions[i], 1);
        caption->SetTextColour(0xFFFFFFFF);
        const RECT e = caption->GetSourceRect();
        caption->MoveTo(x + (150 - e.right) / 2, y + (34 - e.bottom) / 2);
    }
    Passes(2);
    ExpectFrameMatchesGolden("ComposedScreen");
}
