// The exercise played as a child plays it: the running task's file manager window found on screen, and the
// steps a child takes in it (new folders, drags onto folders, cut and paste between folders, renames by F2),
// the praise waited for after the done button, each made of real pointer and key events.
#pragma once

#include "ExerciseProgram.h"
#include "FileListPlay.h"
#include "exercise/App.h"
#include "graphics/IMResourceManager.h"
#include "gui/IMTextureView.h"
#include "platform/resources/ResourceNames.h"
#include "sound/CSoundStream.h"
#include "vfs/IMFileViewDialog.h"

#include <algorithm>
#include <string>
#include <vector>

class ExercisePlay : public FileListPlay<ExerciseProgram> {
protected:
    using Names = std::vector<std::wstring>;

    // The running task's file manager window: the one the child edits, not the read-only example.
    IMFileViewDialog<XMLFileSystem>* Explorer()
    {
        return Find<IMFileViewDialog<XMLFileSystem>>(
            [](IMFileViewDialog<XMLFileSystem>* w) { return !w->list->readOnly; }, TaskScreen());
    }
    IMvfs<XMLFileSystem>* FileList() override
    {
        IMFileViewDialog<XMLFileSystem>* explorer = Explorer();
        return explorer ? explorer->list : nullptr;
    }
    // The drive the running task edits, in one line.
    std::wstring Tree() { return TreeText(app->beginDocument.Root()); }
    std::wstring Folder() { return FileList()->GetPath(); }

    // A point on the list's white background, a little below the lowest item.
    POINT Background()
    {
        LONG bottom = 0;
        for (const auto& entry : FileList()->entries)
            bottom = std::max(bottom, entry->label->GetRect().bottom);
        return Screen(FileList(), 300, bottom + 15);
    }

    enum class Via { ContextMenu, FileMenu };
    // A new folder, named as it comes up with its name field open.
    void MakeFolder(const std::string& name, Via via = Via::ContextMenu)
    {
        if (via == Via::ContextMenu) {
            Click(Background(), kRightButton);
            Choose(FileList()->contextMenu, L"Создать Папку");
        } else {
            Click(Explorer()->fileLabel);
            Choose(Explorer()->fileMenu, L"Создать Папку");
        }
        ASSERT_NE(FileList()->renameField, nullptr);
        EXPECT_EQ(FileList()->renameField->GetText(), L"Новая папка");
        // The default name is offered selected: the first letter typed replaces it.
        Type(name);
        Press(VK_RETURN);
        EXPECT_EQ(FileList()->renameField, nullptr);
    }
    // Clicks the first, Ctrl+clicks the rest.
    void SelectItems(const Names& names)
    {
        Click(IconOf(names.front()));
        for (std::size_t i = 1; i < names.size(); ++i)
            CtrlClick(IconOf(names[i]));
        EXPECT_EQ(Selected(), names);
    }
    // Selects the files and drags them together onto the folder's icon; with the second button the drop
    // menu's "Переместить" answers.
    void DragInto(const Names& names, const std::wstring& folder, int button = kLeftButton)
    {
        SelectItems(names);
        Drag(IconOf(names.back()), IconOf(folder), button);
        if (button == kRightButton) {
            ASSERT_NE(FileList()->dropMenu, nullptr) << "the drop menu asks";
            Pass();
            Choose(FileList()->dropMenu, L"Переместить");
        }
        for (const std::wstring& name : names)
            EXPECT_EQ(Index(name), -1) << "moved out of sight";
    }
    void Open(const std::wstring& folder)
    {
        const std::wstring from = Folder();
        DoubleClick(IconOf(folder));
        ASSERT_EQ(Folder(), from + L"\\" + folder);
    }
    void Up() { Click(Explorer()->upButton); }

    enum class Using { Keys, Toolbar };
    // From one folder of the drive's top level into another: cut, up, open the other, paste, up.
    void CutAndPaste(const std::wstring& from, const Names& names, const std::wstring& into, Using how)
    {
        Open(from);
        SelectItems(names);
        if (how == Using::Keys)
            Ctrl('X');
        else
            Click(Explorer()->cutButton);
        Up();
        Open(into);
        if (how == Using::Keys)
            Ctrl('V');
        else
            Click(Explorer()->pasteButton);
        for (const std::wstring& name : names)
            EXPECT_GE(Index(name), 0) << "pasted here";
        Up();
    }
    // Opens the folder and renames its files one by one with F2 to 001.ext, 002.ext, … (each file already has
    // the folder's extension)
    void NumberFiles(const std::wstring& folder, const std::string& extension)
    {
        Open(folder);
        Names files;
        for (const auto& entry : FileList()->entries)
            files.push_back(entry->label->GetText());
        for (std::size_t i = 0; i < files.size(); ++i) {
            Click(IconOf(files[i]));
            Press(VK_F2);
            ASSERT_NE(FileList()->renameField, nullptr);
            const std::string number = std::to_string(i + 1);
            const std::string name = std::string(3 - number.size(), '0') + number;
            // The name before the extension is offered selected: the number typed replaces it alone.
            Type(name);
            Press(VK_RETURN);
            const std::string renamed = name + "." + extension;
            EXPECT_GE(Index(std::wstring(renamed.begin(), renamed.end())), 0) << renamed;
        }
        EXPECT_EQ(FileList()->entries.size(), files.size());
        Up();
    }

