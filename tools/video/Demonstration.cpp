// The scripted demonstration: a folder made and named, a file selected and dragged onto it, two files
// selected with a band, cut and pasted with the keys, one more with the context menu, and the done button and
// the exit menu shown; every step a real pointer or key event, at a pace a child can follow.
#include "tools/video/Demonstration.h"

#include "gui/IMEditBar.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextEdit.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"
#include "tools/video/ScreenPoints.h"
#include "vfs/FileEntry.h"
#include "vfs/IMFileViewDialog.h"
#include "vfs/IMvfs.h"

#include <algorithm>
#include <stdexcept>

// Play runs the scenes in a fixed order, and each starts from what the one before left behind: the
// pointer's place, the selection, the cut files and the open folder. A scene sends its input
// through the recorder to points found by the screen map, then most of them pass Expect a
// condition read straight from the program's file list. A failed condition throws, which ends the
// whole run. The recorder, the map and the spoken lengths are held by reference and must outlive
// this object.
Demonstration::Demonstration(DemoRecorder& recorder, TaskScreenMap& screen, const std::map<std::string, double>& spoken)
    : r(recorder), s(screen), m_spoken(spoken)
{}

void Demonstration::Scene(const std::string& name, const std::function<void()>& play)
{
    // Looked up before the scene begins, so a missing line leaves no half-open scene in the
    // recorder.
    const auto line = m_spoken.find(name);
    if (line == m_spoken.end())
        throw std::runtime_error("no narration line for the scene " + name);
    // Words of 2.0 s ask for 0.3 + 2.0 + 0.6 = 2.9 s, which is 72.5 frames and so at least 73.
    // Input that takes longer stretches the scene.
    r.BeginScene(name, kLead + line->second + kPause);
    play();
    r.EndScene();
}

// A second-button click where the pointer is, then the named row of the context menu that opens.
void Demonstration::ChooseFromContextMenu(const wchar_t* row)
{
    r.Click(DemoRecorder::kRightButton);
    r.Hold(0.9);
    // The row's place is worked out only now, from the menu the list holds after the click and the
    // pause.
    r.MoveTo(TaskScreenMap::MenuRow(s.List()->contextMenu, row), 1.0);
    r.Hold(0.5);
    r.Click();
}

// What a scene shows must have happened on screen: a change of the program that leaves the demonstration
// going through the motions without their effect stops the recording (and the rehearsal) here.
void Demonstration::Expect(bool happened, const std::string& what) const
{
    // The message takes the name of the latest scene, so this is to be called only once a scene
    // has begun.
    if (!happened)
        throw std::runtime_error("the demonstration's " + r.Scenes().back().name + " did not happen: " + what);
}

bool Demonstration::Shows(const std::wstring& name, bool folder) const
{
    // Name and kind must both match, so a file does not pass for a folder of the same name.
    for (const auto& entry : s.List()->entries)
        if (entry->label->GetText() == name && (entry->isFolder != 0) == folder)
            return true;
    return false;
}

bool Demonstration::Selected(const std::vector<std::wstring>& names) const
{
    std::vector<std::wstring> selected;
    // The selection holds indices into the entries; one past the end is skipped instead of read.
    for (unsigned index : s.List()->selection)
        if (index < s.List()->entries.size())
            selected.push_back(s.List()->entries[index]->label->GetText());
    std::vector<std::wstring> wanted = names;
    // Sorting both sides makes the order of selecting irrelevant, while an extra or missing name
    // still makes the lists differ. An empty list of names asks that nothing be selected.
    std::sort(selected.begin(), selected.end());
    std::sort(wanted.begin(), wanted.end());
    return selected == wanted;
}

bool Demonstration::Cut(const std::vector<std::wstring>& names) const
{
    std::vector<std::wstring> cut = s.List()->clipboardNames, wanted = names;
    std::sort(cut.begin(), cut.end());
    std::sort(wanted.begin(), wanted.end());
    // The names alone would not tell a cut from a copy, so the copy flag must be clear as well.
    return s.List()->clipboardIsCopy == 0 && cut == wanted;
}

