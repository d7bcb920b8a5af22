// Saving the results where the program can go on whatever happens: every error of the save is caught, a
// run that the results folder can't take is kept in the user's own folder until a later save forwards it,
// and what happened is said on screen.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "exercise/PanelFrame.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/ScreenText.h"
#include "exercise/SharedFile.h"
#include "exercise/WorkbookLock.h"
#include "gui/IMButtonBase.h"
#include "gui/IMRootControl.h"
#include "platform/TextEncoding.h"
#include "platform/log/SystemLog.h"
#include "platform/window/Window.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <boost/bind/bind.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Layers above every screen and panel but the credits.
constexpr int kNoticeLayer = 9990;
constexpr int kSavingLayer = 9998;
// A wait shorter than this shows nothing, so that an ordinary save does not flicker.
constexpr std::chrono::milliseconds kQuietWait(150);
constexpr std::chrono::milliseconds kFrameEvery(100);

// Why a file could not be saved, as a teacher would put it.
std::wstring Reason(int cause)
{
    switch (cause) {
    case EBUSY:
        return L"файл долго занят другой программой";
    case ENOLCK:
        return L"файл перехватила другая программа";
    case EACCES:
    case EPERM:
        return L"нет прав на запись в файл или папку";
    case EROFS:
        return L"папка доступна только для чтения";
    case ENOSPC:
    case EDQUOT:
        return L"на диске нет места";
    case EISDIR:
        return L"на месте файла находится папка";
    case EIO:
        return L"ошибка чтения или записи на диске";
    case ENOENT:
    case ENOTDIR:
        return L"папки нет (общий диск не подключён?)";
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNABORTED:
    case ENETUNREACH:
        return L"общая папка недоступна по сети";
    case EAGAIN:
        return L"файл всё время заменяли другие программы";
    default:
        return L"ошибка при работе с файлом";
    }
}

