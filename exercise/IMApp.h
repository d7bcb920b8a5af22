// The reusable spine of an exercise: the task registry, the screen sequence (start screen, instruction,
// tasks, results), the statistics rows, the global hot keys F1, F12 and Ctrl+I, and the generic screens.
// The exercise itself derives from it and supplies its texts, its instruction and its tasks.
#pragma once

#include "base/IMSignal.h"
#include "gui/IMDialogBase.h"
#include "gui/IMEvent.h"
#include "platform/text/Gdi.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class App;
class IMEditBar;
class IMRootControl;
class ReportWorkbook;

template <class T>
class IMApp;

template <>
class IMApp<App> {
public:
    using Dialog = IMDialogBase<IMEmptyView>;
    using TaskSetup = std::function<long(Dialog*)>;
    using ReportSignal =
        IMSignal<long(const std::wstring& caption, const std::wstring& value, const std::wstring& type)>;

    // The window the single object lives in, as the program's entry layer (which knows the window) makes it: the
    // root of its controls, a way to draw it at once from inside a long call, and a way to take it down.
    struct HostWindow {
        IMRootControl* root = nullptr;
        std::function<void()> drawNow;
        std::function<void()> destroy;
    };
    // The single application object, made on the first call in the window `makeWindow` makes; every call adds a
    // reference.
    static App* Instance(const std::wstring& title, const std::function<HostWindow(const std::wstring&)>& makeWindow);
    // Drops one reference; the last one takes down the window, then deletes the workbook and the object.
    static void ReleaseInstance();
    // The object between its construction and its destruction, or null.
    static App* Current();

    IMApp(const IMApp&) = delete;
    IMApp& operator=(const IMApp&) = delete;

    // Virtual operations, in their fixed order.
    virtual ~IMApp();
    virtual long Restart();
    virtual long RegisterTasks() { return 0; }
    virtual long ShowStartScreen();
    virtual long ShowResults();
    virtual long ShowPraise();
    virtual long ShowPraiseAt(int x, int y);
    // A placeholder reference screen that closes itself after five seconds; exercises show their own.
    virtual long ShowInstruction(Dialog* dialog);
    virtual long OnExitKey(const IMKeyboardEvent& e);

    // Tasks and the screen sequence.
    long RegisterTask(const std::wstring& name, TaskSetup setup);
    long SelectTask(const std::wstring& name);
    long StartExercise();
    long NextTask();
    long OnHelpKey(const IMKeyboardEvent& e);
    long OnCreditsKey(const IMKeyboardEvent& e);
    long ShowHelp(Dialog* dialog, bool withNarration, bool withPictures);
    long OnStartScreenKey(const IMKeyboardEvent& e, Dialog* startDialog, IMEditBar* nameField);
    long ShowExitMenu();
    long CloseExitMenu();

