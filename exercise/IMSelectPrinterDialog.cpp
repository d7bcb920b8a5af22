// The printer panel: the printers in the print server's order, the default one preselected, and a line
// that says what became of the last print.
#include "exercise/IMSelectPrinterDialog.h"

#include "exercise/PanelFrame.h"
#include "exercise/ScreenText.h"
#include "gui/IMList.h"
#include "platform/Printer.h"
#include "platform/SystemLog.h"
#include "platform/TextEncoding.h"

#include <boost/bind/bind.hpp>

#include <string>

namespace {

constexpr DWORD kGreyed = 0xFF808080;

// The default printer's name: the profile's "device" entry up to its first comma.
std::wstring DefaultPrinter()
{
    wchar_t device[80] = {};
    GetProfileStringW(L"windows", L"device", L",,,", device, 80);
    const std::wstring entry(device);
    return entry.substr(0, entry.find(L','));
}

std::wstring Wide(const std::string& utf8)
{
    std::wstring out;
    for (const char32_t c : platform::DecodeUtf8(utf8))
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

// The Russian words for a problem, with the service's own reason after them where it gave one.
std::wstring Said(const platform::PrintProblem& problem)
{
    std::wstring text;
    switch (problem.failure) {
    case platform::PrintFailure::NoServer: text = L"Служба печати не отвечает"; break;
    case platform::PrintFailure::UnknownPrinter: text = L"Принтер не найден"; break;
    case platform::PrintFailure::NotAccepting: text = L"Принтер не принимает задания"; break;
    case platform::PrintFailure::JobFailed:
    case platform::PrintFailure::None: text = L"Отчёт не напечатан"; break;
    }
    if (!problem.reason.empty())
        text += L": " + Wide(problem.reason);
    return text + L".";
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
        const platform::PrintProblem& problem = platform::LastPrintProblem();
        status->SetText(problem.failure == platform::PrintFailure::None ? L"Принтеры не найдены." : Said(problem));
        submitButton->Disable();
        submitButton->SetColour(kGreyed);
    }
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() = default;

HDC IMSelectPrinterDialog::CreatePrinterDC() const
{
    platform::ClearPrintProblem();
    if (!printerList->selected)
        return nullptr;
    return CreateDCW(nullptr, printerList->selected->GetText().c_str(), nullptr, nullptr);
}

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