    // The praise's cloud, when it shows.
    IMStaticPictureBase<IMTextureView>* Cloud()
    {
        return Find<IMStaticPictureBase<IMTextureView>>([](IMStaticPictureBase<IMTextureView>* p) {
            const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
            return p->HasTexture() && e && e->name == L"oblako_png";
        });
    }
    bool ErrorSoundPlaying()
    {
        // A name already opened gives its stream again, so this finds the one the done button started.
        CSoundStream* stream = g_engine->Sound().FindStream(g_engine->Sound().OpenSound(kNotDoneSound));
        return stream && stream->IsPlaying();
    }
    // The first task's folders made and every file dragged into its folder, as a child would solve it.
    void ArrangeTheFirstTask()
    {
        MakeFolder("Времена года");
        MakeFolder("Насекомые");
        MakeFolder("Техника");
        DragInto(
            {L"Зима2.gif", L"Лето.jpg", L"Осень.jpg", L"Весна.txt", L"Весна2.png", L"Времена года (Vivazodizo).mp3"},
            L"Времена года");
        DragInto({L"Бабочка.jpg", L"Кузнечик.jpg", L"Про кузнечика.txt"}, L"Насекомые");
        DragInto({L"Вертолет.jpg", L"Вертолет.wav", L"Мониторы.jpg", L"Сканер.tif", L"Трамвай.jpg"}, L"Техника");
    }
    // The second task solved: folders from the File menu, the files cut and pasted between folders, the old
    // ones deleted from the context menu.
    void SolveTheSecondTask()
    {
        MakeFolder("Звуки", Via::FileMenu);
        MakeFolder("Картинки", Via::FileMenu);
        MakeFolder("Тексты", Via::FileMenu);
        CutAndPaste(L"Времена года", {L"Времена года (Vivazodizo).mp3"}, L"Звуки", Using::Keys);
        CutAndPaste(L"Техника", {L"Вертолет.wav"}, L"Звуки", Using::Toolbar);
        CutAndPaste(L"Времена года", {L"Весна.txt"}, L"Тексты", Using::Keys);
        CutAndPaste(L"Насекомые", {L"Про кузнечика.txt"}, L"Тексты", Using::Toolbar);
        CutAndPaste(L"Времена года", {L"Зима2.gif", L"Лето.jpg", L"Осень.jpg", L"Весна2.png"}, L"Картинки",
                    Using::Keys);
        CutAndPaste(L"Насекомые", {L"Бабочка.jpg", L"Кузнечик.jpg"}, L"Картинки", Using::Toolbar);
        CutAndPaste(L"Техника", {L"Вертолет.jpg", L"Мониторы.jpg", L"Трамвай.jpg", L"Сканер.tif"}, L"Картинки",
                    Using::Keys);
        SelectItems({L"Времена года", L"Насекомые", L"Техника"});
        Click(IconOf(L"Техника"), kRightButton);
        Choose(FileList()->contextMenu, L"Удалить");
    }
    // The third task solved: a folder for every type, the files sorted into them, numbered by F2, the old
    // folders deleted with the toolbar.
    void SolveTheThirdTask()
    {
        for (const char* type : {"GIF", "JPG", "MP3", "PNG"})
            MakeFolder(type);
        for (const char* type : {"TIF", "TXT", "WAV"})
            MakeFolder(type, Via::FileMenu);
        CutAndPaste(L"Картинки",
                    {L"Бабочка.jpg", L"Вертолет.jpg", L"Кузнечик.jpg", L"Мониторы.jpg", L"Лето.jpg", L"Осень.jpg",
                     L"Трамвай.jpg"},
                    L"JPG", Using::Keys);
        CutAndPaste(L"Картинки", {L"Зима2.gif"}, L"GIF", Using::Toolbar);
        CutAndPaste(L"Картинки", {L"Весна2.png"}, L"PNG", Using::Keys);
        CutAndPaste(L"Картинки", {L"Сканер.tif"}, L"TIF", Using::Toolbar);
        CutAndPaste(L"Звуки", {L"Времена года (Vivazodizo).mp3"}, L"MP3", Using::Keys);
        CutAndPaste(L"Звуки", {L"Вертолет.wav"}, L"WAV", Using::Toolbar);
        CutAndPaste(L"Тексты", {L"Про кузнечика.txt", L"Весна.txt"}, L"TXT", Using::Keys);
        for (const auto& [folder, extension] :
             {std::pair{L"GIF", "gif"}, std::pair{L"JPG", "jpg"}, std::pair{L"MP3", "mp3"}, std::pair{L"PNG", "png"},
              std::pair{L"TIF", "tif"}, std::pair{L"TXT", "txt"}, std::pair{L"WAV", "wav"}})
            NumberFiles(folder, extension);
        SelectItems({L"Звуки", L"Картинки", L"Тексты"});
        Click(Explorer()->deleteButton);
    }
    // The done button on a solved tree: the praise comes, and when its animation is over the next screen.
    void DoneAndPraise(const std::string& screenshot)
    {
        IMDialogBase<IMEmptyView>* screen = TaskScreen();
        Click(Button(kDoneButton));
        ASSERT_NE(Cloud(), nullptr) << "the praise shows";
        Wait(1000);
        SaveFrame(screenshot);
        for (int t = 0; t < 100 && TaskScreen() == screen; ++t)
            Wait(100);
        EXPECT_NE(TaskScreen(), screen) << "the task screen closed after the praise";
        EXPECT_EQ(Cloud(), nullptr);
    }
};