    // Results. A workbook that is not open takes no rows and saves nothing. Opening saves and closes the
    // workbook already open first; an empty name opens nothing. The saves give 1 when the workbook could not
    // be saved where asked (what happened is said on screen, the details are on standard error), else 0.
    long OpenWorkbook(const std::wstring& studentName);
    long SetStudentName(std::wstring name);
    long AddReportRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type);
    long SaveWorkbook();
    // Saves the open workbook and lets it go, so that the next child's run cannot land in this child's sheet.
    long CloseWorkbook();
    long SaveWorkbookAs(const std::wstring& path);
    // Why the last save of the open workbook failed, in the words the screen uses (empty when none did).
    std::wstring LastSaveFailure() const;
    // Prints the student's report on `printer` (null prints nothing) and deletes the context; 1 when nothing
    // was sent to the printer (platform::LastPrintProblem tells why), else 0.
    long PrintResults(HDC printer);
    // The results screen's two panels; they open only while a workbook is open.
    long ShowSaveAsDialog();
    long ShowPrinterDialog();
    // Every row handed to AddReportRow, whether a workbook is open or not (the statistics' one outlet).
    IMConnection ConnectReportRow(const ReportSignal::slot_type& h) { return sigReportRow.connect(h); }

    // Drawing the screen at once from inside a long call; set by the program's entry, which owns the window.
    std::function<void()> drawNow;
    // Taking the window down; set with it by the program's entry.
    std::function<void()> destroyWindow;
    // Makes the hidden panel that says "Сохранение…" while a save waits for another program's.
    long PrepareSavingPanel();
    // A panel above every screen that tells `text` (lines split at '\n') about the results, with a button
    // (or Enter, Esc) that closes it, and the window too when `thenClose`. It takes the place of a notice
    // still open, so that only the latest news is on screen.
    Dialog* ShowResultsNotice(const std::wstring& text, bool thenClose = false);

    // The two header texts several screens show.
    static const wchar_t* CategoryCaption();
    static const wchar_t* CourseTitle();
    static const wchar_t* MakerLine();

    // State, in the order the screens read and write it.
    Dialog* exitMenu = nullptr;
    // The chain of focus from the window down as it was when the exit menu opened, given back when it closes.
    std::vector<IMControl*> focusBeforeExitMenu;
    IMRootControl* window = nullptr;
    std::wstring currentTaskName;
    std::map<std::wstring, TaskSetup> tasks;
    Dialog* currentTaskScreen = nullptr;
    IMConnection instructionKeyConnection;
    IMConnectionBlock instructionKeyBlock;
    ReportWorkbook* workbook = nullptr;
    std::wstring windowTitle;
    bool instructionShowing = false;
    std::int32_t extraInstructionCalls = 0;
    std::int64_t taskStartTime = 0;
    // Moment the running run's first task started; the closing time row counts from it.
    std::int64_t runStartTime = 0;
    std::wstring description;
    std::wstring title;
    std::wstring resourceNumber;
    std::wstring studentName;
    ReportSignal sigReportRow;

    // The credits panel is up; a second Ctrl+I is ignored.
    static inline bool creditsShowing = false;

protected:
    IMApp();

    // Closes the running task screen without starting the next task.
    void CloseTaskScreenQuietly();

private:
    // The start button and Enter on the start screen.
    long Begin(Dialog* startDialog, IMEditBar* nameField);
    Dialog* BuildPraise(int x, int y);

    // Shows the saving panel while the shared workbook is waited for.
    class SavingWait {
    public:
        explicit SavingWait(IMApp* app);
        ~SavingWait();
        SavingWait(const SavingWait&) = delete;
        SavingWait& operator=(const SavingWait&) = delete;

    private:
        IMApp* app;
        std::function<void(std::chrono::milliseconds)> before;
    };
    // Saves the workbook to `target` (empty: its own file) catching every error; when the own file can't be
    // written, keeps the run's rows in the user's own folder; says on screen what failed and where the rows
    // are. True when saved where asked.
    bool SaveTelling(const std::wstring& target);
    void WhileSaveWaits(std::chrono::milliseconds waited);
    // The notice's close button, and its Enter and Esc.
    long CloseNotice();
    long OnNoticeKey(const IMKeyboardEvent& e);

    Dialog* savingPanel = nullptr;
    std::chrono::steady_clock::time_point lastWaitFrame{};
    bool toldOnLeaving = false;
    // The results notice on screen, and whether closing it ends the program (it was left meanwhile).
    Dialog* notice = nullptr;
    bool closeAfterNotice = false;
    IMConnection taskScreenConnection;
    // The base part of the single object; seen as the exercise only once that is fully made.
    static inline IMApp* instance = nullptr;
    static inline int references = 0;
};

// Small handlers bound with their arguments; each returns 0.
long CloseOnSpace(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* dialog, bool* flag);
long CloseOnEscape(const IMKeyboardEvent& e, IMDialogBase<IMEmptyView>* dialog, bool* flag);
long CloseOnAnyKey(IMDialogBase<IMEmptyView>* dialog, bool* flag);
long RestoreCursorCount(bool* flag, int n);
long BlinkStep(int timerId, IMControl* control, IMDialogBase<IMEmptyView>* owner);
long ScrollTextTo(int position, IMControl* control);
// Stops the engine's sound stream `id`; bound to a screen's closing so that its narration ends with it.
long StopSoundOf(std::uint32_t id);
