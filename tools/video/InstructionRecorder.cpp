// A development program, not installed: records the instruction video from the exercise itself. It opens
// task 1's screen headlessly, plays the demonstration through real pointer and key events, and writes every
// frame (25 a second, pointer and caption band drawn in) with the frame span of each narration line.
//
//     dorvelin_instruction_recorder LINES.tsv OUT_DIR
//     dorvelin_instruction_recorder --rehearse INSTRUCTION.tsv   (plays it through once, writes nothing)
//
// LINES.tsv: one "scene<TAB>seconds" row per narration line, in order, giving how long its words last.
// OUT_DIR receives frame_00000.png, … and scenes.tsv: "scene<TAB>first frame<TAB>frame count" per line.
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "gui/IMButtonBase.h"
#include "gui/IMEditBar.h"
#include "gui/IMMenu.h"
#include "gui/IMMenuItem.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "platform/Headless.h"
#include "tools/video/DemoRecorder.h"
#include "vfs/FileEntry.h"
#include "vfs/IMFileViewDialog.h"
#include "vfs/IMvfs.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Speech begins this long after its scene does, and the picture holds this long after the words end.
constexpr double kLead = 0.3;
constexpr double kPause = 0.6;
// The buttons move up by this much, so that the caption band under the shortened window hides nothing.
constexpr int kLift = 105;
constexpr int kWindowHeight = 500;

using Dialog = IMDialogBase<IMEmptyView>;
using Explorer = IMFileViewDialog<XMLFileSystem>;

std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        const auto u = static_cast<unsigned>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

void Walk(IMControl* control, const std::function<void(IMControl*)>& visit)
{
    visit(control);
    if (auto* container = dynamic_cast<Dialog*>(control))
        for (IMControl* child : container->Children())
            Walk(child, visit);
}

// Screen position of a point given in the space of `parentOf`'s children.
POINT Screen(IMControl* parentOf, int x, int y)
{
    for (IMControl* c = parentOf; c && c->GetParent(); c = c->GetParent()) {
        const RECT r = c->GetRect();
        x += r.left;
        y += r.top;
    }
    return POINT{x, y};
}

