// The application base's registry and screen sequence: starting the exercise, moving from task to task,
// the statistics rows, the instruction on F1, the exit menu's restart, and the small bound handlers.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/ResultsLocation.h"
#include "exercise/ScreenText.h"
#include "graphics/IMResourceManager.h"
#include "gui/IMRootControl.h"
#include "gui/IMTextureView.h"
#include "platform/Clock.h"
#include "platform/TextEncoding.h"
#include "platform/log/SystemLog.h"
#include "platform/window/Window.h"

#include <boost/bind/bind.hpp>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>

using boost::placeholders::_1;

namespace {

// Bound to the dialog, so that the handler goes when the dialog is closed some other way first.
long CloseWhenDue(IMRootControl* root, int timer, IMDialogBase<IMEmptyView>* dialog)
{
    root->RemoveTimer(timer);
    dialog->Close();
    return 0;
}

std::int64_t Now()
{
    return platform::CurrentClock().CalendarSeconds();
}

// The start time as the statistics write it: "%d-%B-%Y %H:%M" in local time, in the C locale (English month).
std::wstring FormatStartTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[129] = {};
    const std::size_t n = std::strftime(text, sizeof text, "%d-%B-%Y %H:%M", &local);
    return std::wstring(text, text + n);   // plain ASCII in the C locale
}

}

// ---------------------------------------------------------------------------------------------
// Life

IMApp<App>::IMApp()
{
    instance = this;
}

IMApp<App>::~IMApp()
{
    if (instance == this)
        instance = nullptr;
    instructionKeyConnection.disconnect();
}

App* IMApp<App>::Current()
{
    return static_cast<App*>(instance);
}

App* IMApp<App>::Instance(const std::wstring& title, const std::function<HostWindow(const std::wstring&)>& makeWindow)
{
    if (!instance) {
        App* app = new App();
        HostWindow host;
        try {
            host = makeWindow(title);
        } catch (...) {
            delete app;
            throw;
        }
        app->window = host.root;
        app->destroyWindow = std::move(host.destroy);
        app->window->ConnectKeyDown(boost::bind(&IMApp::OnHelpKey, app, _1));
        app->window->ConnectKeyDown(boost::bind(&IMApp::OnExitKey, app, _1));
        app->window->ConnectKeyDown(boost::bind(&IMApp::OnCreditsKey, app, _1));
        app->window->ConnectClosing(boost::bind(&IMApp::SaveWorkbook, app));
        app->drawNow = std::move(host.drawNow);
        app->PrepareSavingPanel();
        app->windowTitle = title;
        app->RegisterTasks();
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    }
    ++references;
    return Current();
}

void IMApp<App>::ReleaseInstance()
{
    if (references == 0 || --references > 0)
        return;
    App* app = Current();
    app->destroyWindow();
    app->window = nullptr;
    // After the window, whose closing may still save the workbook.
    delete app->workbook;
    app->workbook = nullptr;
    delete app;
}

// ---------------------------------------------------------------------------------------------
// Tasks and the screen sequence

long IMApp<App>::RegisterTask(const std::wstring& name, TaskSetup setup)
{
    if (name.empty())
        return 0;
    tasks.emplace(name, std::move(setup));   // a second registration keeps the first
    if (currentTaskName.empty())
        SelectTask(name);
    return 0;
}

long IMApp<App>::SelectTask(const std::wstring& name)
{
    if (tasks.count(name))
        currentTaskName = name;
    return 0;
}

long IMApp<App>::StartExercise()
{
    instructionShowing = true;
    Dialog* dialog = CreateDialog(window, 0, 0, window->Width(), window->Height());
    window->ConnectKeyDown(boost::bind(&CloseOnEscape, _1, dialog, &instructionShowing));
    dialog->ConnectClosing(boost::bind(&IMApp::NextTask, this));
    ShowInstruction(dialog);
    return 0;
}

long IMApp<App>::NextTask()
{
    currentTaskScreen = nullptr;
    taskScreenConnection.disconnect();
    if (window->IsFrozen())
        return 0;
    ShowCursor(TRUE);
    if (!currentTaskName.empty()) {
        taskStartTime = Now();
        AddReportRow(L"Время начала работы с упражнением", FormatStartTime(taskStartTime), L"String");
        // The closing figures cover the whole run, so they start with its first task.
        if (currentTaskName == tasks.begin()->first) {
            runStartTime = taskStartTime;
            extraInstructionCalls = 0;
        }
        const auto task = tasks.find(currentTaskName);
        if (task == tasks.end())
            return 0;
        Dialog* screen = CreateDialog(window, 0, 0, window->Width(), window->Height());
        currentTaskScreen = screen;
        screen->SetFocus(true);
        taskScreenConnection = screen->ConnectClosing(boost::bind(&IMApp::NextTask, this));
        const auto next = std::next(task);
        currentTaskName = next == tasks.end() ? std::wstring() : next->first;
        // The set-up may outlive nothing of the map entry: copy the function before calling it.
        const TaskSetup setup = task->second;
        setup(screen);
        return 0;
    }
    AddReportRow(L"Количество дополнительных вызовов инструкций", std::to_wstring(extraInstructionCalls), L"Number");
    AddReportRow(L"Общее время работы с упражнением. с.", std::to_wstring(Now() - runStartTime), L"Number");
    if (workbook)
        workbook->FinishRun();
    ShowResults();
    // The run is complete: it goes to the file now, not only when the program is left, so that a closed
    // window or a power cut on the results screen loses nothing. The screen is up first, so that a wait
    // shows over it and a failure's notice stays on top of it with the keyboard.
    SaveWorkbook();
    return 0;
}