bool Demonstration::InFolder(const std::wstring& folder) const
{
    const std::wstring& path = s.List()->currentPath;
    // Compares the end of the path with the name. The length test comes first because the
    // subtraction is unsigned and would wrap for a shorter path: with a name of 12 characters, a
    // path of 15 is compared from position 3.
    return path.size() >= folder.size() && path.compare(path.size() - folder.size(), folder.size(), folder) == 0;
}

void Demonstration::Play()
{
    // Typed as the new folder's name and used again to find it in later scenes, so the two cannot
    // drift apart.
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
    // These three only wait, and EndScene stretches them to their lines. The pointer must stay on
    // the note button, since the next scene clicks without moving.
    Scene("task1", [&] { r.Hold(0.5); });
    Scene("task2", [&] { r.Hold(0.5); });
    Scene("task3", [&] { r.Hold(0.5); });
    Scene("newfolder", [&] {
        r.Click();   // the note button again: the note folds away
        r.Hold(0.5);
        // The menu is wanted for the list's background, not for an item, so the pointer leaves for
        // an empty spot first.
        r.MoveTo(s.Background(), 1.8);
        r.Hold(0.5);
        ChooseFromContextMenu(L"Создать Папку");
        // The next scene reads through this field at once, so it must be known to exist.
        Expect(s.List()->renameField != nullptr, "no name field opened for the new folder");
    });
    Scene("name", [&] {
        // The field opens with its name selected, so the first letter typed replaces it: the selection is held
        // long enough to be seen, then the name typed straight in.
        const IMTextEdit* edit = s.List()->renameField->edit;
        Expect(edit->HasSelection() && edit->SelectionStart() == 0 &&
                   edit->SelectionEnd() == static_cast<int>(edit->GetText().size()),
               "the name field does not open with its name selected");
        r.Hold(1.2);
        // Twelve characters at five frames each take 60 frames, or 2.4 s.
        r.Type(Utf8(folder), 5);
        r.Hold(0.6);
        r.Stroke(VK_RETURN);
        // The field is read from the list again, since a finished rename clears it; the edit
        // pointer above is not used after Enter.
        Expect(s.List()->renameField == nullptr && Shows(folder, true), "the new folder is not named");
    });
    Scene("click", [&] {
        r.Hold(0.3);
        r.MoveTo(On(s.Icon(L"Лето.jpg")), 1.5);
        r.Hold(0.4);
        r.Click();
        Expect(Selected({L"Лето.jpg"}), "the file is not selected alone");
    });
    Scene("drag", [&] {
        r.Hold(0.7);
        // The pointer still rests on the file that the previous scene clicked, so this press takes
        // hold of it.
        r.Press(DemoRecorder::kLeftButton);
        r.Hold(0.3);
        r.MoveTo(On(s.Icon(folder, true)), 2.2);
        r.Hold(0.5);
        r.Release(DemoRecorder::kLeftButton);
        // Shows only that the file left this list and the folder stayed. That it arrived inside is
        // checked in the paste scene.
        Expect(!Shows(L"Лето.jpg") && Shows(folder, true), "the file did not go into the folder");
    });
    Scene("band", [&] {
        Band();
        Expect(Selected({L"Весна.txt", L"Весна2.png"}), "the band did not select the two files alone");
    });
    Scene("cut", [&] {
        r.Hold(0.6);
        r.Chord(VK_CONTROL, 'X');
        // The keys act on the band's selection, so nothing between the two scenes may click
        // elsewhere.
        Expect(Cut({L"Весна.txt", L"Весна2.png"}), "the two files are not cut");
    });
    Scene("open", [&] {
        r.MoveTo(On(s.Icon(folder, true)), 1.4);
        r.Hold(0.4);
        r.DoubleClick();
        Expect(InFolder(folder), "the folder did not open");
    });
    Scene("paste", [&] {
        r.Hold(0.6);
        r.Chord(VK_CONTROL, 'V');
        // One file came by the drag and two by this paste, so the check covers both ways of
        // moving.
        Expect(Shows(L"Лето.jpg") && Shows(L"Весна.txt") && Shows(L"Весна2.png"),
               "the folder does not hold the three files");
    });
    Scene("up", [&] {
        r.MoveTo(On(Centre(s.explorer->upButton)), 1.4);
        r.Hold(0.4);
        r.Click();
        // Seeing the folder as an item again proves that the list is showing its parent.
        Expect(!InFolder(folder) && Shows(folder, true), "the list did not go back up");
    });
    Scene("menucut", [&] {
        r.MoveTo(On(s.Icon(L"Осень.jpg")), 1.5);
        r.Hold(0.4);
        ChooseFromContextMenu(L"Вырезать");
        // The clipboard must now name this file alone: the two names cut earlier have to be gone.
        Expect(Cut({L"Осень.jpg"}), "the file is not cut");
    });
    Scene("menupaste", [&] {
        r.MoveTo(On(s.Icon(folder, true)), 1.4);
        r.Hold(0.4);
        r.DoubleClick();
        r.Hold(0.8);
        // Asked for after the folder has opened, so that the empty spot belongs to the folder's
        // own view.
        r.MoveTo(s.Background(), 1.4);
        r.Hold(0.4);
        ChooseFromContextMenu(L"Вставить");
        Expect(InFolder(folder) && Shows(L"Осень.jpg"), "the file is not pasted into the folder");
    });
    Scene("done", [&] {
        r.Hold(0.4);
        // The button is only pointed at; no click is sent.
        r.MoveTo(On(Centre(s.done)), 1.8);
    });
    Scene("hotkeys", [&] { r.Hold(0.5); });
    Scene("exit", [&] {
        r.Hold(0.6);
        // The last input of the script; EndScene then holds the picture until the line's time is
        // up.
        r.Stroke(VK_F12);
    });
}

