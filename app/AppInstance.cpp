// Making the single application object in the program's main window, and taking that window down again when
// the object goes.
#include "app/AppInstance.h"

#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"

App* AppInstance(const std::wstring& title)
{
    return App::Instance(title, [](const std::wstring& caption) {
        const RECT r{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
        IMWindow* window = CreateMainWindow(caption, false, nullptr, nullptr, r);
        App::HostWindow host;
        host.root = window;
        host.drawNow = [window] {
            // Drawn whether or not anything changed: the window must keep answering while a save waits.
            if (g_mainWindow == window) {
                window->Invalidate(true);
                window->RenderFrame();
            }
        };
        host.destroy = [] { delete g_mainWindow; };
        return host;
    });
}
