// The single application object as the program's entry point makes it: in the program's main window.
#pragma once

#include <string>

class App;

// The single application object, made with its main window on the first call; every call adds a reference, and
// App::ReleaseInstance drops one.
App* AppInstance(const std::wstring& title);
