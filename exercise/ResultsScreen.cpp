// The results screen after the last task: the exercise and the student named again, and the buttons to
// print or save the report, start again or quit.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "exercise/ScreenText.h"
#include "gui/IMButtonBase.h"
#include "gui/IMRootControl.h"
#include "gui/IMTextureView.h"

#include <boost/bind/bind.hpp>

using boost::placeholders::_1;

namespace {

constexpr DWORD kGreyed = 0xFF808080;

// ShowResults binds `app` and `results` as plain pointers, so both have to outlive the key
// handler. The result is 0 whether or not the key was used.
long OnResultsKey(const IMKeyboardEvent& e, IMApp<App>* app, IMDialogBase<IMEmptyView>* results)
{
    // Only the press of Enter passes. Its release comes as another message type and stops here, so
    // one keystroke moves on once.
    if (static_cast<UINT>(e.type) != WM_KEYDOWN || e.wParam != VK_RETURN)
        return 0;
    app->NextTask();
    // Closing comes last in both handlers, and neither touches `results` after it.
    results->Close();
    return 0;
}

long RetryFromResults(IMApp<App>* app, IMDialogBase<IMEmptyView>* results)
{
    // The finished run's workbook is closed before the start screen goes up, so that the next run
    // does not begin with it still open.
    app->CloseWorkbook();
    app->ShowStartScreen();
    results->Close();
    return 0;
}

}

long IMApp<App>::ShowResults()
{
    // The dialog covers the whole window. Left-aligned texts and buttons stand at fixed
    // coordinates, while centred texts follow the dialog's width.
    Dialog* screen = CreateDialog(window, 0, 0, window->Width(), window->Height());
    const int width = screen->Width();
    AddScreenHeader(screen, CategoryCaption(), CourseTitle());
    CentreText(AddText(screen, L"ЗАДАНИЕ ВЫПОЛНЕНО", 24), width, 150);
    AddText(screen, L"Номер ЦОР:", 18, true, 30, 250);
    AddText(screen, resourceNumber, 18, false, 135, 250);
    AddText(screen, L"Название:", 18, true, 30, 300);
    AddText(screen, title, 18, false, 135, 300);
    AddText(screen, L"Ученик:", 18, true, 30, 350);
    AddText(screen, studentName, 18, false, 135, 350);
    AddText(screen, L"Статистика:", 18, true, 30, 465);
    IMButton* print =
        screen->CreateButton(30, 490, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick");
    IMButton* saveAs =
        screen->CreateButton(128, 490, L"SaveAsButton", L"SaveAsButton", L"SaveAsButtonNuv", L"SaveAsButtonKlick");
    IMButton* retry =
        screen->CreateButton(535, 490, L"RetryButton", L"RetryButton", L"RetryButtonNuv", L"RetryButtonKlick");
    IMButton* close =
        screen->CreateButton(660, 490, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick");
    IMButton* exit = screen->CreateButton(755, 22, L"ExitButton", L"", L"", L"");
    CentreText(AddText(screen, MakerLine(), 14, false, 0, 0, 0xFFAEAEAE), width, 575);

    // Printing and saving need an open workbook; without a name there is none, and the buttons say so.
    if (workbook) {
        print->ConnectClick(boost::bind(&IMApp::ShowPrinterDialog, this));
        saveAs->ConnectClick(boost::bind(&IMApp::ShowSaveAsDialog, this));
    } else {
        AddText(screen, L"Результаты не записаны: не введено имя", 18, false, 30, 400);
        // No click handler is connected to these two on this path, so they are disabled as well as
        // greyed.
        for (IMButton* button : {print, saveAs}) {
            button->Disable();
            button->SetColour(kGreyed);
        }
    }
    // Winds the task name back to the first key, ready for another round. With no tasks the name
    // stays as it was, since begin() would then point at nothing.
    if (!tasks.empty())
        currentTaskName = tasks.begin()->first;
    retry->ConnectClick(boost::bind(&RetryFromResults, this, screen));
    // Both of these close the window itself, whereas retry closes just this dialog.
    close->ConnectClick(boost::bind(&IMControl::Close, window));
    exit->ConnectClick(boost::bind(&IMControl::Close, window));
    // `_1` is filled with the keyboard event at each call; the other two arguments are fixed here.
    screen->ConnectKey(boost::bind(&OnResultsKey, _1, this, screen));
    // Results get the keyboard, so that Enter reaches them at once.
    screen->SetFocus(true);
    return 0;
}
