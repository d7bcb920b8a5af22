// The exercise itself: its texts, the instruction video with its narration, the three file-and-folder
// tasks with their stored trees, and the check of the child's tree against the expected one.
#pragma once

#include "exercise/IMApp.h"
#include "gui/IMButtonBase.h"
#include "xml/XmlDocument.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

#include <string>

class ExampleWindow;
class ExampleHint;
class IMNote;
template <class FS>
class IMFileViewDialog;
class XMLFileSystem;

class App : public IMApp<App> {
public:
    App();
    ~App() override;

    long RegisterTasks() override;
    // The instruction video with its narration, then the help screen in the same dialog.
    long ShowInstruction(Dialog* dialog) override;

    // Tasks.
    long SetupTask1(Dialog* dialog);
    long SetupTask2(Dialog* dialog);
    long SetupTask3(Dialog* dialog);
    long BuildTaskScreen(Dialog* dialog, const std::wstring& title, const std::wstring& text);
    // Shows the example in front of the working window, or hides it.
    long ToggleExample(ExampleWindow* example, IMControl* working);
    long ToggleTaskNote(const IMMouseEvent& e, IMNote* note);
    // The note button's picture: "hide the task" while the whole note shows, "show the task" otherwise.
    long ShowNoteState(IMButton* button, IMNote* note);
    // The done button: the error sound for a wrong tree, the praise for the right one.
    long CheckTask(const xercesc::DOMElement* current, const xercesc::DOMElement* expected);

    // The running task's trees: the one the file manager edits, and the one it must come to equal.
    XmlDocument beginDocument;
    XmlDocument exampleDocument;
    xercesc::DOMImplementation* domImplementation = nullptr;
    // The running task screen has been praised; its done button does nothing more.
    bool taskDone = false;

    // The task texts, exactly as the child reads them.
    static const wchar_t* TaskText(int task);

private:
    // The done button: the check, and on a wrong tree the example button flashing beside the sound.
    long CheckTaskShowingWhere(const xercesc::DOMElement* current, const xercesc::DOMElement* expected,
                               ExampleHint* hint);
    long SetupTask(Dialog* dialog, int task, const wchar_t* beginTree, const wchar_t* expectedTree);
};