POINT Centre(IMControl* control)
{
    if (!control)
        throw std::runtime_error("a control the demonstration aims at is missing");
    const RECT r = control->GetRect();
    return Screen(control->GetParent(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The screen's parts the demonstration aims at, found as a child finds them: by what they show.
class TaskScreen {
public:
    explicit TaskScreen(Dialog* screen) : m_screen(screen)
    {
        Walk(screen, [this](IMControl* c) {
            if (auto* e = dynamic_cast<Explorer*>(c); e && !e->list->readOnly)
                explorer = e;
            if (auto* b = dynamic_cast<IMButton*>(c)) {
                const std::wstring t = b->StateTexture(0);
                if (t == L"101")
                    done = b;
                else if (t == L"107")
                    example = b;
                else if (t == L"113")
                    note = b;
            }
        });
        if (!explorer || !done || !example || !note)
            throw std::runtime_error("task 1's screen does not show its file manager and its three buttons");
    }

    // The screen as the child sees it, a little shorter, so that the captions find room below it.
    void MakeRoomForCaptions()
    {
        explorer->Resize(explorer->Width(), kWindowHeight);
        for (IMButton* b : {done, example, note}) {
            const RECT r = b->GetRect();
            b->MoveTo(r.left, r.top - kLift);
        }
    }

    IMvfs<XMLFileSystem>* List() const { return explorer->list; }
    // The centre of an item's icon; a folder is told from a file whose shortened label reads the same.
    POINT Icon(const std::wstring& name, bool folder = false) const { return Centre(Entry(name, folder).icon); }
    FileEntry& Entry(const std::wstring& name, bool folder = false) const
    {
        for (const auto& entry : List()->entries)
            if (entry->label->GetText() == name && (entry->isFolder != 0) == folder)
                return *entry;
        throw std::runtime_error("the list shows no item " + Utf8(name));
    }
    // Icon and label of an item together, in the list's space.
    RECT Cell(const FileEntry& entry) const
    {
        const RECT a = entry.icon->GetRect(), b = entry.label->GetRect();
        return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    }
    // A point of the list's white background beside the last item, where a press starts no drag; level with
    // the top of the item's icon, so that a menu opened there fits into the list below it.
    POINT Background() const
    {
        const auto& last = List()->entries.back();
        const RECT r = last->icon->GetRect();
        return Screen(List(), r.right + List()->cellWidth, r.top + 6);
    }
    static POINT MenuRow(IMMenu* menu, const std::wstring& caption)
    {
        if (!menu)
            throw std::runtime_error("the menu did not open");
        for (const auto& item : menu->items)
            if (item->label->GetText() == caption) {
                POINT p = Centre(item->label);
                p.x = Centre(item->nameBack).x;
                return p;
            }
        throw std::runtime_error("the menu has no row " + Utf8(caption));
    }

    Explorer* explorer = nullptr;
    IMButton* done = nullptr;
    IMButton* example = nullptr;
    IMButton* note = nullptr;

private:
    Dialog* m_screen;
};

// Aims a little below and to the right of a point, where the arrow's tip sits on the thing, not its edge.
POINT On(POINT p) { return POINT{p.x + 2, p.y + 4}; }

class Demonstration {
public:
    Demonstration(DemoRecorder& rec, TaskScreen& screen, const std::map<std::string, double>& spoken)
        : r(rec), s(screen), m_spoken(spoken)
    {
    }

    void Scene(const std::string& name, const std::function<void()>& play)
    {
        const auto line = m_spoken.find(name);
        if (line == m_spoken.end())
            throw std::runtime_error("no narration line for the scene " + name);
        r.BeginScene(name, kLead + line->second + kPause);
        play();
        r.EndScene();
    }

    void Play()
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
            r.Click(DemoRecorder::kRightButton);
            r.Hold(0.9);
            r.MoveTo(TaskScreen::MenuRow(s.List()->contextMenu, L"Создать Папку"), 1.0);
            r.Hold(0.5);
            r.Click();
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
            r.Click(DemoRecorder::kRightButton);
            r.Hold(0.9);
            r.MoveTo(TaskScreen::MenuRow(s.List()->contextMenu, L"Вырезать"), 1.0);
            r.Hold(0.5);
            r.Click();
        });
        Scene("menupaste", [&] {
            r.MoveTo(On(s.Icon(folder, true)), 1.4);
            r.Hold(0.4);
            r.DoubleClick();
            r.Hold(0.8);
            r.MoveTo(s.Background(), 1.4);
            r.Hold(0.4);
            r.Click(DemoRecorder::kRightButton);
            r.Hold(0.9);
            r.MoveTo(TaskScreen::MenuRow(s.List()->contextMenu, L"Вставить"), 1.0);
            r.Hold(0.5);
            r.Click();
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

private:
    // A band drawn round two neighbouring files of a row, from the white gap before the first to the gap
    // after the second.
    void Band()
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

    DemoRecorder& r;
    TaskScreen& s;
    const std::map<std::string, double>& m_spoken;
};

// One run of the demonstration on a fresh program; returns the scenes it recorded.
std::vector<DemoRecorder::Scene> Record(const std::map<std::string, double>& spoken, const std::string& outDir,
                                        const std::vector<DemoRecorder::Scene>& plan, int& frames)
{
    platform::ManualClock& clock = platform::headless::Enable();
    App* app = App::Instance(L"03862 Упражнение «Дорвелин»");
    app->currentTaskName = L"Dialog1";
    app->NextTask();
    RunMessageLoopPass(g_mainWindow, 0);
    TaskScreen screen(app->currentTaskScreen);
    screen.MakeRoomForCaptions();
    RunMessageLoopPass(g_mainWindow, 0);

    DemoRecorder recorder(clock, outDir, plan, POINT{720, 180});
    platform::headless::PushMouseMove(720, 180);
    Demonstration(recorder, screen, spoken).Play();
    frames = recorder.FrameCount();
    std::vector<DemoRecorder::Scene> scenes = recorder.Scenes();
    App::ReleaseInstance();
    platform::headless::Disable();
    return scenes;
}

}

int main(int argc, char** argv)
{
    const bool rehearse = argc == 3 && std::string(argv[1]) == "--rehearse";
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LINES.tsv OUT_DIR\n       %s --rehearse INSTRUCTION.tsv\n", argv[0], argv[0]);
        return 2;
    }
    try {
        const char* linesPath = rehearse ? argv[2] : argv[1];
        std::ifstream lines(linesPath);
        if (!lines)
            throw std::runtime_error(std::string("cannot read ") + linesPath);
        std::map<std::string, double> spoken;
        std::vector<std::string> order;
        std::string row;
        while (std::getline(lines, row)) {
            std::istringstream fields(row);
            std::string name;
            double seconds = -1;
            // A rehearsal reads the narration's text file itself (scene, caption, words) and speaks no words.
            if (rehearse && (row.empty() || row[0] == '#'))
                continue;
            if (rehearse && std::getline(fields, name, '\t'))
                seconds = 0;
            else if (rehearse || !std::getline(fields, name, '\t') || !(fields >> seconds) || seconds < 0)
                throw std::runtime_error("not a \"scene<TAB>seconds\" row: " + row);
            if (spoken.count(name))
                throw std::runtime_error("the scene " + name + " is named twice");
            spoken[name] = seconds;
            order.push_back(name);
        }
        auto checkOrder = [&order](const std::vector<DemoRecorder::Scene>& scenes) {
            std::vector<std::string> played;
            for (const auto& scene : scenes)
                played.push_back(scene.name);
            if (played != order)
                throw std::runtime_error("the narration's lines and the demonstration's scenes are not the same, in order");
        };
        // A first run only counts the frames, so that the second can draw each scene's bar against its length.
        int total = 0, written = 0;
        const auto plan = Record(spoken, "", {}, total);
        checkOrder(plan);
        if (rehearse) {
            std::printf("the demonstration plays: %d frames, %zu scenes\n", total, plan.size());
            return 0;
        }
        const auto scenes = Record(spoken, argv[2], plan, written);
        bool same = written == total && scenes.size() == plan.size();
        for (std::size_t i = 0; same && i < scenes.size(); ++i)
            same = scenes[i].firstFrame == plan[i].firstFrame && scenes[i].frameCount == plan[i].frameCount;
        if (!same)
            throw std::runtime_error("the two runs of the demonstration differ in their scenes");
        std::ofstream out(std::string(argv[2]) + "/scenes.tsv");
        for (const auto& scene : scenes)
            out << scene.name << '\t' << scene.firstFrame << '\t' << scene.frameCount << '\n';
        if (!out)
            throw std::runtime_error("cannot write scenes.tsv");
        std::printf("instruction video: %d frames, %zu scenes\n", total, scenes.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvelin_instruction_recorder: %s\n", error.what());
        return 1;
    }
    return 0;
}