long IMApp<App>::OnHelpKey(const IMKeyboardEvent& e)
{
    if (instructionKeyConnection.connected() && instructionKeyBlock.blocking())
        instructionKeyBlock.unblock();
    if (instructionShowing || e.wParam != VK_F1)
        return 0;
    ++extraInstructionCalls;
    Dialog* dialog = CreateDialog(window, 0, 0, window->Width(), window->Height());
    instructionKeyConnection.disconnect();
    instructionKeyConnection = window->ConnectKeyDown(boost::bind(&CloseOnAnyKey, dialog, &instructionShowing));
    // The F1 press being handled now must not close what it opens.
    instructionKeyBlock = IMConnectionBlock(instructionKeyConnection);
    instructionShowing = true;
    ShowInstruction(dialog);
    return 0;
}

void IMApp<App>::CloseTaskScreenQuietly()
{
    Dialog* screen = currentTaskScreen;
    taskScreenConnection.disconnect();
    currentTaskScreen = nullptr;
    if (screen)
        screen->Close();
}

long IMApp<App>::Restart()
{
    CloseExitMenu();
    if (!currentTaskScreen)
        return 1;
    CloseTaskScreenQuietly();
    if (!tasks.empty())
        currentTaskName = tasks.begin()->first;
    CloseWorkbook();
    ShowStartScreen();
    return 0;
}

long IMApp<App>::OnExitKey(const IMKeyboardEvent& e)
{
    if (e.wParam == VK_F12)
        ShowExitMenu();
    return 0;
}

long IMApp<App>::ShowInstruction(Dialog* dialog)
{
    const RECT r = dialog->GetRect();
    dialog->CreatePicture(0, 0, L"DefaultBackGround")->Resize(r.right - r.left, r.bottom - r.top);
    const int width = r.right - r.left;
    CentreText(AddText(dialog, CategoryCaption(), 18), width, 20);
    CentreText(AddText(dialog, L"Справка", 24), width, 100);
    const int timer = window->AddTimer(5000);
    window->ConnectTimer(timer, boost::bind(&CloseWhenDue, window, timer, dialog));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Results rows

long IMApp<App>::OpenWorkbook(const std::wstring& name)
{
    // The previous student's rows go to the file before that workbook is let go; without a name the run is
    // recorded nowhere, never in the sheet of the child before.
    CloseWorkbook();
    if (name.empty())
        return 0;
    const SavingWait wait(this);
    try {
        // The folder is only named here; each save looks for it again, so a share that comes back is used.
        std::wstring folder;
        for (const char32_t c : platform::DecodeUtf8(ResultsLocation::Folder().string()))
            folder.push_back(static_cast<wchar_t>(c));
        workbook = new ReportWorkbook(folder + L"/" + windowTitle + L".xls", name);
        workbook->FollowChosenFolder();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The results workbook can't be opened: %s\n", e.what());
        platform::LogEvent(platform::SystemLog::Severity::Error,
                           L"Книга результатов не открыта, результаты не записываются", e.what());
        return 1;
    }
    return 0;
}

long IMApp<App>::SetStudentName(std::wstring name)
{
    studentName = std::move(name);
    return 0;
}

long IMApp<App>::AddReportRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type)
{
    sigReportRow(caption, value, type);
    if (workbook)
        workbook->AddRow(caption, value, type);
    return 0;
}

long IMApp<App>::SaveWorkbook()
{
    return SaveTelling(L"") ? 0 : 1;
}

long IMApp<App>::CloseWorkbook()
{
    const long result = SaveWorkbook();
    delete workbook;
    workbook = nullptr;
    return result;
}

long IMApp<App>::SaveWorkbookAs(const std::wstring& path)
{
    return SaveTelling(path) ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Bound handlers

namespace {

long CloseAndClear(IMDialogBase<IMEmptyView>* dialog, bool* flag)
{
    dialog->Close();
    *flag = false;
    return 0;
}

}

long CloseOnSpace(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* dialog, bool* flag)
{
    return e.wParam == VK_SPACE ? CloseAndClear(dialog, flag) : 0;
}

long CloseOnEscape(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* dialog, bool* flag)
{
    return e.wParam == VK_ESCAPE ? CloseAndClear(dialog, flag) : 0;
}

long CloseOnAnyKey(IMDialogBase<IMEmptyView>* dialog, bool* flag)
{
    return CloseAndClear(dialog, flag);
}

long RestoreCursorCount(bool* flag, int n)
{
    for (int i = 0; i <= n; ++i)
        ShowCursor(FALSE);
    *flag = false;
    return 0;
}

long StopSoundOf(std::uint32_t id)
{
    if (g_engine)
        g_engine->Sound().StopSound(id);
    return 0;
}

long ScrollTextTo(int position, IMControl* control)
{
    RECT r = control->GetRect();
    r.top = -position;
    control->SetRect(r);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Header texts

const wchar_t* IMApp<App>::CategoryCaption()
{
    return L"Цифровой образовательный ресурс";
}

const wchar_t* IMApp<App>::CourseTitle()
{
    return L"Информатика. Работа с файлами и папками";
}

const wchar_t* IMApp<App>::MakerLine()
{
    return L"Свободная программа для начальной школы, 2026";
}
