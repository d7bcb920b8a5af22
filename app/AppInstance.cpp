// Making the single application object with its main window, and taking it down again in the order the
// window, the workbook and the object depend on each other.
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "exercise/ReportWorkbook.h"

#include <boost/bind/bind.hpp>

#include <cstdlib>
#include <ctime>

using boost::placeholders::_1;

App* IMApp<App>::Instance(const std::wstring& title)
{
    if (!instance) {
        App* app = new App();
        try {
            const RECT r{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
            app->window = CreateMainWindow(title, false, nullptr, nullptr, r);
        } catch (...) {
            delete app;
            throw;
        }
        app->window->ConnectKeyDown(boost::bind(&IMApp::OnHelpKey, app, _1));
        app->window->ConnectKeyDown(boost::bind(&IMApp::OnExitKey, app, _1));
        app->window->ConnectKeyDown(boost::bind(&IMApp::OnCreditsKey, app, _1));
        app->window->ConnectClosing(boost::bind(&IMApp::SaveWorkbook, app));
        IMWindow* window = g_mainWindow;
        app->drawNow = [window] {
            // Drawn whether or not anything changed: the window must keep answering while a save waits.
            if (g_mainWindow == window) {
                window->Invalidate(true);
                window->RenderFrame();
            }
        };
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
    delete g_mainWindow;
    app->window = nullptr;
    // After the window, whose closing may still save the workbook.
    delete app->workbook;
    app->workbook = nullptr;
    delete app;
}
