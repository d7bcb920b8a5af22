// The printer panel: the printers in the print server's order, the default one preselected, and a line
// that says what became of the last print.
#include "exercise/IMSelectPrinterDialog.h"

#include "exercise/PanelFrame.h"
#include "exercise/ScreenText.h"
#include "gui/IMList.h"
#include "platform/TextEncoding.h"
#include "platform/log/SystemLog.h"
#include "platform/print/Printer.h"

#include <boost/bind/bind.hpp>

#include <string>

namespace {

// Builds the printer panel and turns printing results into Russian text. The constructor fills the
// list and preselects the default printer; the opener then takes a device context from
// CreatePrinterDC, prints, and hands the result to ShowOutcome. Listing and printing both report
// failures through the platform's last print problem, which is cleared before each attempt and
// worded by Said, so ShowOutcome must run before anything clears or replaces that record.
constexpr DWORD kGreyed = 0xFF808080;

// The default printer's name: the profile's "device" entry up to its first comma.
std::wstring DefaultPrinter()
{
    // An entry such as "Office,driver,port" gives "Office". The fallback ",,," gives an empty
    // name, which the constructor takes as no default; an entry without a comma is used whole.
    wchar_t device[80] = {};
    GetProfileStringW(L"windows", L"device", L",,,", device, 80);
    const std::wstring entry(device);
    return entry.substr(0, entry.find(L','));
}

// Makes one wchar_t per code point, so characters beyond U+FFFF stay whole only where wchar_t is
// 32 bits wide.
std::wstring Wide(const std::string& utf8)
{
    std::wstring out;
    for (const char32_t c : platform::DecodeUtf8(utf8))
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

// One letter in U+0400 to U+04FF is enough: "Принтер HP" passes, "Out of paper" does not.
bool HasCyrillic(const std::wstring& text)
{
    for (const wchar_t c : text)
        if (c >= 0x0400 && c <= 0x04FF)
            return true;
    return false;
}

}

IMSelectPrinterDialog::IMSelectPrinterDialog(IMDialogBase<IMEmptyView>* parent_)
    : IMDialogBase<IMEmptyView>(parent_, nullptr, 0)
{
    // Taller than the list and its buttons need, for the line that tells how printing went.
    DressPanel(this, RECT{220, 100, 580, 400}, L"Печать результатов");
    AddText(this, L"Выберите принтер:", 16, false, 30, 38, 0xFF000000);
    printerList = new IMList(this);
    printerList->SetRect(RECT{30, 58, 330, 158});
    // Cleared before the printers are listed, so that a problem found below with an empty list
    // comes from this listing and not from an earlier print.
    platform::ClearPrintProblem();
    const std::wstring byDefault = DefaultPrinter();
    for (const std::wstring& name : platform::LocalPrinterNames()) {
        IMList::Row* row = printerList->AddRow(name);
        if (!byDefault.empty() && name == byDefault)
            printerList->Select(row);
    }
    status = new IMStaticPictureBase<IMTextView>(this, 0);
    status->SetFontSize(14);
    status->SetTextColour(kScreenTextColour);
    status->wrap = true;
    status->SetRect(RECT{30, 166, 330, 226});
    submitButton = CreateButton(30, 229, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick");
    closeButton = CreateButton(221, 229, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick");
    closeButton->ConnectClick(boost::bind(&IMControl::Close, this));
    if (printerList->rows.empty()) {
        // An empty list has two meanings: with no problem recorded there are simply no printers,
        // otherwise the listing failed and the reason is shown.
        const platform::PrintProblem& problem = platform::LastPrintProblem();
        status->SetText(problem.failure == platform::PrintFailure::None ? L"Принтеры не найдены." : Said(problem));
        submitButton->Disable();
        submitButton->SetColour(kGreyed);
    }
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() = default;

std::wstring IMSelectPrinterDialog::Said(const platform::PrintProblem& problem)
{
    // The service's own reason is English and went to the trace; only a printer's state message that its
    // administrator wrote in Russian ("Нет бумаги") is worth repeating to the teacher.
    switch (problem.failure) {
    case platform::PrintFailure::NoServer:
        return L"Служба печати не отвечает.";
    case platform::PrintFailure::ServerDown:
        return L"Служба печати недоступна: её компьютер выключен или служба не запущена.";
    case platform::PrintFailure::ServerRefused:
        return L"Служба печати на компьютере не запущена.";
    case platform::PrintFailure::UnknownPrinter:
        return L"Принтер не найден.";
    case platform::PrintFailure::NotAuthorised:
        return L"Нет разрешения печатать на этом принтере.";
    case platform::PrintFailure::NotAccepting: {
        const std::wstring message = Wide(problem.reason);
        return HasCyrillic(message) ? L"Принтер не принимает задания: " + message + L"."
                                    : L"Принтер не принимает задания.";
    }
    // A print that failed with no problem recorded ends here too, and gets the general sentence
    // below.
    case platform::PrintFailure::JobFailed:
    case platform::PrintFailure::None:
        break;
    }
    return L"Отчёт не напечатан.";
}

// Gives null when no row is selected. The clearing comes first, so even then ShowOutcome can't
// meet an older problem. The context passes to the caller, which must see that it is deleted;
// PrintResults does so.
HDC IMSelectPrinterDialog::CreatePrinterDC() const
{
    platform::ClearPrintProblem();
    if (!printerList->selected)
        return nullptr;
    return CreateDCW(nullptr, printerList->selected->GetText().c_str(), nullptr, nullptr);
}

// `printed` may be true only while a row is selected, since the success text reads its name
// without a check.
void IMSelectPrinterDialog::ShowOutcome(bool printed)
{
    if (printed)
        status->SetText(L"Отчёт отправлен на принтер «" + printerList->selected->GetText() + L"».");
    else if (!printerList->selected)
        status->SetText(L"Выберите принтер в списке.");
    else {
        const std::wstring said = Said(platform::LastPrintProblem());
        status->SetText(said);
        platform::LogEvent(platform::SystemLog::Severity::Error,
                           L"Отчёт не напечатан на принтере «" + printerList->selected->GetText() + L"»: " + said);
    }
}