void Demonstration::Band()
{
    const auto& entries = s.List()->entries;
    FileEntry& first = s.Entry(L"Весна.txt");
    FileEntry& second = s.Entry(L"Весна2.png");
    // Finds an entry's position by its address, since the band needs the items on either side and
    // a name alone does not give them.
    auto index = [&](const FileEntry& e) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].get() == &e)
                return i;
        throw std::runtime_error("an item left the list");
    };
    const std::size_t i = index(first), j = index(second);
    // Both outer neighbours must exist, because the gaps are measured against them: with five
    // entries, positions 1 and 2 will do, but 0 and 1 or 3 and 4 will not.
    if (i == 0 || j != i + 1 || j + 1 >= entries.size())
        throw std::runtime_error("the two files for the band are not neighbours inside a row");
    const RECT before = s.Cell(*entries[i - 1]), a = s.Cell(first), b = s.Cell(second), after = s.Cell(*entries[j + 1]);
    // Each gap must be wider than two pixels, so that its middle lies clear of both cells: edges
    // at 100 and 102 are refused, 100 and 103 give 101. Equal tops keep the two files in one row.
    if (before.right + 2 >= a.left || b.right + 2 >= after.left || a.top != b.top)
        throw std::runtime_error("no white gap beside the two files for the band");
    const RECT icon = first.icon->GetRect();
    // Starts on white at the height of the icon's middle, because a press on a file would take
    // hold of it, as in the drag scene.
    const POINT from = Screen(s.List(), (before.right + a.left) / 2, (icon.top + icon.bottom) / 2);
    // Ends past the second file and six pixels below the lower cell, so the diagonal spans both
    // files while staying short of the next one.
    const POINT to = Screen(s.List(), (b.right + after.left) / 2, std::max(a.bottom, b.bottom) + 6);
    r.Hold(0.5);
    r.MoveTo(from, 1.6);
    r.Hold(0.4);
    r.Press(DemoRecorder::kLeftButton);
    // The button is still down here, so this move draws the band out; the release ends it.
    r.MoveTo(to, 2.0);
    r.Hold(0.4);
    r.Release(DemoRecorder::kLeftButton);
}
