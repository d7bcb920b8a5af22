// The start screen: the exercise named and described, the student's name asked for, the keys explained;
// and the exit menu that F12 opens over any screen.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "exercise/ScreenText.h"
#include "gui/IMButtonBase.h"
#include "gui/IMEditBar.h"
#include "gui/IMRootControl.h"
#include "gui/IMScroll.h"
#include "gui/IMTextureView.h"
#include "platform/window/Window.h"

#include <boost/bind/bind.hpp>

#include <utility>

using boost::placeholders::_1;

namespace {

// The clip, the dialog inside it and the scroll bar's page share this height, so the bar is hidden
// exactly when the whole text fits.
constexpr int kBoxHeight = 236;

// The description in a clipped box, with a scroll bar when it is taller than the box.
void AddDescription(IMDialogBase<IMEmptyView>* screen, const std::wstring& description)
{
    IMDialog* clip = CreateDialog(screen, 119, 187, 593, kBoxHeight);
    IMDialog* inner = CreateDialog(clip, 0, 0, 593, kBoxHeight);
    auto* text = new ScreenText(inner, 0);
    text->SetFontSize(18);
    text->SetTextColour(kScreenTextColour);
    // The width of 593 is set before the text, for it to wrap in; 415 is only a provisional
    // height, replaced once the wrapped text has been measured.
    text->SetRect(RECT{0, 0, 593, 415});
    text->wrap = true;
    text->SetText(description);
    const int h = text->GetSourceRect().bottom - text->GetSourceRect().top;
    // An empty description measures 0 and gets a height of 235 instead; h itself stays 0, so the
    // bar is still hidden below.
    text->SetRect(RECT{0, 0, 593, h > 0 ? h : 235});

    const RECT barRect{712, 187, 726, 427};
    auto* bar = new IMScroll(screen, &barRect);
    bar->rangeMin = 0;
    bar->rangeMax = h;
    bar->page = kBoxHeight;
    bar->position = 0;
    bar->Layout();
    // Only the signal's second argument is passed on; it reaches ScrollTextTo together with the
    // text to move.
    bar->ConnectPosition(boost::bind(&ScrollTextTo, boost::placeholders::_2, text));
    if (h <= kBoxHeight)
        bar->Hide();
}

// The keys and what they do, in one row: each key's picture, then its words, then the next key, placed by
// the measured widths of pictures and words so that nothing runs under the next picture.
void AddKeyLegend(IMDialogBase<IMEmptyView>* screen)
{
    constexpr int kLeft = 135, kPictureTop = 517, kTextTop = 520;
    constexpr int kAfterPicture = 8, kBetweenKeys = 20;
    const std::pair<const wchar_t*, const wchar_t*> keys[] = {
        {L"EscButton", L"- пропустить инструкцию;"},
        {L"F1Button", L"- повторить инструкцию;"},
        {L"F12Button", L"- выход"},
    };
    // A picture ending at 175 puts its words at 183; if those end at 300, the next picture starts
    // at 320.
    int x = kLeft;
    for (const auto& [picture, words] : keys) {
        const RECT key = screen->CreatePicture(x, kPictureTop, picture)->GetRect();
        const RECT text = AddText(screen, words, 16, false, key.right + kAfterPicture, kTextTop)->GetRect();
        x = text.right + kBetweenKeys;
    }
}

}

long IMApp<App>::ShowStartScreen()
{
    Dialog* screen = CreateDialog(window, 0, 0, window->Width(), window->Height());
    AddScreenHeader(screen, CategoryCaption(), CourseTitle());
    AddText(screen, L"Номер ЦОР:", 18, true, 30, 115);
    AddText(screen, resourceNumber, 18, false, 135, 115);
    AddText(screen, L"Название:", 18, true, 30, 152);
    AddText(screen, title, 18, false, 135, 152);
    AddText(screen, L"Описание:", 18, true, 30, 188);
    AddDescription(screen, description);
    AddText(screen, L"Ученик:", 18, true, 30, 460);
    auto* nameField = new IMEditBar(screen);
    nameField->SetRect(RECT{135, 460, 135 + 520, 460 + 20});
    nameField->SetFocus(true);
    IMButton* start = screen->CreateButton(690, 450, L"StartPopStartButton", L"StartPopStartButton",
                                           L"StartPopStartButtonNuv", L"StartPopStartButtonKlick");
    IMButton* exit = screen->CreateButton(755, 22, L"ExitButton", L"", L"", L"");
    AddText(screen, L"Клавиши:", 18, true, 30, 520);
    AddKeyLegend(screen);

    // The button and the Enter key both end in Begin, with the same screen and name field.
    start->ConnectClick(boost::bind(&IMApp::Begin, this, screen, nameField));
    // Closes the window itself, not just this screen.
    exit->ConnectClick(boost::bind(&IMControl::Close, window));
    screen->ConnectKey(boost::bind(&IMApp::OnStartScreenKey, this, _1, screen, nameField));
    return 0;
}

