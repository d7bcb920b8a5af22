// The exercise: its texts and instruction, the three tasks with their screens, and the check of the
// child's tree.
#include "exercise/App.h"

#include "exercise/ExampleHint.h"
#include "exercise/ExampleWindow.h"
#include "exercise/NotePlacer.h"
#include "exercise/ScreenText.h"
#include "exercise/TaskCard.h"

#include "graphics/IMResourceManager.h"
#include "gui/IMButtonBase.h"
#include "gui/IMNote.h"
#include "gui/IMRootControl.h"
#include "gui/IMTextureView.h"
#include "media/IMAnimationBase.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"
#include "vfs/IMFileViewDialog.h"
#include "vfs/XMLFileSystem.h"
#include "xml/SafeXmlParser.h"
#include "xml/XercesPlatform.h"

#include <boost/bind/bind.hpp>

#include <stdexcept>

using boost::placeholders::_1;

namespace {

constexpr const wchar_t* kTitles[] = {L"Задание 1", L"Задание 2", L"Задание 3"};

constexpr const wchar_t* kTexts[] = {
    L"Создайте три папки, назовите их: “Времена года”, “Насекомые”, “Техника”. Переместите все файлы в "
    L"соответствующие папки. Файлы, относящиеся по названию к временам года – в папку “Времена года”, к "
    L"насекомым – в папку “Насекомые”, к технике -  в папку “Техника”.",
    L"Создайте три папки, назовите их: “Звуки”, “Картинки”, “Тексты”. Переместите звуковые файлы (mp3, wav) в "
    L"папку “Звуки”, картинки (gif, jpg, png, tif) - в папку “Картинки”, текстовые файлы (txt) - в папку "
    L"“Тексты”.",
    L"Создайте семь папок, назвав их типами файлов (GIF, JPG, MP3, PNG, TIF, TXT, WAV). Рассортируйте файлы по "
    L"этим папкам. Затем, в каждой папке переименуйте все файлы по порядку, после точки сохраняя тип файла. "
    L"Например, для картинок JPG, назовите файлы 001.jpg, 002.jpg, 003.jpg …",
};

// A stored tree, parsed; the trees are part of the program, so a tree that does not parse is a broken build.
XmlDocument ParseTree(const wchar_t* name, const wchar_t* bufferName)
{
    XmlParseResult parsed = SafeXmlParser().ParseMemory(platform::FindEmbeddedResource(name), bufferName);
    if (!parsed.document)
        throw std::runtime_error("the built-in tree does not parse: " +
                                 std::string(parsed.error.begin(), parsed.error.end()));
    return std::move(parsed.document);
}

// Any button message on an explorer window brings it above the other.
long Raise(IMDialogBase<IMEmptyView>* screen, IMControl* front, IMControl* back)
{
    screen->SetChildLayer(front, 1);
    screen->SetChildLayer(back, 0);
    return 0;
}

}

App::App()
{
    resourceNumber = L"03862";
    title = L"Упражнение «Дорвелин»";
    description =
        L"Упражнение по перемещению, копированию и удалению файлов. Данное упражнение имитирует работу программы "
        L"Проводник операционной системы «Windows» и позволяет совершать операции выделения, копирования, "
        L"перемещения и удаления различными способами:\n\t- с использованием главного меню;\n\t- с использованием "
        L"контекстного меню;\n\t- с использованием горячих клавиш;\n - перетаскиванием первой кнопкой мыши;\n - "
        L"перетаскиванием второй кнопкой мыши.\n Следует учесть, что этот материал довольно сложный. Требовать его "
        L"запоминания или заучивания не нужно. Важно, чтобы дети усвоили, что при работе с файлами и папками они "
        L"могут действовать разными способами и выбирать наиболее удобный в каждой конкретной ситуации.";
}

App::~App() = default;

const wchar_t* App::TaskText(int task)
{
    return kTexts[task - 1];
}

long App::RegisterTasks()
{
    RegisterTask(L"Dialog1", boost::bind(&App::SetupTask1, this, _1));
    RegisterTask(L"Dialog2", boost::bind(&App::SetupTask2, this, _1));
    RegisterTask(L"Dialog3", boost::bind(&App::SetupTask3, this, _1));
    return 0;
}

long App::ShowInstruction(Dialog* dialog)
{
    std::uint32_t narration = 0;
    if (g_engine) {
        CSoundSystem& sound = g_engine->Sound();
        narration = sound.OpenSound(kInstructionNarration);
        sound.PlaySound(narration);
    }
    auto* video = new IMAnimationBase<IMTheoraView>(dialog);
    video->OpenResource(ResourceNumberOf(kInstructionVideo));
    video->ConnectEnd(boost::bind(&IMApp::ShowHelp, this, dialog, true, true));
    const RECT r = dialog->GetRect();
    video->SetRect(RECT{0, 0, r.right - r.left, r.bottom - r.top});
    video->Start();
    dialog->ConnectClosing(boost::bind(&StopSoundOf, narration));
    return 0;
}

long App::SetupTask1(Dialog* dialog)
{
    return SetupTask(dialog, 1, L"T1", L"T2");
}
long App::SetupTask2(Dialog* dialog)
{
    return SetupTask(dialog, 2, L"T2", L"T3");
}
long App::SetupTask3(Dialog* dialog)
{
    return SetupTask(dialog, 3, L"T3a", L"T4");
}

