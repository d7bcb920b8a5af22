// A development program, not installed: opens one file manager window on a small sample drive in the real
// main window, so the list, the tree, the menus and dragging can be tried by hand on a display.
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "graphics/IMResourceManager.h"
#include "vfs/IMFileViewDialog.h"
#include "xml/SafeXmlParser.h"

#include <cstdio>
#include <string>

namespace {

constexpr char kSampleDrive[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Folder Name="C:">
	<Folder Name="Времена года">
		<File Name="Зима.jpg"/>
		<Folder Name="Лето в деревне"/>
	</Folder>
	<Folder Name="Музыка"/>
	<Folder Name="Рисунки"/>
	<File Name="Бабочка.jpg"/>
	<File Name="Вертолет.wav"/>
	<File Name="Весна.txt"/>
	<File Name="Времена года (Vivazodizo).mp3"/>
	<File Name="Лето.jpg"/>
	<File Name="Осень.gif"/>
	<File Name="Сканер.tif"/>
	<File Name="Снежинка.png"/>
	<File Name="Документ"/>
</Folder>
)";

}

int main()
{
    try {
        XmlParseResult drive = SafeXmlParser().ParseMemory(std::string_view(kSampleDrive), L"sample drive");
        if (!drive.document) {
            std::fprintf(stderr, "The sample drive does not parse: %ls\n", drive.error.c_str());
            return 1;
        }
        const RECT rectangle{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
        IMWindow* window = CreateMainWindow(L"Проводник — проба", false, nullptr, nullptr, rectangle);
        window->CreatePicture(0, 0, L"DefaultBackGround")->Resize(800, 600);
        currentDocument = drive.document.get();
        auto* explorer = new IMFileViewDialog<XMLFileSystem>(window, 0, L"");
        explorer->SetRect(RECT{110, 10, 690, 590});
        currentDocument = nullptr;
        RunMessageLoop(window);
        delete window;
    } catch (const EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