// The name is copied out first, because the field belongs to the dialog that is closed last. The
// workbook is opened under that name before the exercise starts.
long IMApp<App>::Begin(Dialog* startDialog, IMEditBar* nameField)
{
    const std::wstring name = nameField->GetText();
    OpenWorkbook(name);
    SetStudentName(name);
    StartExercise();
    startDialog->Close();
    return 0;
}

long IMApp<App>::OnStartScreenKey(const IMKeyboardEvent& e, Dialog* startDialog, IMEditBar* nameField)
{
    // Only the press counts; the release of Enter arrives as another message and must not begin a
    // second time.
    if (static_cast<UINT>(e.type) == WM_KEYDOWN && e.wParam == VK_RETURN)
        Begin(startDialog, nameField);
    return 0;
}

// A non-null exitMenu means the menu is open, so a repeated call changes nothing.
long IMApp<App>::ShowExitMenu()
{
    if (exitMenu)
        return 0;
    ShowCursor(TRUE);
    focusBeforeExitMenu.clear();
    // Records the focus from the window downwards before the menu exists, so the menu can't be
    // part of the chain. With the name field focused on the start screen this gives the screen,
    // then the field; a control that is no dialog ends the walk.
    for (IMDialog* c = window; c && c->FocusChild(); c = dynamic_cast<IMDialog*>(focusBeforeExitMenu.back()))
        focusBeforeExitMenu.push_back(c->FocusChild());
    const int w = window->Width(), h = window->Height();
    const RECT whole{0, 0, w, h};
    exitMenu = new IMDialog(window, &whole, 1099);
    exitMenu->CreatePicture(0, 0, L"EditBarKaretka", 0, 0x4B000096)->SetRect(whole);
    // Centres a box of 136 by 200: in a window of 800 by 600 it spans 332 to 468 across and 200 to
    // 400 down.
    const RECT boxRect{(w - 136) / 2, (h - 200) / 2, (w - 136) / 2 + 136, (h - 200) / 2 + 200};
    IMDialog* box = new IMDialog(exitMenu, &boxRect, 1);
    // The background is 400 high and starts 100 above the box, so the box lies over its middle
    // half.
    box->CreatePicture(0, 0, L"DefaultBackGround")->SetRect(RECT{0, -100, 136, 300});
    IMButton* retry = box->CreateButton(10, 20, L"RetryButton", L"RetryButton", L"RetryButtonNuv", L"RetryButtonKlick");
    IMButton* close = box->CreateButton(10, 80, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick");
    IMButton* cancel =
        box->CreateButton(10, 140, L"CancelButton", L"CancelButton", L"CancelButtonNuv", L"CancelButtonKlick");
    // One-pixel edges in the box's own coordinates: left, top, right, bottom. The last column is
    // 135 and the last row 199.
    for (const RECT& line : {RECT{0, 0, 1, 200}, RECT{0, 0, 136, 1}, RECT{135, 0, 136, 200}, RECT{0, 199, 136, 200}})
        box->CreatePicture(0, 0, L"EditBarKaretka")->SetRect(line);
    retry->ConnectClick(boost::bind(&IMApp::Restart, this));
    close->ConnectClick(boost::bind(&IMControl::Close, window));
    cancel->ConnectClick(boost::bind(&IMApp::CloseExitMenu, this));
    return 0;
}

long IMApp<App>::CloseExitMenu()
{
    if (!exitMenu)
        return 0;
    Dialog* menu = exitMenu;
    // Cleared before the menu closes, so that whatever runs during Close already finds no menu
    // open.
    exitMenu = nullptr;
    menu->Hide();
    menu->Close();
    // The keyboard goes back to where it was under the menu, as far down as that chain still stands.
    IMDialog* container = window;
    IMControl* deepest = nullptr;
    for (IMControl* c : focusBeforeExitMenu) {
        // A recorded control may have gone while the menu was open, so its pointer is only looked
        // up in its container before anything uses it. If the name field is gone but its screen
        // stands, the screen gets the focus.
        if (!container || !container->IsLive(c))
            break;
        deepest = c;
        // Becomes null for a control that is no dialog, which ends the walk at the next entry.
        container = dynamic_cast<IMDialog*>(c);
    }
    // The pointers are good for one closing only; the next menu records its own.
    focusBeforeExitMenu.clear();
    if (deepest)
        deepest->SetFocus(true);
    return 0;
}