long App::SetupTask(Dialog* dialog, int task, const wchar_t* beginTree, const wchar_t* expectedTree)
{
    // Each task starts from its stored tree, whatever the child made of the one before.
    beginDocument = ParseTree(beginTree, L"BeginXML");
    exampleDocument = ParseTree(expectedTree, L"ExampleXML");
    domImplementation = XercesPlatform().LsImplementation();
    taskDone = false;
    return BuildTaskScreen(dialog, kTitles[task - 1], kTexts[task - 1]);
}

long App::BuildTaskScreen(Dialog* dialog, const std::wstring& taskTitle, const std::wstring& text)
{
    const int W = dialog->Width(), H = dialog->Height();
    dialog->CreatePicture(0, 0, L"EditBarBackGround", 0, 0xFF8080FF)->Resize(W, H);

    currentDocument = beginDocument.get();
    auto* explorer = new IMFileViewDialog<XMLFileSystem>(dialog, 0, L"");
    explorer->MoveTo(10, 10);
    explorer->Resize(W - 220, H - 20);

    currentDocument = exampleDocument.get();
    auto* example = new ExampleWindow(dialog, 1, 30, 30, 600, 400);
    example->Hide();
    currentDocument = nullptr;

    explorer->ConnectMouseButton(boost::bind(&Raise, dialog, explorer, example));
    example->ConnectMouseButton(boost::bind(&Raise, dialog, example, explorer));

    auto* note = new IMNote(dialog);
    note->title->SetText(taskTitle);
    note->body->SetText(text);
    note->MoveTo(100, 100);
    note->Resize(200, 200);
    // The whole task is read in the note: it grows down until its last line shows.
    note->GrowToFitBody();
    note->Hide();

    // The task's name over the buttons, so that a new task is seen to begin even while its note is folded.
    constexpr int kButtonsLeft = 675, kButtonWidth = 113;
    ScreenText* heading = AddText(dialog, taskTitle, 18, true);
    heading->MoveTo(kButtonsLeft + kButtonWidth / 2 - heading->Width() / 2, 20);

    IMButton* done =
        dialog->CreateButton(kButtonsLeft, 525, kDoneButton, kDoneButton, kDoneButtonHover, kDoneButtonPressed);
    xercesc::DOMElement* current = beginDocument.Root();
    xercesc::DOMElement* expected = exampleDocument.Root();
    IMButton* exampleButton = dialog->CreateButton(kButtonsLeft, 445, kExampleButton, kExampleButton,
                                                   kExampleButtonHover, kExampleButtonPressed);
    exampleButton->ConnectClick(boost::bind(&App::ToggleExample, this, example, explorer));
    auto* hint = new ExampleHint(dialog, exampleButton);
    done->ConnectClick(boost::bind(&App::CheckTaskShowingWhere, this, current, expected, hint));
    IMButton* noteButton =
        dialog->CreateButton(kButtonsLeft, 365, kNoteButton, kNoteButton, kNoteButtonHover, kNoteButtonPressed);
    noteButton->ConnectClick(boost::bind(&App::ToggleTaskNote, this, _1, note));
    // The note opens where it hides none of the child's files and folders, when the screen has such room.
    auto* placer = new NotePlacer(dialog, note, explorer, kButtonsLeft - 10);
    noteButton->ConnectClick(boost::bind(&NotePlacer::AfterToggle, placer));
    // The side button tells what pressing it does, however the note last changed.
    note->ConnectToggled(boost::bind(&App::ShowNoteState, this, noteButton, note));
    // Made last, so that it lies over everything the screen shows at its start.
    new TaskCard(dialog, window, taskTitle);
    return 0;
}

long App::CheckTaskShowingWhere(const xercesc::DOMElement* current, const xercesc::DOMElement* expected,
                                ExampleHint* hint)
{
    const bool wasDone = taskDone;
    CheckTask(current, expected);
    if (!wasDone && !taskDone)
        hint->Start();
    return 0;
}

long App::ToggleExample(ExampleWindow* example, IMControl* working)
{
    if (example->IsHidden()) {
        // The example opens in front, whichever window the child clicked last.
        Raise(example->GetParent(), example, working);
        example->Show();
    } else {
        example->Hide();
    }
    return 0;
}

long App::ToggleTaskNote(const IMMouseEvent& e, IMNote* note)
{
    auto* button = static_cast<IMButton*>(e.sender);
    // A note collapsed by its own button counts as not shown: the side button brings the whole text back.
    if (note->IsHidden() || !note->expanded) {
        note->Show();
        if (!note->expanded)
            note->ToggleCollapse();
    } else {
        note->Hide();
    }
    return ShowNoteState(button, note);
}

long App::ShowNoteState(IMButton* button, IMNote* note)
{
    if (!note->IsHidden() && note->expanded)
        button->SetStateTextures(kFoldNoteButton, kFoldNoteButton, kFoldNoteButtonHover, kFoldNoteButtonPressed);
    else
        button->SetStateTextures(kNoteButton, kNoteButton, kNoteButtonHover, kNoteButtonPressed);
    button->UpdateLook();
    return 0;
}

long App::CheckTask(const xercesc::DOMElement* current, const xercesc::DOMElement* expected)
{
    if (taskDone)
        return 0;
    if (!(Includes(current, expected) && Includes(expected, current))) {
        if (g_engine) {
            CSoundSystem& sound = g_engine->Sound();
            sound.PlaySound(sound.OpenSound(kNotDoneSound));
        }
        return 0;
    }
    taskDone = true;
    ShowPraiseAt(137, 100);
    return 0;
}
