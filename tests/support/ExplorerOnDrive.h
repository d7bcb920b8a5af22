// A file manager window alone on a pretend drive given as XML, played with real pointer and key events: the
// fixture base of the tests of the window itself, and the small sample drive most of them play on.
#pragma once

#include "FileListPlay.h"
#include "HeadlessProgram.h"
#include "InputPlay.h"
#include "vfs/IMFileViewDialog.h"
#include "xml/SafeXmlParser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Two folders, one with a file and a folder of its own, and four files, two of them sharing a name.
inline constexpr char kSampleDrive[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Folder Name="C:">
	<Folder Name="Времена года">
		<File Name="Зима.jpg"/>
		<Folder Name="Лето"/>
	</Folder>
	<Folder Name="Музыка"/>
	<File Name="Бабочка.jpg"/>
	<File Name="Вертолет.wav"/>
	<File Name="Весна.txt"/>
	<File Name="Зима.jpg"/>
</Folder>
)";
// The sample drive's tree as TreeText writes it.
inline const std::wstring kSampleTree =
    L"C:{Времена года{Зима.jpg Лето{}} Музыка{} Бабочка.jpg Вертолет.wav Весна.txt Зима.jpg}";

class ExplorerOnDrive : public FileListPlay<InputPlay<HeadlessProgram>> {
protected:
    // The window at (110, 10)-(690, 590) of the screen, on the fixture's drive.
    void SetUp() override
    {
        HeadlessProgram::SetUp();
        const std::string xml = DriveXml();
        drive = SafeXmlParser().ParseMemory(std::string_view(xml), L"drive").document;
        ASSERT_TRUE(drive);
        currentDocument = drive.get();
        explorer = new IMFileViewDialog<XMLFileSystem>(window, 0, L"");
        explorer->SetRect(RECT{110, 10, 690, 590});
        currentDocument = nullptr;
        list = explorer->list;
        Pass();
    }
    void TearDown() override
    {
        HeadlessProgram::TearDown();
        drive.Reset();
    }
    // The drive the window opens on; the sample drive unless a fixture says otherwise.
    virtual std::string DriveXml() { return kSampleDrive; }

    IMvfs<XMLFileSystem>* FileList() override { return list; }
    std::wstring Tree() { return TreeText(drive.Root()); }

    XmlDocument drive;
    IMFileViewDialog<XMLFileSystem>* explorer = nullptr;
    IMvfs<XMLFileSystem>* list = nullptr;
};
