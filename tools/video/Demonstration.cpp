// The scripted demonstration: a folder made and named, a file selected and dragged onto it, two files
// selected with a band, cut and pasted with the keys, one more with the context menu, and the done button and
// the exit menu shown; every step a real pointer or key event, at a pace a child can follow.
#include "tools/video/Demonstration.h"

#include "gui/IMEditBar.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"
#include "tools/video/ScreenPoints.h"
#include "vfs/FileEntry.h"
#include "vfs/IMFileViewDialog.h"
#include "vfs/IMvfs.h"

#include <algorithm>
#include <stdexcept>

Demonstration::Demonstration(DemoRecorder& recorder, TaskScreenMap& screen, const std::map<std::string, double>& spoken)
    : r(recorder), s(screen), m_spoken(spoken)
{
}

void Demonstration::Scene(const std::string& name, const std::function<void()>& play)
{
    const auto line = m_spoken.find(name);
    if (line == m_spoken.end())
        throw std::runtime_error("no narration line for the scene " + name);
    r.BeginScene(name, kLead + line->second + kPause);
    play();
    r.EndScene();
}

// A second-button click where the pointer is, then the named row of the context menu that opens.
void Demonstration::ChooseFromContextMenu(const wchar_t* row)
{
    r.Click(DemoRecorder::kRightButton);
    r.Hold(0.9);
    r.MoveTo(TaskScreenMap::MenuRow(s.List()->contextMenu, row), 1.0);
    r.Hold(0.5);
    r.Click();
}

void Demonstration::Play()
{
    const std::wstring folder = L"Времена года";
    Scene("intro", [&] {
        r.Hold(0.8);
        r.MoveTo(POINT{330, 250}, 1.6);
    });
    Scene("tasks", [&] {
        r.Hold(0.6);
        r.MoveTo(On(Centre(s.note)), 1.6);
        r.Hold(0.5);
        r.Click();
    });
    Scene("task1", [&] { r.Hold(0.5); });
    Scene("task2", [&] { r.Hold(0.5); });
    Scene("task3", [&] { r.Hold(0.5); });
    Scene("newfolder", [&] {
        r.Click();  // the note button again: the note folds away
        r.Hold(0.5);
        r.MoveTo(s.Background(), 1.8);
        r.Hold(0.5);
        ChooseFromContextMenu(L"Создать Папку");
    });
    Scene("name", [&] {
        r.Hold(0.8);
        for (std::size_t n = s.List()->renameField->GetText().size(); n > 0; --n)
            r.Stroke(VK_BACK, 1);
        r.Hold(0.4);
        r.Type(Utf8(folder), 5);
        r.Hold(0.6);
        r.Stroke(VK_RETURN);
    });
    Scene("click", [&] {
        r.Hold(0.3);
        r.MoveTo(On(s.Icon(L"Лето.jpg")), 1.5);
        r.Hold(0.4);
        r.Click();
    });
    Scene("drag", [&] {
        r.Hold(0.7);
        r.Press(DemoRecorder::kLeftButton);
        r.Hold(0.3);
        r.MoveTo(On(s.Icon(folder, true)), 2.2);
        r.Hold(0.5);
        r.Release(DemoRecorder::kLeftButton);
    });
    Scene("band", [&] { Band(); });
    Scene("cut", [&] {
        r.Hold(0.6);
        r.Chord(VK_CONTROL, 'X');
    });
    Scene("open", [&] {
        r.MoveTo(On(s.Icon(folder, true)), 1.4);
        r.Hold(0.4);
        r.DoubleClick();
    });
    Scene("paste", [&] {
        r.Hold(0.6);
        r.Chord(VK_CONTROL, 'V');
    });
    Scene("up", [&] {
        r.MoveTo(On(Centre(s.explorer->upButton)), 1.4);
        r.Hold(0.4);
        r.Click();
    });
    Scene("menucut", [&] {
        r.MoveTo(On(s.Icon(L"Осень.jpg")), 1.5);
        r.Hold(0.4);
        ChooseFromContextMenu(L"Вырезать");
    });
    Scene("menupaste", [&] {
        r.MoveTo(On(s.Icon(folder, true)), 1.4);
        r.Hold(0.4);
        r.DoubleClick();
        r.Hold(0.8);
        r.MoveTo(s.Background(), 1.4);
        r.Hold(0.4);
        ChooseFromContextMenu(L"Вставить");
    });
    Scene("done", [&] {
        r.Hold(0.4);
        r.MoveTo(On(Centre(s.done)), 1.8);
    });
    Scene("hotkeys", [&] { r.Hold(0.5); });
    Scene("exit", [&] {
        r.Hold(0.6);
        r.Stroke(VK_F12);
    });
}

void Demonstration::Band()
{
    const auto& entries = s.List()->entries;
    FileEntry& first = s.Entry(L"Весна.txt");
    FileEntry& second = s.Entry(L"Весна2.png");
    auto index = [&](const FileEntry& e) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].get() == &e)
                return i;
        throw std::runtime_error("an item left the list");
    };
    const std::size_t i = index(first), j = index(second);
    if (i == 0 || j != i + 1 || j + 1 >= entries.size())
        throw std::runtime_error("the two files for the band are not neighbours inside a row");
    const RECT before = s.Cell(*entries[i - 1]), a = s.Cell(first), b = s.Cell(second),
               after = s.Cell(*entries[j + 1]);
    if (before.right + 2 >= a.left || b.right + 2 >= after.left || a.top != b.top)
        throw std::runtime_error("no white gap beside the two files for the band");
    const RECT icon = first.icon->GetRect();
    const POINT from = Screen(s.List(), (before.right + a.left) / 2, (icon.top + icon.bottom) / 2);
    const POINT to = Screen(s.List(), (b.right + after.left) / 2, std::max(a.bottom, b.bottom) + 6);
    r.Hold(0.5);
    r.MoveTo(from, 1.6);
    r.Hold(0.4);
    r.Press(DemoRecorder::kLeftButton);
    r.MoveTo(to, 2.0);
    r.Hold(0.4);
    r.Release(DemoRecorder::kLeftButton);
}