std::wstring Wide(const std::string& utf8)
{
    std::wstring wide;
    for (const char32_t c : platform::DecodeUtf8(utf8))
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

// The system's own words for a failure's cause, in English, for the administrator reading the log.
std::string EnglishCause(int cause)
{
    return cause == 0 ? std::string() : platform::EnglishCause(cause);
}

// The one outlet of every save's outcome besides the screen: a line on standard error for administrators, and
// what went wrong, had to wait or arrived after a wait also a line in the system log.
void Report(const ReportWorkbook::Outcome& outcome)
{
    using Severity = platform::SystemLog::Severity;
    using Where = ReportWorkbook::Outcome::Where;
    const std::string lab = platform::WideToUtf8(outcome.workbook), own = platform::WideToUtf8(outcome.ownWorkbook);
    switch (outcome.where) {
    case Where::Nothing:
        return;
    case Where::Results:
        std::fprintf(stderr, "The run is saved with %s%s\n", lab.c_str(),
                     outcome.compiled ? "" : " (the workbook itself is not brought up to date)");
        if (!outcome.compiled)
            platform::LogEvent(Severity::Warning,
                               L"Результаты сохранены в общей папке, но книга «" + outcome.workbook +
                                   L"» не обновлена: " + Reason(outcome.cause),
                               EnglishCause(outcome.cause));
        break;
    case Where::Drop:
        std::fprintf(stderr, "The run is dropped into the folder of %s\n", lab.c_str());
        break;
    case Where::Own:
        std::fprintf(stderr, "The run waits in %s: %s can't take it (%s)\n", own.c_str(), lab.c_str(),
                     std::strerror(outcome.cause));
        platform::LogEvent(Severity::Error,
                           L"Результаты не записаны в «" + outcome.workbook + L"»: " + Reason(outcome.cause) +
                               L"; сохранены вместо этого в личной папке «" + outcome.ownWorkbook + L"»",
                           EnglishCause(outcome.cause));
        break;
    case Where::Nowhere:
        std::fprintf(stderr, "The run is not saved: %s (%s)\n", lab.c_str(), std::strerror(outcome.cause));
        platform::LogEvent(Severity::Error,
                           L"Результаты не записаны в «" + outcome.workbook + L"»: " + Reason(outcome.cause) +
                               L"; результаты не сохранены",
                           EnglishCause(outcome.cause));
        break;
    }
    if (outcome.forwarded > 0) {
        std::fprintf(stderr, "%d waiting run(s) forwarded from the own folder to %s\n", outcome.forwarded, lab.c_str());
        platform::LogEvent(Severity::Notice, L"Результаты, ждавшие в личной папке, переданы в «" + outcome.workbook +
                                                 L"» (" + std::to_wstring(outcome.forwarded) + L")");
    }
    for (const ClassWorkbook::Refused& refused : outcome.refused) {
        const std::wstring why =
            refused.notOurs ? std::wstring(L"в нём нет результатов упражнения") : SharedFile::Told(refused.why);
        std::fprintf(stderr, "%s: not taken (%s)\n", refused.file.c_str(),
                     refused.notOurs ? "no run of the exercise" : platform::WideToUtf8(why).c_str());
        platform::LogEvent(Severity::Warning,
                           L"Файл «" + Wide(refused.file.string()) + L"» в общей папке пропущен: " + why);
    }
}

// What the screen says of a save; empty when it went as it should and there is nothing to tell.
std::wstring Told(const ReportWorkbook::Outcome& outcome, const std::wstring& reason)
{
    using Where = ReportWorkbook::Outcome::Where;
    std::wstring text;
    switch (outcome.where) {
    case Where::Nothing:
    case Where::Drop:
        break;
    case Where::Results:
        if (!outcome.compiled)
            text += L"Результаты сохранены в общей папке, но файл\n«" + outcome.workbook + L"»\nне обновлён: " +
                    reason + L".\nОн обновится при следующем сохранении.\n";
        break;
    case Where::Own:
    case Where::Nowhere:
        text += L"Не удалось записать результаты в файл\n«" + outcome.workbook + L"»:\n" + reason + L".\n";
        if (outcome.where == Where::Own)
            text += L"Результаты этого ученика сохранены в личной папке:\n«" + outcome.ownWorkbook +
                    L"»\nи будут переданы в общую папку при следующем сохранении.\n";
        else
            text += L"Результаты не сохранены.\n";
        break;
    }
    if (outcome.forwarded > 0)
        text += L"Результаты, ждавшие в личной папке, переданы в общую папку (" + std::to_wstring(outcome.forwarded) +
                L").\n";
    constexpr std::size_t kShownRefusals = 4;
    for (std::size_t i = 0; i < outcome.refused.size() && i < kShownRefusals; ++i) {
        const ClassWorkbook::Refused& refused = outcome.refused[i];
        const std::wstring why =
            refused.notOurs ? std::wstring(L"в нём нет результатов упражнения") : SharedFile::Told(refused.why);
        text += L"Файл «" + Wide(refused.file.filename().string()) + L"» в общей папке пропущен:\n" + why + L".\n";
    }
    if (outcome.refused.size() > kShownRefusals)
        text += L"И ещё пропущено файлов: " + std::to_wstring(outcome.refused.size() - kShownRefusals) + L".\n";
    while (!text.empty() && text.back() == L'\n')
        text.pop_back();
    return text;
}

// The notice may be closed by someone else (the window going); then nothing refers to it any more.
long Forget(IMDialogBase<IMEmptyView>** notice, IMDialogBase<IMEmptyView>* closing)
{
    if (*notice == closing)
        *notice = nullptr;
    return 0;
}

// Standard error's view of an exception from the save.
template <class Call>
bool Guarded(Call call)
{
    try {
        return call();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The results workbook: %s\n", e.what());
    } catch (const xercesc::XMLException& e) {
        std::fprintf(stderr, "The results workbook: XML error %d\n", static_cast<int>(e.getCode()));
    } catch (const xercesc::DOMException& e) {
        std::fprintf(stderr, "The results workbook: DOM error %d\n", static_cast<int>(e.code));
    }
    return false;
}

}

long IMApp<App>::PrepareSavingPanel()
{
    if (savingPanel || !window)
        return 0;
    savingPanel = new IMDialogBase<IMEmptyView>(window, nullptr, kSavingLayer);
    DressPanel(savingPanel, RECT{300, 270, 500, 330});
    CentreText(AddText(savingPanel, L"Сохранение…", 18, true), 200, 18);
    savingPanel->Hide();
    return 0;
}

void IMApp<App>::WhileSaveWaits(std::chrono::milliseconds waited)
{
    if (waited < kQuietWait || !window)
        return;
    if (savingPanel && savingPanel->IsHidden())
        savingPanel->Show();
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWaitFrame < kFrameEvery)
        return;
    lastWaitFrame = now;
    // Input stays queued for afterwards; taking it now would let the child act in the middle of a save.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    // A screen built just before the save (the results) is what the person should see while it waits.
    window->AdoptPendingChildren();
    if (drawNow)
        drawNow();
}

