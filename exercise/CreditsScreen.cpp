// The credits panel that Ctrl+I opens over any screen, with the pointer shown until it closes.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "exercise/ScreenText.h"
#include "gui/IMButtonBase.h"
#include "gui/IMRootControl.h"
#include "gui/IMTextureView.h"
#include "platform/window/Window.h"

#include <boost/bind/bind.hpp>

#include <array>

namespace {

// One row of the panel: `y` counts from the window's top, since the panel covers the whole window,
// and `heading` only picks 21 over 20 in the AddText call.
struct CreditsLine {
    const wchar_t* text;
    int y;
    bool heading;
};

// Six headings, each followed by its one or two lines at 20-pixel steps.
constexpr std::array<CreditsLine, 14> kCredits{{
    {L"Окно, ввод и звук", 90, true},
    {L"Библиотека SDL", 110, false},
    {L"Библиотеки fontconfig и FreeType", 130, false},
    {L"Разбор XML", 170, true},
    {L"Библиотека Xerces-C", 190, false},
    {L"Картинки и буквы", 230, true},
    {L"Библиотеки libpng и libjpeg", 250, false},
    {L"Библиотека AGG", 270, false},
    {L"Видео и звукозапись", 310, true},
    {L"Библиотеки Ogg, Vorbis и Theora", 330, false},
    {L"Голоса", 370, true},
    {L"Синтезатор речи espeak-ng", 390, false},
    {L"Печать", 430, true},
    {L"Библиотеки CUPS и cairo", 450, false},
}};

}

// Returns 0 whether or not the panel opens; cursor count and flag are handed to the closing
// handler.
long IMApp<App>::OnCreditsKey(const IMKeyboardEvent& e)
{
    const unsigned key = e.wParam & 0xFF;
    const bool letterI = key == 0x49 || key == 0x69 || key == 0xD8 || key == 0xF8;
    // A held key makes GetAsyncKeyState negative, so zero or more means Ctrl is up.
    if (!letterI || GetAsyncKeyState(static_cast<int>(VK_CONTROL)) >= 0 || creditsShowing)
        return 0;
    int extra = 0;
    // ShowCursor returns the new count. From -1 the calls give 0, 1 and 2, leaving `extra` at 2:
    // the call that ends the loop is not counted.
    for (int count = ShowCursor(TRUE); count <= 1; count = ShowCursor(TRUE))
        ++extra;
    creditsShowing = true;
    const RECT whole{0, 0, window->Width(), window->Height()};
    Dialog* panel = new IMDialog(window, &whole, 9999);
    // Made first, so the texts are drawn over it.
    panel->CreatePicture(0, 0, L"DefaultBackGround")->SetRect(whole);
    AddText(panel, CourseTitle(), 25, false, 22, 18);
    for (const CreditsLine& line : kCredits)
        AddText(panel, line.text, line.heading ? 21 : 20, false, 22, line.y);
    IMButton* exit = panel->CreateButton(755, 22, L"ExitButton", L"", L"", L"");
    exit->ConnectClick(boost::bind(&IMControl::Close, panel));
    // `extra` is bound by value because this function has returned by the time the panel closes.
    panel->ConnectClosing(boost::bind(&RestoreCursorCount, &creditsShowing, extra));
    return 0;
}