IMApp<App>::SavingWait::SavingWait(IMApp* app_) : app(app_), before(WorkbookLock::whileWaiting)
{
    WorkbookLock::whileWaiting = [this](std::chrono::milliseconds waited) {
        app->WhileSaveWaits(waited);
        if (before)
            before(waited);
    };
}

IMApp<App>::SavingWait::~SavingWait()
{
    WorkbookLock::whileWaiting = before;
    if (app->savingPanel && !app->savingPanel->IsHidden())
        app->savingPanel->Hide();
}

IMDialogBase<IMEmptyView>* IMApp<App>::ShowResultsNotice(const std::wstring& text, bool thenClose)
{
    if (notice) {
        Dialog* before = notice;
        notice = nullptr;
        before->Close();
    }
    closeAfterNotice = closeAfterNotice || thenClose;
    std::vector<std::wstring> lines;
    std::wistringstream in(text);
    for (std::wstring line; std::getline(in, line);)
        lines.push_back(line);
    constexpr int kLine = 22;
    const int y = 20 + kLine * static_cast<int>(lines.size());
    notice = new IMDialogBase<IMEmptyView>(window, nullptr, kNoticeLayer);
    // The background first, so that the texts are drawn on it. Centred above the results screen's row of
    // buttons (y 490), which stay visible.
    DressPanel(notice, RECT{40, 300 - (y + 70) / 2, 760, 300 + (y + 70 + 1) / 2});
    for (std::size_t i = 0; i < lines.size(); ++i)
        AddText(notice, lines[i], 14, false, 20, 20 + kLine * static_cast<int>(i));
    IMButton* close =
        notice->CreateButton(20, y + 10, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick");
    close->ConnectClick(boost::bind(&IMApp::CloseNotice, this));
    notice->ConnectKey(boost::bind(&IMApp::OnNoticeKey, this, boost::placeholders::_1));
    notice->ConnectClosing(boost::bind(&Forget, &notice, notice));
    notice->SetFocus(true);
    return notice;
}

long IMApp<App>::CloseNotice()
{
    if (notice) {
        Dialog* closing = notice;
        notice = nullptr;
        closing->Close();
    }
    if (std::exchange(closeAfterNotice, false) && window)
        window->Close();
    return 0;
}

long IMApp<App>::OnNoticeKey(const IMKeyboardEvent& e)
{
    if (static_cast<UINT>(e.type) == WM_KEYDOWN && (e.wParam == VK_RETURN || e.wParam == VK_ESCAPE))
        CloseNotice();
    return 0;
}

std::wstring IMApp<App>::LastSaveFailure() const
{
    return workbook ? Reason(workbook->LastFailureCause()) : std::wstring();
}

bool IMApp<App>::SaveTelling(const std::wstring& target)
{
    const bool leaving = window && window->IsClosing() && target.empty();
    // The person must read what became of the rows before the program ends: leaving while a notice is
    // unread waits for it, and its close button then ends the program.
    if (leaving && notice && !toldOnLeaving) {
        toldOnLeaving = true;
        closeAfterNotice = true;
        window->KeepOpen();
        // The button that left may have taken the keyboard; Enter now closes the notice.
        notice->SetFocus(true);
        return !workbook || !workbook->HasUnsavedRows();
    }
    if (!workbook)
        return true;
    // Nothing new for the own file: it holds everything already, or its rows went to the own folder.
    if (target.empty() && !workbook->HasUnsavedRows())
        return true;
    const SavingWait wait(this);
    const bool saved = Guarded([&] { return workbook->Save(target); });
    // A save elsewhere is the save-as panel's, which says itself how it went; the log keeps a failure too.
    if (!target.empty()) {
        if (!saved)
            platform::LogEvent(platform::SystemLog::Severity::Error,
                               L"Книга результатов не сохранена в «" + target + L"»: " +
                                   Reason(workbook->LastFailureCause()),
                               EnglishCause(workbook->LastFailureCause()));
        return saved;
    }
    const ReportWorkbook::Outcome& outcome = workbook->LastOutcome();
    Report(outcome);
    const std::wstring text = Told(outcome, Reason(outcome.cause));
    if (text.empty())
        return saved;
    const bool keepOpen = leaving && !toldOnLeaving;
    ShowResultsNotice(text, keepOpen);
    if (keepOpen) {
        toldOnLeaving = true;
        window->KeepOpen();
    }
    return saved;
}
